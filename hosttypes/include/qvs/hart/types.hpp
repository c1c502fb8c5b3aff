// QVSHartTypes: the host's item model as drivers and hosts see it.
//
// Operation names are the host's own. A property has a getter Name() and a setter; the setter is
// SetName(value) except for the host's older ones, which take the getter's name (Name(value)):
// IDataItem ConstantValue, Mask, IsInfo, IsIndex; ITransaction Number; IResponseCode Code, Type,
// Description, Help; ICommand Number, Operation. contract.def has a row for every property with
// both names, and the operations of properties, lists and flag sets are declared from those rows
// (RowOperations<I> below); an interface here declares only what its kind does beyond them.
// Some setters take more than the value: keyed ones (SetClass(code, on), SetHandling(code, on),
// SetMinValue(index, value), ...) and a few that carry two numbers the host ignores
// (SetReference(reference, a, b), SetPrimaryActions(list, a, b)). Getters that the host uses to
// read back what a driver set return std::optional where an attribute that was never set must
// stay distinguishable from an empty one.
// Lists take Add(item), or Add(item, before, after) where a driver places items: 0 and 0 append,
// before n (1-based) inserts in front of the n-th item, after n inserts behind it. Item(i) is
// 0-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qvs/hart/object.hpp"
#include "qvs/hart/variant.hpp"

namespace qvs::hart {

// Every interface of the contract, declared ahead (one row each in contract.def).
#define QVS_DECLARE_AHEAD(INTERFACE, ...) class INTERFACE;
#define QVS_OBJECT_KIND QVS_DECLARE_AHEAD
#define QVS_LIST_KIND QVS_DECLARE_AHEAD
#define QVS_FLAG_KIND QVS_DECLARE_AHEAD
#define QVS_HOST_KIND QVS_DECLARE_AHEAD
#define QVS_INTERFACE_ONLY QVS_DECLARE_AHEAD
#include "qvs/hart/contract.def"
#undef QVS_DECLARE_AHEAD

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

// ---- the operations the rows of contract.def declare ---------------------------------------

// What a property's setter takes (In) and its getter gives (Out), by the VALUE column of
// contract.def; the host objects add how they keep it.
namespace form {
template <class T>
struct Scalar {
  using In = T;
  using Out = T;
};
struct Int16 : Scalar<std::int16_t> {};
struct Int32 : Scalar<std::int32_t> {};
struct Bool : Scalar<bool> {};
struct BoolOn : Scalar<bool> {};
template <class T>
struct Maybe {
  using In = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
  using Out = std::optional<T>;
};
struct Text {
  using In = std::string_view;
  using Out = std::string;
};
struct MaybeText {
  using In = std::string_view;
  using Out = std::optional<std::string>;
};
struct Name {
  using In = std::string_view;
  using Out = const std::string&;  // valid while the object lives
};
template <class I>
struct Ref {
  using In = hart::Ref<I>;
  using Out = hart::Ref<I>;
};
template <class I>
struct NewRef : Ref<I> {};
template <class I>
struct RefByRef {
  using In = hart::Ref<I>&;
  using Out = hart::Ref<I>;
};
// What a list's Add takes: an object reference by value, a Variant by const reference.
template <class E>
using ListItem = std::conditional_t<std::is_same_v<E, Variant>, const Variant&, E>;
}  // namespace form

// The operations the rows of a creatable kind give its interface I: the properties of an object
// kind (and, for an item, its reference and item view), Add/Count/Item of a list, the class
// codes of a flag set. Each interface below derives from its rows' operations and declares only
// what a kind does beyond them.
template <class I>
class RowOperations;

#define QVS_ROW_OPERATIONS(INTERFACE, ...) \
  template <>                              \
  class RowOperations<INTERFACE> {         \
   public:                                 \
    __VA_ARGS__                            \
   protected:                              \
    ~RowOperations() = default;            \
  };

#define QVS_DECLARE_GETTER(GETTER, FORM, QUALIFIER) virtual FORM::Out GETTER() QUALIFIER = 0;
#define QVS_DECLARE_Const(GETTER, SETTER, FORM) \
  QVS_DECLARE_GETTER(GETTER, FORM, const) virtual void SETTER(FORM::In value) = 0;
#define QVS_DECLARE_NonConst(GETTER, SETTER, FORM) \
  QVS_DECLARE_GETTER(GETTER, FORM, ) virtual void SETTER(FORM::In value) = 0;
#define QVS_DECLARE_NoSetter(GETTER, SETTER, FORM) QVS_DECLARE_GETTER(GETTER, FORM, )
#define QVS_DECLARE_ConstAB(GETTER, SETTER, FORM) \
  QVS_DECLARE_GETTER(GETTER, FORM, const)         \
  virtual void SETTER(FORM::In value, std::int32_t a, std::int32_t b) = 0;
#define QVS_PROPERTY(GETTER, SETTER, VALUE, ACCESS) QVS_DECLARE_##ACCESS(GETTER, SETTER, form::VALUE)

#define QVS_ITEM_VIEW                                \
  virtual Ref<IItemReference> Reference() = 0; \
  virtual Ref<IDDItem> AsItem() = 0;
#define QVS_BASE_Plain
#define QVS_BASE_Item virtual void SetReference(Ref<IItemReference> reference) = 0; QVS_ITEM_VIEW
#define QVS_BASE_ItemAB \
  virtual void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) = 0; QVS_ITEM_VIEW

#define QVS_ADD_Append(ELEMENT) virtual void Add(form::ListItem<ELEMENT> item) = 0;
#define QVS_ADD_Position(ELEMENT) \
  virtual void Add(form::ListItem<ELEMENT> item, std::int32_t before, std::int32_t after) = 0;

#define QVS_OBJECT_KIND(INTERFACE, BASE, ...) QVS_ROW_OPERATIONS(INTERFACE, QVS_BASE_##BASE __VA_ARGS__)
#define QVS_LIST_KIND(INTERFACE, ELEMENT, ADD)                \
  QVS_ROW_OPERATIONS(INTERFACE, QVS_ADD_##ADD(ELEMENT)        \
                     virtual std::int32_t Count() const = 0; \
                     virtual ELEMENT Item(std::int32_t index) const = 0;)
#define QVS_FLAG_KIND(INTERFACE, COUNT)                                          \
  QVS_ROW_OPERATIONS(INTERFACE, virtual void SetClass(std::int32_t code, bool on) = 0; \
                     virtual std::optional<bool> Class(std::int32_t code) const = 0;   \
                     virtual std::vector<std::int32_t> CodesOn() const = 0;)  // ascending
#include "qvs/hart/contract.def"

#undef QVS_FLAG_KIND
#undef QVS_LIST_KIND
#undef QVS_OBJECT_KIND
#undef QVS_ADD_Position
#undef QVS_ADD_Append
#undef QVS_BASE_ItemAB
#undef QVS_BASE_Item
#undef QVS_BASE_Plain
#undef QVS_ITEM_VIEW
#undef QVS_PROPERTY
#undef QVS_DECLARE_ConstAB
#undef QVS_DECLARE_NoSetter
#undef QVS_DECLARE_NonConst
#undef QVS_DECLARE_Const
#undef QVS_DECLARE_GETTER
#undef QVS_ROW_OPERATIONS

// ---- the interfaces ---------------------------------------------------------------------------

// Every interface's destructor is defined in the host type library, so its type information
// exists once, there, and drivers and hosts share it: converting between interfaces compares
// type identities, not type names.
#define QVS_INTERFACE(NAME)                           \
 public:                                              \
  ~NAME() override;                                   \
  static constexpr std::string_view kInterface = #NAME

// An interface of a creatable kind: its rows' operations, and what the kind does beyond them.
#define QVS_KIND_INTERFACE(NAME) \
  class NAME : public virtual IObject, public RowOperations<NAME>

// An interface that is its rows alone.
#define QVS_ROWS_ONLY(NAME) \
  QVS_KIND_INTERFACE(NAME) { QVS_INTERFACE(NAME); }

// ---- references and lists ---------------------------------------------------------------------

class IItemReference : public virtual IObject {
  QVS_INTERFACE(IItemReference);
  virtual void Assign(std::string_view name, std::int32_t kind) = 0;
  virtual const std::string& Name() const = 0;  // valid while the reference lives
  virtual std::int32_t Kind() const = 0;
};

QVS_ROWS_ONLY(IItemReferenceList);
QVS_ROWS_ONLY(IReferenceSet);  // a set of item references (relations)
QVS_ROWS_ONLY(IOutputClassList);
QVS_ROWS_ONLY(IIndexValueList);
QVS_ROWS_ONLY(IElementList);
QVS_ROWS_ONLY(IMemberList);
QVS_ROWS_ONLY(IDataItemList);
QVS_ROWS_ONLY(ITransactionList);
QVS_ROWS_ONLY(IResponseCodeList);
QVS_ROWS_ONLY(IMenuItemList);

// One menu item: its references and qualifier codes.
QVS_KIND_INTERFACE(IReferenceList) {
  QVS_INTERFACE(IReferenceList);
  virtual void SetQualifier(std::int32_t code, bool on) = 0;
  virtual std::vector<std::int32_t> QualifiersOn() const = 0;  // ascending
};

// ---- generic item view ------------------------------------------------------------------------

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

// ---- variables --------------------------------------------------------------------------------

QVS_ROWS_ONLY(IClassFlags);
QVS_ROWS_ONLY(IMethodClassFlags);
QVS_ROWS_ONLY(IEnumValue);

QVS_KIND_INTERFACE(IOutputClass) {
  QVS_INTERFACE(IOutputClass);
  virtual void SetFlag(std::int32_t code, bool on) = 0;
  virtual bool Flag(std::int32_t code) const = 0;
};

QVS_KIND_INTERFACE(IStatusClasses) {
  QVS_INTERFACE(IStatusClasses);
  virtual void SetStatus(std::int32_t code, bool on) = 0;
  virtual std::vector<std::int32_t> StatusOn() const = 0;  // ascending
};

QVS_ROWS_ONLY(IBitEnumValue);

QVS_KIND_INTERFACE(ITypeSpec) {
  QVS_INTERFACE(ITypeSpec);
  virtual void SetMinValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetMaxValue(std::int32_t index, const Variant& value) = 0;
  virtual std::vector<Variant> MinValues() const = 0;  // by index
  virtual std::vector<Variant> MaxValues() const = 0;
  // The entry stored under a value, or Nothing. Adding under a value already held replaces that
  // entry in its place.
  virtual Ref<IEnumValue> EnumValue(std::int32_t value) = 0;
  virtual void AddEnumValue(std::int32_t value, Ref<IEnumValue> entry) = 0;
  virtual std::vector<Ref<IEnumValue>> EnumValues() const = 0;  // in the order added
  virtual Ref<IBitEnumValue> BitEnumValue(std::int32_t mask) = 0;
  virtual void AddBitEnumValue(std::int32_t mask, Ref<IBitEnumValue> entry) = 0;
  virtual std::vector<Ref<IBitEnumValue>> BitEnumValues() const = 0;
};

// Where a variable's value comes from when the host holds none yet (a device, for example).
class IValueSource {
 public:
  virtual ~IValueSource() = default;
  // Returns the value to hold, or nothing to leave the variable empty.
  virtual std::optional<Variant> Fetch(IVariable& variable) = 0;
};

QVS_KIND_INTERFACE(IVariable) {
  QVS_INTERFACE(IVariable);
  virtual void SetHandling(std::int32_t code, bool on) = 0;
  virtual std::optional<bool> Handling(std::int32_t code) const = 0;
  virtual Variant Value() = 0;

  // Host side.
  virtual void SetValue(const Variant& value) = 0;   // Empty clears the held value
  virtual bool HoldsValue() const = 0;
  virtual void SetValueSource(std::shared_ptr<IValueSource> source) = 0;
  // Drops every attribute a driver sets (label, help, unit, type, classes, handling, actions) so
  // the next build starts from a fresh object; keeps the reference, value and validity.
  virtual void ResetAttributes() = 0;
};

// ---- arrays, collections, commands, menus, methods and relations ------------------------------

QVS_ROWS_ONLY(IElement);
QVS_ROWS_ONLY(IReferenceArray);
QVS_ROWS_ONLY(IMember);
QVS_ROWS_ONLY(ICollectionItem);
QVS_ROWS_ONLY(IDataItem);
QVS_ROWS_ONLY(ITransaction);
QVS_ROWS_ONLY(IResponseCode);
QVS_ROWS_ONLY(ICommand);
QVS_ROWS_ONLY(IMenu);
QVS_ROWS_ONLY(IMethod);
QVS_ROWS_ONLY(IRefreshRelation);
QVS_ROWS_ONLY(IUnitRelation);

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

#undef QVS_ROWS_ONLY
#undef QVS_KIND_INTERFACE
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
