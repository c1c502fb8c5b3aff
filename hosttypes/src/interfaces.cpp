// The destructors of the interfaces: defining them here makes this library the one home of the
// interfaces' type information, shared by every driver and host that links it.
#include "qvs/hart/comps.hpp"
#include "qvs/hart/types.hpp"

namespace qvs::hart {

#define QVS_HOME(NAME) NAME::~NAME() = default;
QVS_HOME(IItemReference)
QVS_HOME(IItemReferenceList)
QVS_HOME(IReferenceSet)
QVS_HOME(IDDItem)
QVS_HOME(IClassFlags)
QVS_HOME(IMethodClassFlags)
QVS_HOME(IEnumValue)
QVS_HOME(IOutputClass)
QVS_HOME(IOutputClassList)
QVS_HOME(IStatusClasses)
QVS_HOME(IBitEnumValue)
QVS_HOME(IIndexValueList)
QVS_HOME(ITypeSpec)
QVS_HOME(IVariable)
QVS_HOME(IElement)
QVS_HOME(IElementList)
QVS_HOME(IReferenceArray)
QVS_HOME(IMember)
QVS_HOME(IMemberList)
QVS_HOME(ICollectionItem)
QVS_HOME(IDataItem)
QVS_HOME(IDataItemList)
QVS_HOME(ITransaction)
QVS_HOME(ITransactionList)
QVS_HOME(IResponseCode)
QVS_HOME(IResponseCodeList)
QVS_HOME(ICommand)
QVS_HOME(IReferenceList)
QVS_HOME(IMenuItemList)
QVS_HOME(IMenu)
QVS_HOME(IMethod)
QVS_HOME(IRefreshRelation)
QVS_HOME(IUnitRelation)
QVS_HOME(IItemCollection)
QVS_HOME(IErrorLog)
QVS_HOME(IGeneralCollection)
QVS_HOME(IByteArray)
QVS_HOME(IKernel)
QVS_HOME(IComponentModel)
QVS_HOME(IMethodRuntime)
QVS_HOME(IPicture)
QVS_HOME(IKernelInformation)
QVS_HOME(IDDDataModel)
QVS_HOME(IClassFactory)
#undef QVS_HOME

}  // namespace qvs::hart
