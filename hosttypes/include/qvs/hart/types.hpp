// QVSHartTypes: the host's item model as drivers and hosts see it.
//
// Operation names are the host's own. A property has a getter Name() and a setter; the setter is
// SetName(value) except for the host's older ones, which take the getter's name (Name(value)):
// IDataItem ConstantValue, Mask, IsInfo, IsIndex; ITransaction Number; IResponseCode Code, Type,
// Description, Help; ICommand Number, Operation. contract.def has a row for every property with
// both names. Some setters take more than the value: keyed ones (SetClass(code, on),
// SetHandling(code, on), SetMinValue(index, value), ...) and a few that carry two numbers the
// host ignores (SetReference(reference, a, b), SetPrimaryActions(list, a, b)). Getters that the
// host uses to read back what a driver set return std::optional where an attribute that was never
// set must stay distinguishable from an empty one.
// Lists take Add(item, before, after): 0 and 0 append, before n (1-based) inserts in front of the
// n-th item, after n inserts behind it. Item(i) is 0-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvs/hart/object.hpp"
#include "qvs/hart/variant.hpp"

namespace qvs::hart {

class IDDItem;
class IVariable;
class ICommand;
class IMenu;
class IMethod;
class IRefreshRelation;
class IUnitRelation;
class IReferenceArray;
class ICollectionItem;
class IMethodRuntime;

// ---- the codes of the contract (rows in codes.def) ---------------------------------------------

// Item kind codes of item references.
enum ItemKind : std::int32_t {
#define QVS_ITEM_KIND(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Type codes an ITypeSpec holds (SetTypeCode).
enum class TypeCode : std::int32_t {
#define QVS_TYPE_CODE(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Handling codes (IVariable::SetHandling).
enum Handling : std::int32_t {
#define QVS_HANDLING(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Variable class codes (IClassFlags::SetClass): the host knows kVariableClassCount codes from 0;
// those a driver switches on have names. Method class codes (IMethodClassFlags::SetClass) run
// from 0 to kMethodClassCount - 1.
enum VariableClass : std::int32_t {
#define QVS_VARIABLE_CLASS(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};
#define QVS_CODE_COUNT(CONSTANT, NUMBER, NAME) inline constexpr std::int32_t CONSTANT = NUMBER;
#include "qvs/hart/codes.def"

// Command operations (ICommand::Operation).
enum class CommandOperation : std::int32_t {
#define QVS_COMMAND_OPERATION(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Data-item kinds (IDataItem::SetKind).
enum DataItemKind : std::int32_t {
#define QVS_DATA_ITEM_KIND(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Response-code types (IResponseCode::Type).
enum ResponseCodeType : std::int32_t {
#define QVS_RESPONSE_CODE_TYPE(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Reaction actions of the method runtime (IMethodRuntime::Set...Reaction).
enum ReactionAction : std::int32_t {
#define QVS_REACTION(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Status classes of a bit entry (IStatusClasses::SetStatus).
enum StatusClass : std::int32_t {
#define QVS_STATUS_CLASS(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// Flags of an output class (IOutputClass::SetFlag).
enum OutputFlag : std::int32_t {
#define QVS_OUTPUT_FLAG(ENUMERATOR, NUMBER, NAME) ENUMERATOR = NUMBER,
#include "qvs/hart/codes.def"
};

// The number of a code of a scoped enumeration (TypeCode, CommandOperation).
template <class Code>
constexpr std::int32_t CodeOf(Code code) {
  return static_cast<std::int32_t>(code);
}

// A code and the name a host shows for it.
struct CodeName {
  std::int32_t code;
  std::string_view name;
};

#define QVS_CODE_NAME(ENUMERATOR, NUMBER, NAME) CodeName{NUMBER, NAME},
inline constexpr CodeName kItemKindNames[] = {
#define QVS_ITEM_KIND QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
inline constexpr CodeName kTypeCodeNames[] = {
#define QVS_TYPE_CODE QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
inline constexpr CodeName kHandlingNames[] = {
#define QVS_HANDLING QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
inline constexpr CodeName kCommandOperationNames[] = {
#define QVS_COMMAND_OPERATION QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
inline constexpr CodeName kDataItemKindNames[] = {
#define QVS_DATA_ITEM_KIND QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
inline constexpr CodeName kResponseCodeTypeNames[] = {
#define QVS_RESPONSE_CODE_TYPE QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
inline constexpr CodeName kStatusClassNames[] = {
#define QVS_STATUS_CLASS QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
inline constexpr CodeName kOutputFlagNames[] = {
#define QVS_OUTPUT_FLAG QVS_CODE_NAME
#include "qvs/hart/codes.def"
};
#undef QVS_CODE_NAME

// The name of `code` in a name table, or empty when the table has no such code.
template <std::size_t N>
constexpr std::string_view NameOf(const CodeName (&names)[N], std::int32_t code) {
  for (const CodeName& row : names)
    if (row.code == code) return row.name;
  return {};
}

// Every interface's destructor is defined in the host type library, so its type information
// exists once, there, and drivers and hosts share it: converting between interfaces compares
// type identities, not type names.
#define QVS_INTERFACE(NAME)                           \
 public:                                              \
  ~NAME() override;                                   \
  static constexpr std::string_view kInterface = #NAME

// ---- references and reference lists ---------------------------------------------------------

class IItemReference : public virtual IObject {
  QVS_INTERFACE(IItemReference);
  virtual void Assign(std::string_view name, std::int32_t kind) = 0;
  virtual const std::string& Name() const = 0;  // valid while the reference lives
  virtual std::int32_t Kind() const = 0;
};

class IItemReferenceList : public virtual IObject {
  QVS_INTERFACE(IItemReferenceList);
  virtual void Add(Ref<IItemReference> reference) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IItemReference> Item(std::int32_t index) const = 0;
};

// A set of item references (relations).
class IReferenceSet : public virtual IObject {
  QVS_INTERFACE(IReferenceSet);
  virtual void Add(Ref<IItemReference> reference) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IItemReference> Item(std::int32_t index) const = 0;
};

// ---- generic item view ----------------------------------------------------------------------

class IDDItem : public virtual IObject {
  QVS_INTERFACE(IDDItem);
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IVariable> AsVariable() = 0;
  virtual Ref<IMethod> AsMethod() = 0;
  virtual Ref<IReferenceArray> AsArray() = 0;
  virtual Ref<ICollectionItem> AsCollection() = 0;
  virtual Ref<ICommand> AsCommand() = 0;
  virtual Ref<IMenu> AsMenu() = 0;
  virtual Ref<IRefreshRelation> AsRefreshRelation() = 0;
  virtual Ref<IUnitRelation> AsUnitRelation() = 0;
};

// ---- variables ------------------------------------------------------------------------------

class IClassFlags : public virtual IObject {
  QVS_INTERFACE(IClassFlags);
  virtual void SetClass(std::int32_t code, bool on) = 0;
  virtual std::optional<bool> Class(std::int32_t code) const = 0;
  virtual std::vector<std::int32_t> CodesOn() const = 0;  // ascending
};

class IMethodClassFlags : public virtual IObject {
  QVS_INTERFACE(IMethodClassFlags);
  virtual void SetClass(std::int32_t code, bool on) = 0;
  virtual std::optional<bool> Class(std::int32_t code) const = 0;
  virtual std::vector<std::int32_t> CodesOn() const = 0;
};

class IEnumValue : public virtual IObject {
  QVS_INTERFACE(IEnumValue);
  virtual void SetValue(std::int32_t value) = 0;
  virtual std::int32_t Value() const = 0;
  virtual void SetDescription(std::string_view text) = 0;
  virtual std::string Description() const = 0;
  virtual void SetHelp(std::string_view text) = 0;
  virtual std::optional<std::string> Help() const = 0;
};

class IOutputClass : public virtual IObject {
  QVS_INTERFACE(IOutputClass);
  virtual void SetKind(std::int32_t kind) = 0;
  virtual std::int32_t Kind() const = 0;
  virtual void SetFlag(std::int32_t code, bool on) = 0;
  virtual bool Flag(std::int32_t code) const = 0;
};

class IOutputClassList : public virtual IObject {
  QVS_INTERFACE(IOutputClassList);
  virtual void Add(Ref<IOutputClass> output_class) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IOutputClass> Item(std::int32_t index) const = 0;
};

class IStatusClasses : public virtual IObject {
  QVS_INTERFACE(IStatusClasses);
  virtual void SetOutputClasses(Ref<IOutputClassList> list) = 0;
  virtual Ref<IOutputClassList> OutputClasses() = 0;
  virtual void SetStatus(std::int32_t code, bool on) = 0;
  virtual std::vector<std::int32_t> StatusOn() const = 0;  // ascending
};

class IBitEnumValue : public virtual IObject {
  QVS_INTERFACE(IBitEnumValue);
  virtual void SetMask(std::int32_t mask) = 0;
  virtual std::int32_t Mask() const = 0;
  virtual void SetDescription(std::string_view text) = 0;
  virtual std::string Description() const = 0;
  virtual void SetHelp(std::string_view text) = 0;
  virtual std::optional<std::string> Help() const = 0;
  virtual void SetActionMethod(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> ActionMethod() const = 0;
  virtual void SetClassFlags(Ref<IClassFlags> flags) = 0;
  virtual Ref<IClassFlags> ClassFlags() const = 0;
  virtual void SetStatusClasses(Ref<IStatusClasses> set) = 0;
  virtual Ref<IStatusClasses> StatusClasses() = 0;
};

class IIndexValueList : public virtual IObject {
  QVS_INTERFACE(IIndexValueList);
  virtual void Add(const Variant& value) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Variant Item(std::int32_t index) const = 0;
};

class ITypeSpec : public virtual IObject {
  QVS_INTERFACE(ITypeSpec);
  virtual void SetTypeCode(std::int32_t code) = 0;
  virtual std::optional<std::int32_t> TypeCode() const = 0;
  virtual void SetSize(std::int16_t size) = 0;
  virtual std::optional<std::int16_t> Size() const = 0;
  virtual void SetScalingFactor(const Variant& factor) = 0;
  virtual std::optional<Variant> ScalingFactor() const = 0;
  virtual void SetDisplayFormat(std::string_view format) = 0;
  virtual std::optional<std::string> DisplayFormat() const = 0;
  virtual void SetEditFormat(std::string_view format) = 0;
  virtual std::optional<std::string> EditFormat() const = 0;
  virtual void SetArithmeticFlags(std::int16_t flags) = 0;
  virtual std::optional<std::int16_t> ArithmeticFlags() const = 0;
  virtual void SetMinValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetMaxValue(std::int32_t index, const Variant& value) = 0;
  virtual std::vector<Variant> MinValues() const = 0;  // by index
  virtual std::vector<Variant> MaxValues() const = 0;
  virtual void SetEnumLimit(std::int32_t limit) = 0;
  virtual std::optional<std::int32_t> EnumLimit() const = 0;
  virtual void SetBitEnumLimit(std::int32_t limit) = 0;
  virtual std::optional<std::int32_t> BitEnumLimit() const = 0;
  // The entry stored under a value, or Nothing. Adding under a value already held replaces that
  // entry in its place.
  virtual Ref<IEnumValue> EnumValue(std::int32_t value) = 0;
  virtual void AddEnumValue(std::int32_t value, Ref<IEnumValue> entry) = 0;
  virtual std::vector<Ref<IEnumValue>> EnumValues() const = 0;  // in the order added
  virtual Ref<IBitEnumValue> BitEnumValue(std::int32_t mask) = 0;
  virtual void AddBitEnumValue(std::int32_t mask, Ref<IBitEnumValue> entry) = 0;
  virtual std::vector<Ref<IBitEnumValue>> BitEnumValues() const = 0;
  virtual void SetIndexedArray(Ref<IReferenceArray> array) = 0;
  virtual Ref<IReferenceArray> IndexedArray() = 0;
  virtual void SetIndexValues(Ref<IIndexValueList> list) = 0;
  virtual Ref<IIndexValueList> IndexValues() = 0;
};

// Where a variable's value comes from when the host holds none yet (a device, for example).
class IValueSource {
 public:
  virtual ~IValueSource() = default;
  // Returns the value to hold, or nothing to leave the variable empty.
  virtual std::optional<Variant> Fetch(IVariable& variable) = 0;
};

class IVariable : public virtual IObject {
  QVS_INTERFACE(IVariable);
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void SetLabel(std::string_view text) = 0;
  virtual std::optional<std::string> Label() const = 0;
  virtual void SetHelp(std::string_view text) = 0;
  virtual std::optional<std::string> Help() const = 0;
  virtual void SetConstantUnit(std::string_view text) = 0;
  virtual std::optional<std::string> ConstantUnit() const = 0;
  virtual Ref<IClassFlags> ClassFlags() = 0;
  virtual Ref<ITypeSpec> TypeSpec() = 0;
  virtual void SetTypeSpec(Ref<ITypeSpec> type_spec) = 0;
  virtual void SetHandling(std::int32_t code, bool on) = 0;
  virtual std::optional<bool> Handling(std::int32_t code) const = 0;
  virtual void SetValidity(bool on) = 0;
  virtual bool Validity() = 0;
  virtual Variant Value() = 0;
  virtual void SetPrimaryActions(Ref<IItemReferenceList> list, std::int32_t a, std::int32_t b) = 0;
  virtual void SetSecondaryActions(Ref<IItemReferenceList> list, std::int32_t a, std::int32_t b) = 0;
  virtual Ref<IItemReferenceList> PrimaryActions() const = 0;
  virtual Ref<IItemReferenceList> SecondaryActions() const = 0;

  // Host side.
  virtual void SetValue(const Variant& value) = 0;   // Empty clears the held value
  virtual bool HoldsValue() const = 0;
  virtual void SetValueSource(std::shared_ptr<IValueSource> source) = 0;
  // Drops every attribute a driver sets (label, help, unit, type, classes, handling, actions) so
  // the next build starts from a fresh object; keeps the reference, value and validity.
  virtual void ResetAttributes() = 0;
};

// ---- arrays and collections -----------------------------------------------------------------

class IElement : public virtual IObject {
  QVS_INTERFACE(IElement);
  virtual void SetIndex(std::int16_t index) = 0;
  virtual std::int16_t Index() const = 0;
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() const = 0;
  virtual void SetDescription(std::string_view text) = 0;
  virtual std::optional<std::string> Description() const = 0;
  virtual void SetHelp(std::string_view text) = 0;
  virtual std::optional<std::string> Help() const = 0;
};

class IElementList : public virtual IObject {
  QVS_INTERFACE(IElementList);
  virtual void Add(Ref<IElement> element, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IElement> Item(std::int32_t index) const = 0;
};

class IReferenceArray : public virtual IObject {
  QVS_INTERFACE(IReferenceArray);
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void SetElements(Ref<IElementList> list) = 0;
  virtual Ref<IElementList> Elements() = 0;
};

class IMember : public virtual IObject {
  QVS_INTERFACE(IMember);
  virtual void SetName(std::string_view name) = 0;
  virtual const std::string& Name() const = 0;  // valid while the member lives
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() const = 0;
  virtual void SetDescription(std::string_view text) = 0;
  virtual std::optional<std::string> Description() const = 0;
  virtual void SetHelp(std::string_view text) = 0;
  virtual std::optional<std::string> Help() const = 0;
};

class IMemberList : public virtual IObject {
  QVS_INTERFACE(IMemberList);
  virtual void Add(Ref<IMember> member) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IMember> Item(std::int32_t index) const = 0;
};

class ICollectionItem : public virtual IObject {
  QVS_INTERFACE(ICollectionItem);
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void SetLabel(std::string_view text) = 0;
  virtual std::optional<std::string> Label() const = 0;
  virtual void SetMembers(Ref<IMemberList> list) = 0;
  virtual Ref<IMemberList> Members() = 0;
};

// ---- commands -------------------------------------------------------------------------------

class IDataItem : public virtual IObject {
  QVS_INTERFACE(IDataItem);
  virtual void SetKind(std::int32_t kind) = 0;  // a DataItemKind
  virtual std::int32_t Kind() const = 0;
  virtual void ConstantValue(std::int16_t value) = 0;
  virtual std::int16_t ConstantValue() const = 0;
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() const = 0;
  virtual void Mask(std::int32_t mask) = 0;
  virtual std::int32_t Mask() const = 0;
  virtual void IsInfo(bool on) = 0;
  virtual bool IsInfo() const = 0;
  virtual void IsIndex(bool on) = 0;
  virtual bool IsIndex() const = 0;
};

class IDataItemList : public virtual IObject {
  QVS_INTERFACE(IDataItemList);
  virtual void Add(Ref<IDataItem> item, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IDataItem> Item(std::int32_t index) const = 0;
};

class ITransaction : public virtual IObject {
  QVS_INTERFACE(ITransaction);
  virtual void Number(std::int32_t number) = 0;
  virtual std::int32_t Number() const = 0;
  virtual void SetRequest(Ref<IDataItemList> list) = 0;
  virtual Ref<IDataItemList> Request() = 0;
  virtual void SetReply(Ref<IDataItemList> list) = 0;
  virtual Ref<IDataItemList> Reply() = 0;
};

class ITransactionList : public virtual IObject {
  QVS_INTERFACE(ITransactionList);
  virtual void Add(Ref<ITransaction> transaction) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<ITransaction> Item(std::int32_t index) const = 0;
};

class IResponseCode : public virtual IObject {
  QVS_INTERFACE(IResponseCode);
  virtual void Code(std::int32_t code) = 0;
  virtual std::int32_t Code() const = 0;
  virtual void Type(std::int32_t type) = 0;  // a ResponseCodeType
  virtual std::int32_t Type() const = 0;
  virtual void Description(std::string_view text) = 0;
  virtual std::string Description() const = 0;
  virtual void Help(std::string_view text) = 0;
  virtual std::string Help() const = 0;
};

class IResponseCodeList : public virtual IObject {
  QVS_INTERFACE(IResponseCodeList);
  virtual void Add(Ref<IResponseCode> code) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IResponseCode> Item(std::int32_t index) const = 0;
};

class ICommand : public virtual IObject {
  QVS_INTERFACE(ICommand);
  virtual void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void Number(std::int16_t number) = 0;
  virtual std::optional<std::int16_t> Number() const = 0;
  virtual void Operation(std::int32_t operation) = 0;  // a CommandOperation
  virtual std::optional<std::int32_t> Operation() const = 0;
  virtual Ref<ITransactionList> Transactions() = 0;
  virtual void SetTransactions(Ref<ITransactionList> list) = 0;
  virtual Ref<IResponseCodeList> ResponseCodes() = 0;
  virtual void SetResponseCodes(Ref<IResponseCodeList> list) = 0;
};

// ---- menus ----------------------------------------------------------------------------------

// One menu item: its reference and qualifier codes.
class IReferenceList : public virtual IObject {
  QVS_INTERFACE(IReferenceList);
  virtual void Add(Ref<IItemReference> reference) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IItemReference> Item(std::int32_t index) const = 0;
  virtual void SetQualifier(std::int32_t code, bool on) = 0;
  virtual std::vector<std::int32_t> QualifiersOn() const = 0;  // ascending
};

class IMenuItemList : public virtual IObject {
  QVS_INTERFACE(IMenuItemList);
  virtual void Add(Ref<IReferenceList> item, std::int32_t before, std::int32_t after) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IReferenceList> Item(std::int32_t index) const = 0;
};

class IMenu : public virtual IObject {
  QVS_INTERFACE(IMenu);
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void SetLabel(std::string_view text) = 0;
  virtual std::optional<std::string> Label() const = 0;
  virtual void SetItems(Ref<IMenuItemList> list) = 0;
  virtual Ref<IMenuItemList> Items() = 0;
};

// ---- methods --------------------------------------------------------------------------------

class IMethod : public virtual IObject {
  QVS_INTERFACE(IMethod);
  virtual void SetReference(Ref<IItemReference> reference) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void SetLabel(std::string_view text) = 0;
  virtual std::optional<std::string> Label() const = 0;
  virtual void SetHelp(std::string_view text) = 0;
  virtual std::optional<std::string> Help() const = 0;
  virtual Ref<IMethodClassFlags> ClassFlags() = 0;
  virtual void SetValidity(bool on) = 0;
  virtual bool Validity() = 0;
};

// ---- relations ------------------------------------------------------------------------------

class IRefreshRelation : public virtual IObject {
  QVS_INTERFACE(IRefreshRelation);
  virtual void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void SetLeft(Ref<IReferenceSet> set) = 0;
  virtual Ref<IReferenceSet> Left() = 0;
  virtual void SetRight(Ref<IReferenceSet> set) = 0;
  virtual Ref<IReferenceSet> Right() = 0;
};

class IUnitRelation : public virtual IObject {
  QVS_INTERFACE(IUnitRelation);
  virtual void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) = 0;
  virtual Ref<IItemReference> Reference() = 0;
  virtual Ref<IDDItem> AsItem() = 0;
  virtual void SetUnitVariable(Ref<IItemReference>& reference) = 0;
  virtual Ref<IItemReference> UnitVariable() const = 0;
  virtual void SetMembers(Ref<IReferenceSet> set) = 0;
  virtual Ref<IReferenceSet> Members() = 0;
};

// ---- the host runtime ----------------------------------------------------------------------

class IItemCollection : public virtual IObject {
  QVS_INTERFACE(IItemCollection);
  virtual Ref<IDDItem> Item(Ref<IItemReference> reference) = 0;  // Nothing when absent
  // The same lookup by name and kind, for the host itself (no reference object needed).
  virtual Ref<IDDItem> Find(std::string_view name, std::int32_t kind) const = 0;
  virtual void Add(Ref<IDDItem> item) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Ref<IDDItem> ItemAt(std::int32_t index) const = 0;  // in the order added
};

// The host's error log keeps the newest kErrorLogCapacity lines: a host that runs for days
// drops the oldest lines and counts them, while whatever one build of the whole model logs
// (a few dozen lines) is always kept whole.
inline constexpr std::size_t kErrorLogCapacity = 1000;

class IErrorLog : public virtual IObject {
  QVS_INTERFACE(IErrorLog);
  virtual void AddError(std::string_view text) = 0;
  virtual std::vector<std::string> Lines() const = 0;  // oldest first
  virtual std::uint64_t Dropped() const = 0;           // lines dropped to stay within the capacity
};

// Ordered values of any type, optionally keyed.
class IGeneralCollection : public virtual IObject {
  QVS_INTERFACE(IGeneralCollection);
  virtual void Add(const Variant& value, std::string_view key = {}) = 0;
  virtual std::int32_t Count() const = 0;
  virtual Variant Item(std::int32_t index) const = 0;
  virtual std::optional<Variant> Item(std::string_view key) const = 0;
  virtual std::string Key(std::int32_t index) const = 0;
};

class IByteArray : public virtual IObject {
  QVS_INTERFACE(IByteArray);
  virtual void SetSize(std::int32_t count) = 0;
  virtual std::int32_t Size() const = 0;
  virtual std::uint8_t Item(std::int32_t index) const = 0;  // out of range is a HostError
  virtual void SetItem(std::int32_t index, std::uint8_t value) = 0;
};

class IKernel : public virtual IObject {
  QVS_INTERFACE(IKernel);
  virtual Ref<IVariable> ResolveVariable(Ref<IItemReference> reference) = 0;
  virtual Ref<IReferenceArray> ResolveArray(Ref<IItemReference> reference) = 0;
  virtual Ref<ICollectionItem> ResolveCollection(Ref<IItemReference> reference) = 0;
  virtual Ref<IMethod> ResolveMethod(Ref<IItemReference> reference) = 0;
  virtual Ref<IDDItem> ArrayElement(Ref<IReferenceArray> array, const Variant& index) = 0;
  virtual Ref<IDDItem> CollectionMember(Ref<ICollectionItem> collection, std::string_view member) = 0;
};

class IComponentModel : public virtual IObject {
  QVS_INTERFACE(IComponentModel);
  virtual Ref<IItemCollection> Items() = 0;
  virtual Ref<IErrorLog> ErrorLog() = 0;
  virtual Ref<IMethodRuntime> MethodContext(Ref<IObject> obj, std::string_view name) = 0;
};

class IMethodRuntime : public virtual IObject {
  QVS_INTERFACE(IMethodRuntime);
  virtual bool Aborted() = 0;
  virtual Ref<IItemReferenceList> AbortMethods() = 0;
  virtual bool AddAbortMethod(std::string_view name) = 0;
  virtual void Abort() = 0;
  virtual void SetAllResponseCodesReaction(std::int32_t action) = 0;
  virtual void SetNoDeviceReaction(std::int32_t action) = 0;
  virtual void SetCommStatusReaction(std::int32_t mask, std::int32_t action) = 0;
  virtual void SetDeviceStatusReaction(std::int32_t mask, std::int32_t action) = 0;
  virtual std::int32_t Send(std::int16_t command, Ref<IByteArray>& status) = 0;
  virtual void DisplayResponseStatus(std::int16_t command, std::int16_t code) = 0;
  virtual void DelayFor(std::int32_t seconds, std::string_view prompt, const Variant& ids) = 0;
  virtual std::int32_t GetDevVarValue(std::string_view prompt, const Variant& ids, std::string_view variable) = 0;
  virtual bool AssignInteger(std::string_view variable, std::int16_t value) = 0;
  virtual std::int16_t IntegerValue(std::string_view variable) = 0;
  virtual double FloatValue(std::string_view variable) = 0;
  virtual std::int16_t PutEditValue(std::int16_t value) = 0;
  virtual std::int16_t ItemId(std::string_view variable) = 0;
  virtual void SetMethodLocals(Ref<IGeneralCollection>& locals) = 0;
};

#undef QVS_INTERFACE

// ---- creation -------------------------------------------------------------------------------

// Creates a new, empty host object of the given interface (the host's plain constructor).
// Defined for every creatable kind, a row of contract.def (QVS_..._KIND).
template <class I>
Ref<I> New();
#define QVS_DECLARE_NEW(INTERFACE) \
  template <>                      \
  Ref<INTERFACE> New<INTERFACE>();
#define QVS_OBJECT_KIND(INTERFACE, ...) QVS_DECLARE_NEW(INTERFACE)
#define QVS_LIST_KIND(INTERFACE, ...) QVS_DECLARE_NEW(INTERFACE)
#define QVS_FLAG_KIND(INTERFACE, ...) QVS_DECLARE_NEW(INTERFACE)
#define QVS_HOST_KIND(INTERFACE) QVS_DECLARE_NEW(INTERFACE)
#include "qvs/hart/contract.def"
#undef QVS_DECLARE_NEW

// A new array of `count` Empty values, to pass by reference in a Variant.
std::shared_ptr<VariantArray> NewVariantArray(std::size_t count);

}  // namespace qvs::hart
