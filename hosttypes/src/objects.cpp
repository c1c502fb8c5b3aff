// In-memory host objects. Every operation records itself on the active trace as its first step,
// so a trace lists the driver's calls in the order they happened.
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "object_pool.hpp"
#include "qvs/hart/trace.hpp"
#include "qvs/hart/types.hpp"

namespace qvs::hart {

namespace {

[[noreturn]] void OutOfRange(std::string_view iface, std::string_view op, std::string_view what, std::int64_t value,
                             std::size_t count) {
  throw HostError(std::string(iface) + "." + std::string(op) + ": " + std::string(what) + " " +
                  std::to_string(value) + " out of range (" + std::to_string(count) + " items)");
}

// Ordered content of a host list.
// Most host lists hold a few items, many one or two (a menu item's reference list, a table
// point's members): the first kInlineItems are kept inside the list, the others in a vector that
// reserves room for kFirstRoom at once, so such lists allocate nothing and a short list once.
inline constexpr std::size_t kInlineItems = 2;
inline constexpr std::size_t kFirstRoom = 4;

template <class T>
class Items {
 public:
  void Append(T item) { Place(count_, std::move(item)); }

  // before n: in front of item n (before 1 is the front, also of an empty list); else after n:
  // behind item n; both 0: at the end.
  void Insert(T item, std::int32_t before, std::int32_t after, std::string_view iface) {
    const std::size_t count = count_;
    std::size_t pos = count;
    if (before != 0) {
      if (before < 1 || (static_cast<std::size_t>(before) > count && before != 1)) {
        OutOfRange(iface, "Add", "before", before, count);
      }
      pos = static_cast<std::size_t>(before) - 1;
    } else if (after != 0) {
      if (after < 1 || static_cast<std::size_t>(after) > count) OutOfRange(iface, "Add", "after", after, count);
      pos = static_cast<std::size_t>(after);
    }
    Place(pos, std::move(item));
  }

  const T& At(std::int32_t index, std::string_view iface) const {
    if (index < 0 || static_cast<std::size_t>(index) >= count_) OutOfRange(iface, "Item", "index", index, count_);
    const auto i = static_cast<std::size_t>(index);
    return i < kInlineItems ? inline_[i] : rest_[i - kInlineItems];
  }

  std::int32_t Count() const { return static_cast<std::int32_t>(count_); }

 private:
  // `item` becomes item `pos` (0 ... count_).
  void Place(std::size_t pos, T item) {
    if (count_ < kInlineItems) {
      std::move_backward(inline_.begin() + Offset(pos), inline_.begin() + Offset(count_),
                         inline_.begin() + Offset(count_) + 1);
      inline_[pos] = std::move(item);
    } else if (pos >= kInlineItems) {
      if (rest_.empty()) rest_.reserve(kFirstRoom);
      rest_.insert(rest_.begin() + Offset(pos - kInlineItems), std::move(item));
    } else {
      if (rest_.empty()) rest_.reserve(kFirstRoom);
      rest_.insert(rest_.begin(), std::move(inline_.back()));
      std::move_backward(inline_.begin() + Offset(pos), inline_.end() - 1, inline_.end());
      inline_[pos] = std::move(item);
    }
    ++count_;
  }
  static std::ptrdiff_t Offset(std::size_t n) { return static_cast<std::ptrdiff_t>(n); }

  std::size_t count_ = 0;
  std::array<T, kInlineItems> inline_{};
  std::vector<T> rest_;
};

// A text attribute as the driver set it, or never set. Texts up to kInline bytes (nearly every
// label, format and entry text) are kept inside the object: setting them allocates nothing.
class TextAttr {
 public:
  static constexpr std::size_t kInline = 48;
  void Set(std::string_view text) {
    set_ = true;
    size_ = text.size();
    if (size_ <= kInline) {
      long_.clear();
      if (size_ != 0) std::memcpy(inline_, text.data(), size_);  // an empty view may point nowhere
    } else {
      long_.assign(text);
    }
  }
  void Reset() {
    set_ = false;
    size_ = 0;
    long_.clear();
  }
  std::string_view View() const { return size_ <= kInline ? std::string_view(inline_, size_) : long_; }
  std::optional<std::string> Optional() const {
    return set_ ? std::optional<std::string>(std::in_place, View()) : std::nullopt;
  }
  std::string Str() const { return std::string(View()); }

 private:
  bool set_ = false;
  std::size_t size_ = 0;
  char inline_[kInline];
  std::string long_;
};

// The answer of an object that is exactly the interfaces Is...: a match of type identity (each
// interface's type information lives once, in this library). No match is left to dynamic_cast,
// which also finds the interface should its type information ever exist twice.
template <class... Is, class Self>
InterfaceView ViewOf(Self* self, const std::type_info& iface) {
  InterfaceView view;
  static_cast<void>(((&iface == &typeid(Is) && (view = {true, static_cast<Is*>(self)}, true)) || ...));
  return view;
}

// An object that is one interface only.
template <class I>
class Plain : public ObjectBase, public I {
 public:
  std::string_view KindName() const override { return I::kInterface; }
  InterfaceView ViewAs(const std::type_info& iface) noexcept override { return ViewOf<I>(this, iface); }
};

// ---- generic lists and flag sets --------------------------------------------------------------

template <class I, class T>
class AppendList final : public Plain<I> {
 public:
  void Add(Ref<T> item) override {
    QVS_TRACE(I, "Add", item);
    items_.Append(std::move(item));
  }
  std::int32_t Count() const override {
    QVS_TRACE(I, "Count");
    return items_.Count();
  }
  Ref<T> Item(std::int32_t index) const override {
    QVS_TRACE(I, "Item", index);
    return items_.At(index, I::kInterface);
  }

 private:
  Items<Ref<T>> items_;
};

template <class I, class T>
class PositionList final : public Plain<I> {
 public:
  void Add(Ref<T> item, std::int32_t before, std::int32_t after) override {
    QVS_TRACE(I, "Add", item, before, after);
    items_.Insert(std::move(item), before, after, I::kInterface);
  }
  std::int32_t Count() const override {
    QVS_TRACE(I, "Count");
    return items_.Count();
  }
  Ref<T> Item(std::int32_t index) const override {
    QVS_TRACE(I, "Item", index);
    return items_.At(index, I::kInterface);
  }

 private:
  Items<Ref<T>> items_;
};

using ItemReferenceList = AppendList<IItemReferenceList, IItemReference>;
using ReferenceSet = AppendList<IReferenceSet, IItemReference>;
using OutputClassList = AppendList<IOutputClassList, IOutputClass>;
using MemberList = AppendList<IMemberList, IMember>;
using TransactionList = AppendList<ITransactionList, ITransaction>;
using ResponseCodeList = AppendList<IResponseCodeList, IResponseCode>;
using ElementList = PositionList<IElementList, IElement>;
using DataItemList = PositionList<IDataItemList, IDataItem>;
using MenuItemList = PositionList<IMenuItemList, IReferenceList>;

// Class codes 0..N-1, each unset, on or off.
template <class I, std::size_t N>
class Flags final : public Plain<I> {
 public:
  void SetClass(std::int32_t code, bool on) override {
    QVS_TRACE(I, "SetClass", code, on);
    flags_[Check(code, "SetClass")] = on;
  }
  std::optional<bool> Class(std::int32_t code) const override {
    QVS_TRACE(I, "Class", code);
    return flags_[Check(code, "Class")];
  }
  std::vector<std::int32_t> CodesOn() const override {
    QVS_TRACE(I, "CodesOn");
    std::vector<std::int32_t> on;
    for (std::size_t i = 0; i < N; ++i) {
      if (flags_[i].value_or(false)) on.push_back(static_cast<std::int32_t>(i));
    }
    return on;
  }

 private:
  static std::size_t Check(std::int32_t code, std::string_view op) {
    if (code < 0 || static_cast<std::size_t>(code) >= N) OutOfRange(I::kInterface, op, "class code", code, N);
    return static_cast<std::size_t>(code);
  }
  std::array<std::optional<bool>, N> flags_{};
};

using ClassFlagSet = Flags<IClassFlags, 13>;
using MethodClassFlagSet = Flags<IMethodClassFlags, 11>;

// ---- items: the item interface and the generic IDDItem view of one object ---------------------

class ItemBase : public ObjectBase, public IDDItem, public std::enable_shared_from_this<ItemBase> {
 public:
  Ref<IItemReference> Reference() override {
    QVS_TRACE(IDDItem, "Reference");
    return reference_;
  }
  Ref<IVariable> AsVariable() override {
    QVS_TRACE(IDDItem, "AsVariable");
    return View<IVariable>();
  }
  Ref<IMethod> AsMethod() override {
    QVS_TRACE(IDDItem, "AsMethod");
    return View<IMethod>();
  }
  Ref<IReferenceArray> AsArray() override {
    QVS_TRACE(IDDItem, "AsArray");
    return View<IReferenceArray>();
  }
  Ref<ICollectionItem> AsCollection() override {
    QVS_TRACE(IDDItem, "AsCollection");
    return View<ICollectionItem>();
  }
  Ref<ICommand> AsCommand() override {
    QVS_TRACE(IDDItem, "AsCommand");
    return View<ICommand>();
  }
  Ref<IMenu> AsMenu() override {
    QVS_TRACE(IDDItem, "AsMenu");
    return View<IMenu>();
  }
  Ref<IRefreshRelation> AsRefreshRelation() override {
    QVS_TRACE(IDDItem, "AsRefreshRelation");
    return View<IRefreshRelation>();
  }
  Ref<IUnitRelation> AsUnitRelation() override {
    QVS_TRACE(IDDItem, "AsUnitRelation");
    return View<IUnitRelation>();
  }

 protected:
  template <class T>
  Ref<T> View() {
    return Ref<T>(InterfaceCast<T>(shared_from_this()));
  }

  Ref<IItemReference> reference_;
};

// Reference and AsItem as the item's own interface offers them. Kept apart from ItemBase so the
// two Reference operations stay separate overrides and the trace names the interface used.
template <class I>
class ItemFace : public I {
 public:
  Ref<IItemReference> Reference() override {
    QVS_TRACE(I, "Reference");
    return HeldReference();
  }
  Ref<IDDItem> AsItem() override {
    QVS_TRACE(I, "AsItem");
    return ItemView();
  }

 protected:
  virtual Ref<IItemReference> HeldReference() = 0;
  virtual Ref<IDDItem> ItemView() = 0;
};

template <class I>
class ItemObject : public ItemBase, public ItemFace<I> {
 public:
  std::string_view KindName() const override { return I::kInterface; }
  InterfaceView ViewAs(const std::type_info& iface) noexcept override {
    return ViewOf<I, IDDItem>(this, iface);
  }

 protected:
  Ref<IItemReference> HeldReference() override { return reference_; }
  Ref<IDDItem> ItemView() override { return Ref<IDDItem>(std::static_pointer_cast<IDDItem>(shared_from_this())); }
};

// ---- references -------------------------------------------------------------------------------

class ItemReference final : public Plain<IItemReference> {
 public:
  void Assign(std::string_view name, std::int32_t kind) override {
    QVS_TRACE(IItemReference, "Assign", name, kind);
    name_ = name;
    kind_ = kind;
  }
  const std::string& Name() const override {
    QVS_TRACE(IItemReference, "Name");
    return name_;
  }
  std::int32_t Kind() const override {
    QVS_TRACE(IItemReference, "Kind");
    return kind_;
  }

 private:
  std::string name_;
  std::int32_t kind_ = 0;
};

// ---- variables --------------------------------------------------------------------------------

class EnumValue final : public Plain<IEnumValue> {
 public:
  void SetValue(std::int32_t value) override {
    QVS_TRACE(IEnumValue, "SetValue", value);
    value_ = value;
  }
  std::int32_t Value() const override {
    QVS_TRACE(IEnumValue, "Value");
    return value_;
  }
  void SetDescription(std::string_view text) override {
    QVS_TRACE(IEnumValue, "SetDescription", text);
    description_.Set(text);
  }
  std::string Description() const override {
    QVS_TRACE(IEnumValue, "Description");
    return description_.Str();
  }
  void SetHelp(std::string_view text) override {
    QVS_TRACE(IEnumValue, "SetHelp", text);
    help_.Set(text);
  }
  std::optional<std::string> Help() const override {
    QVS_TRACE(IEnumValue, "Help");
    return help_.Optional();
  }

 private:
  std::int32_t value_ = 0;
  TextAttr description_;
  TextAttr help_;
};

// Booleans by code. The codes the host and drivers use (0 and 1) and a few more are kept inline;
// any other code goes to a map, which allocates only when used.
class CodeFlags {
 public:
  void Set(std::int32_t code, bool on) {
    if (Inline(code)) {
      low_[static_cast<std::size_t>(code)] = on;
    } else {
      others_[code] = on;
    }
  }
  std::optional<bool> Get(std::int32_t code) const {
    if (Inline(code)) return low_[static_cast<std::size_t>(code)];
    auto it = others_.find(code);
    if (it == others_.end()) return std::nullopt;
    return it->second;
  }
  void Clear() {
    low_ = {};
    others_.clear();
  }

 private:
  static constexpr std::size_t kInline = 8;
  static bool Inline(std::int32_t code) { return code >= 0 && static_cast<std::size_t>(code) < kInline; }
  std::array<std::optional<bool>, kInline> low_{};
  std::map<std::int32_t, bool> others_;
};

// A set of codes, listed ascending. Codes 0..63 (every status and qualifier code in use) are
// bits inside; any other code goes to a set, which allocates only when used.
class CodeSet {
 public:
  void Put(std::int32_t code, bool on) {
    if (Inline(code)) {
      const std::uint64_t bit = std::uint64_t{1} << code;
      low_ = on ? (low_ | bit) : (low_ & ~bit);
    } else if (on) {
      others_.insert(code);
    } else {
      others_.erase(code);
    }
  }
  std::vector<std::int32_t> Ascending() const {
    std::vector<std::int32_t> codes;
    auto other = others_.begin();
    for (; other != others_.end() && *other < 0; ++other) codes.push_back(*other);
    for (std::int32_t code = 0; code < 64; ++code)
      if (low_ & (std::uint64_t{1} << code)) codes.push_back(code);
    codes.insert(codes.end(), other, others_.end());
    return codes;
  }

 private:
  static bool Inline(std::int32_t code) { return code >= 0 && code < 64; }
  std::uint64_t low_ = 0;
  std::set<std::int32_t> others_;
};

class OutputClass final : public Plain<IOutputClass> {
 public:
  void SetKind(std::int32_t kind) override {
    QVS_TRACE(IOutputClass, "SetKind", kind);
    kind_ = kind;
  }
  std::int32_t Kind() const override {
    QVS_TRACE(IOutputClass, "Kind");
    return kind_;
  }
  void SetFlag(std::int32_t code, bool on) override {
    QVS_TRACE(IOutputClass, "SetFlag", code, on);
    flags_.Set(code, on);
  }
  bool Flag(std::int32_t code) const override {
    QVS_TRACE(IOutputClass, "Flag", code);
    return flags_.Get(code).value_or(false);
  }

 private:
  std::int32_t kind_ = 0;
  CodeFlags flags_;
};

class StatusClasses final : public Plain<IStatusClasses> {
 public:
  StatusClasses() : output_classes_(std::make_shared<OutputClassList>()) {}

  void SetOutputClasses(Ref<IOutputClassList> list) override {
    QVS_TRACE(IStatusClasses, "SetOutputClasses", list);
    output_classes_ = std::move(list);
  }
  Ref<IOutputClassList> OutputClasses() override {
    QVS_TRACE(IStatusClasses, "OutputClasses");
    return output_classes_;
  }
  void SetStatus(std::int32_t code, bool on) override {
    QVS_TRACE(IStatusClasses, "SetStatus", code, on);
    status_.Put(code, on);
  }
  std::vector<std::int32_t> StatusOn() const override {
    QVS_TRACE(IStatusClasses, "StatusOn");
    return status_.Ascending();
  }

 private:
  Ref<IOutputClassList> output_classes_;
  CodeSet status_;
};

class BitEnumValue final : public Plain<IBitEnumValue> {
 public:
  void SetMask(std::int32_t mask) override {
    QVS_TRACE(IBitEnumValue, "SetMask", mask);
    mask_ = mask;
  }
  std::int32_t Mask() const override {
    QVS_TRACE(IBitEnumValue, "Mask");
    return mask_;
  }
  void SetDescription(std::string_view text) override {
    QVS_TRACE(IBitEnumValue, "SetDescription", text);
    description_.Set(text);
  }
  std::string Description() const override {
    QVS_TRACE(IBitEnumValue, "Description");
    return description_.Str();
  }
  void SetHelp(std::string_view text) override {
    QVS_TRACE(IBitEnumValue, "SetHelp", text);
    help_.Set(text);
  }
  std::optional<std::string> Help() const override {
    QVS_TRACE(IBitEnumValue, "Help");
    return help_.Optional();
  }
  void SetActionMethod(Ref<IItemReference> reference) override {
    QVS_TRACE(IBitEnumValue, "SetActionMethod", reference);
    action_method_ = std::move(reference);
  }
  Ref<IItemReference> ActionMethod() const override {
    QVS_TRACE(IBitEnumValue, "ActionMethod");
    return action_method_;
  }
  void SetClassFlags(Ref<IClassFlags> flags) override {
    QVS_TRACE(IBitEnumValue, "SetClassFlags", flags);
    class_flags_ = std::move(flags);
  }
  Ref<IClassFlags> ClassFlags() const override {
    QVS_TRACE(IBitEnumValue, "ClassFlags");
    return class_flags_;
  }
  void SetStatusClasses(Ref<IStatusClasses> set) override {
    QVS_TRACE(IBitEnumValue, "SetStatusClasses", set);
    status_classes_ = std::move(set);
  }
  Ref<IStatusClasses> StatusClasses() override {
    QVS_TRACE(IBitEnumValue, "StatusClasses");
    return status_classes_;
  }

 private:
  std::int32_t mask_ = 0;
  TextAttr description_;
  TextAttr help_;
  Ref<IItemReference> action_method_;
  Ref<IClassFlags> class_flags_;
  Ref<IStatusClasses> status_classes_;
};

class IndexValueList final : public Plain<IIndexValueList> {
 public:
  void Add(const Variant& value) override {
    QVS_TRACE(IIndexValueList, "Add", value);
    items_.Append(value);
  }
  std::int32_t Count() const override {
    QVS_TRACE(IIndexValueList, "Count");
    return items_.Count();
  }
  Variant Item(std::int32_t index) const override {
    QVS_TRACE(IIndexValueList, "Item", index);
    return items_.At(index, IIndexValueList::kInterface);
  }

 private:
  Items<Variant> items_;
};

// Entries keyed by an integer, kept in the order first added; adding under a key already held
// replaces that entry in its place. Enumerations mostly hold up to eight entries: room for that
// many comes at the first.
inline constexpr std::size_t kFirstEntries = 8;
template <class T>
class KeyedEntries {
 public:
  void Put(std::int32_t key, Ref<T> entry) {
    for (auto& [k, e] : entries_) {
      if (k == key) {
        e = std::move(entry);
        return;
      }
    }
    if (entries_.empty()) entries_.reserve(kFirstEntries);
    entries_.emplace_back(key, std::move(entry));
  }
  Ref<T> Find(std::int32_t key) const {
    for (const auto& [k, e] : entries_) {
      if (k == key) return e;
    }
    return nullptr;
  }
  std::vector<Ref<T>> All() const {
    std::vector<Ref<T>> all;
    all.reserve(entries_.size());
    for (const auto& entry : entries_) all.push_back(entry.second);
    return all;
  }

 private:
  // Enumerations hold tens of entries at most: a scan beats a map here.
  std::vector<std::pair<std::int32_t, Ref<T>>> entries_;
};

// A type's minimum or maximum values by index. Nearly every type sets index 0 only, which is
// kept inside; an index not set reads as Empty.
class LimitValues {
 public:
  void Set(std::size_t index, const Variant& value) {
    if (count_ <= index) {
      count_ = index + 1;
      if (count_ > 1) rest_.resize(count_ - 1);
    }
    (index == 0 ? first_ : rest_[index - 1]) = value;
  }
  std::vector<Variant> All() const {
    std::vector<Variant> all;
    all.reserve(count_);
    if (count_ > 0) all.push_back(first_);
    all.insert(all.end(), rest_.begin(), rest_.end());
    return all;
  }
  std::size_t Count() const { return count_; }

 private:
  std::size_t count_ = 0;
  Variant first_;
  std::vector<Variant> rest_;
};

class TypeDescription final : public Plain<ITypeSpec> {
 public:
  void SetTypeCode(std::int32_t code) override {
    QVS_TRACE(ITypeSpec, "SetTypeCode", code);
    type_code_ = code;
  }
  std::optional<std::int32_t> TypeCode() const override {
    QVS_TRACE(ITypeSpec, "TypeCode");
    return type_code_;
  }
  void SetSize(std::int16_t size) override {
    QVS_TRACE(ITypeSpec, "SetSize", size);
    size_ = size;
  }
  std::optional<std::int16_t> Size() const override {
    QVS_TRACE(ITypeSpec, "Size");
    return size_;
  }
  void SetScalingFactor(const Variant& factor) override {
    QVS_TRACE(ITypeSpec, "SetScalingFactor", factor);
    scaling_factor_ = factor;
  }
  std::optional<Variant> ScalingFactor() const override {
    QVS_TRACE(ITypeSpec, "ScalingFactor");
    return scaling_factor_;
  }
  void SetDisplayFormat(std::string_view format) override {
    QVS_TRACE(ITypeSpec, "SetDisplayFormat", format);
    display_format_.Set(format);
  }
  std::optional<std::string> DisplayFormat() const override {
    QVS_TRACE(ITypeSpec, "DisplayFormat");
    return display_format_.Optional();
  }
  void SetEditFormat(std::string_view format) override {
    QVS_TRACE(ITypeSpec, "SetEditFormat", format);
    edit_format_.Set(format);
  }
  std::optional<std::string> EditFormat() const override {
    QVS_TRACE(ITypeSpec, "EditFormat");
    return edit_format_.Optional();
  }
  void SetArithmeticFlags(std::int16_t flags) override {
    QVS_TRACE(ITypeSpec, "SetArithmeticFlags", flags);
    arithmetic_flags_ = flags;
  }
  std::optional<std::int16_t> ArithmeticFlags() const override {
    QVS_TRACE(ITypeSpec, "ArithmeticFlags");
    return arithmetic_flags_;
  }
  void SetMinValue(std::int32_t index, const Variant& value) override {
    QVS_TRACE(ITypeSpec, "SetMinValue", index, value);
    Store(min_values_, index, value, "SetMinValue");
  }
  void SetMaxValue(std::int32_t index, const Variant& value) override {
    QVS_TRACE(ITypeSpec, "SetMaxValue", index, value);
    Store(max_values_, index, value, "SetMaxValue");
  }
  std::vector<Variant> MinValues() const override {
    QVS_TRACE(ITypeSpec, "MinValues");
    return min_values_.All();
  }
  std::vector<Variant> MaxValues() const override {
    QVS_TRACE(ITypeSpec, "MaxValues");
    return max_values_.All();
  }
  void SetEnumLimit(std::int32_t limit) override {
    QVS_TRACE(ITypeSpec, "SetEnumLimit", limit);
    enum_limit_ = limit;
  }
  std::optional<std::int32_t> EnumLimit() const override {
    QVS_TRACE(ITypeSpec, "EnumLimit");
    return enum_limit_;
  }
  void SetBitEnumLimit(std::int32_t limit) override {
    QVS_TRACE(ITypeSpec, "SetBitEnumLimit", limit);
    bit_enum_limit_ = limit;
  }
  std::optional<std::int32_t> BitEnumLimit() const override {
    QVS_TRACE(ITypeSpec, "BitEnumLimit");
    return bit_enum_limit_;
  }
  Ref<IEnumValue> EnumValue(std::int32_t value) override {
    QVS_TRACE(ITypeSpec, "EnumValue", value);
    return enum_values_.Find(value);
  }
  void AddEnumValue(std::int32_t value, Ref<IEnumValue> entry) override {
    QVS_TRACE(ITypeSpec, "AddEnumValue", value, entry);
    enum_values_.Put(value, std::move(entry));
  }
  std::vector<Ref<IEnumValue>> EnumValues() const override {
    QVS_TRACE(ITypeSpec, "EnumValues");
    return enum_values_.All();
  }
  Ref<IBitEnumValue> BitEnumValue(std::int32_t mask) override {
    QVS_TRACE(ITypeSpec, "BitEnumValue", mask);
    return bit_enum_values_.Find(mask);
  }
  void AddBitEnumValue(std::int32_t mask, Ref<IBitEnumValue> entry) override {
    QVS_TRACE(ITypeSpec, "AddBitEnumValue", mask, entry);
    bit_enum_values_.Put(mask, std::move(entry));
  }
  std::vector<Ref<IBitEnumValue>> BitEnumValues() const override {
    QVS_TRACE(ITypeSpec, "BitEnumValues");
    return bit_enum_values_.All();
  }
  void SetIndexedArray(Ref<IReferenceArray> array) override {
    QVS_TRACE(ITypeSpec, "SetIndexedArray", array);
    indexed_array_ = std::move(array);
  }
  Ref<IReferenceArray> IndexedArray() override {
    QVS_TRACE(ITypeSpec, "IndexedArray");
    return indexed_array_;
  }
  void SetIndexValues(Ref<IIndexValueList> list) override {
    QVS_TRACE(ITypeSpec, "SetIndexValues", list);
    index_values_ = std::move(list);
  }
  Ref<IIndexValueList> IndexValues() override {
    QVS_TRACE(ITypeSpec, "IndexValues");
    return index_values_;
  }

 private:
  // Limits come in a handful of ranges; a wild index is a driver fault, not a request for memory.
  static constexpr std::int32_t kMaxLimitIndex = 255;

  static void Store(LimitValues& values, std::int32_t index, const Variant& value, std::string_view op) {
    if (index < 0 || index > kMaxLimitIndex) OutOfRange(ITypeSpec::kInterface, op, "index", index, values.Count());
    values.Set(static_cast<std::size_t>(index), value);
  }

  std::optional<std::int32_t> type_code_;
  std::optional<std::int16_t> size_;
  std::optional<Variant> scaling_factor_;
  TextAttr display_format_;
  TextAttr edit_format_;
  std::optional<std::int16_t> arithmetic_flags_;
  LimitValues min_values_;
  LimitValues max_values_;
  std::optional<std::int32_t> enum_limit_;
  std::optional<std::int32_t> bit_enum_limit_;
  KeyedEntries<IEnumValue> enum_values_;
  KeyedEntries<IBitEnumValue> bit_enum_values_;
  Ref<IReferenceArray> indexed_array_;
  Ref<IIndexValueList> index_values_;
};

class Variable final : public ItemObject<IVariable> {
 public:
  Variable() : class_flags_(std::make_shared<ClassFlagSet>()), type_(std::make_shared<TypeDescription>()) {}

  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(IVariable, "SetReference", reference);
    reference_ = std::move(reference);
  }
  void SetLabel(std::string_view text) override {
    QVS_TRACE(IVariable, "SetLabel", text);
    label_.Set(text);
  }
  std::optional<std::string> Label() const override {
    QVS_TRACE(IVariable, "Label");
    return label_.Optional();
  }
  void SetHelp(std::string_view text) override {
    QVS_TRACE(IVariable, "SetHelp", text);
    help_.Set(text);
  }
  std::optional<std::string> Help() const override {
    QVS_TRACE(IVariable, "Help");
    return help_.Optional();
  }
  void SetConstantUnit(std::string_view text) override {
    QVS_TRACE(IVariable, "SetConstantUnit", text);
    constant_unit_.Set(text);
  }
  std::optional<std::string> ConstantUnit() const override {
    QVS_TRACE(IVariable, "ConstantUnit");
    return constant_unit_.Optional();
  }
  Ref<IClassFlags> ClassFlags() override {
    QVS_TRACE(IVariable, "ClassFlags");
    return class_flags_;
  }
  Ref<ITypeSpec> TypeSpec() override {
    QVS_TRACE(IVariable, "TypeSpec");
    return type_;
  }
  void SetTypeSpec(Ref<ITypeSpec> description) override {
    QVS_TRACE(IVariable, "SetTypeSpec", description);
    type_ = std::move(description);
  }
  void SetHandling(std::int32_t code, bool on) override {
    QVS_TRACE(IVariable, "SetHandling", code, on);
    handling_.Set(code, on);
  }
  std::optional<bool> Handling(std::int32_t code) const override {
    QVS_TRACE(IVariable, "Handling", code);
    return handling_.Get(code);
  }
  void SetValidity(bool on) override {
    QVS_TRACE(IVariable, "SetValidity", on);
    validity_ = on;
  }
  bool Validity() override {
    QVS_TRACE(IVariable, "Validity");
    return validity_;
  }
  Variant Value() override {
    QVS_TRACE(IVariable, "Value");
    if (!value_ && source_) {
      auto source = source_;  // the source may replace itself while fetching
      std::optional<Variant> fetched;
      {
        Trace::Pause pause;  // the host's own reading is not part of the traced request
        fetched = source->Fetch(*this);
      }
      if (fetched && !fetched->Deref().IsEmpty()) value_ = fetched->Deref();
    }
    return value_ ? *value_ : Variant();
  }
  void SetPrimaryActions(Ref<IItemReferenceList> list, std::int32_t a, std::int32_t b) override {
    QVS_TRACE(IVariable, "SetPrimaryActions", list, a, b);
    primary_actions_ = std::move(list);
  }
  void SetSecondaryActions(Ref<IItemReferenceList> list, std::int32_t a, std::int32_t b) override {
    QVS_TRACE(IVariable, "SetSecondaryActions", list, a, b);
    secondary_actions_ = std::move(list);
  }
  Ref<IItemReferenceList> PrimaryActions() const override {
    QVS_TRACE(IVariable, "PrimaryActions");
    return primary_actions_;
  }
  Ref<IItemReferenceList> SecondaryActions() const override {
    QVS_TRACE(IVariable, "SecondaryActions");
    return secondary_actions_;
  }

  // A held value is a value: by-reference wrappers are resolved, not kept.
  void SetValue(const Variant& value) override {
    QVS_TRACE(IVariable, "SetValue", value);
    if (value.Deref().IsEmpty()) {
      value_.reset();
    } else {
      value_ = value.Deref();
    }
  }
  bool HoldsValue() const override {
    QVS_TRACE(IVariable, "HoldsValue");
    return value_.has_value();
  }
  void SetValueSource(std::shared_ptr<IValueSource> source) override {
    QVS_TRACE(IVariable, "SetValueSource");
    source_ = std::move(source);
  }
  void ResetAttributes() override {
    QVS_TRACE(IVariable, "ResetAttributes");
    label_.Reset();
    help_.Reset();
    constant_unit_.Reset();
    class_flags_ = Ref<IClassFlags>(std::make_shared<ClassFlagSet>());
    type_ = Ref<ITypeSpec>(std::make_shared<TypeDescription>());
    handling_.Clear();
    primary_actions_ = nullptr;
    secondary_actions_ = nullptr;
  }

 private:
  TextAttr label_;
  TextAttr help_;
  TextAttr constant_unit_;
  Ref<IClassFlags> class_flags_;
  Ref<ITypeSpec> type_;
  CodeFlags handling_;
  bool validity_ = true;
  std::optional<Variant> value_;
  std::shared_ptr<IValueSource> source_;
  Ref<IItemReferenceList> primary_actions_;
  Ref<IItemReferenceList> secondary_actions_;
};

// ---- arrays and collections -------------------------------------------------------------------

class Element final : public Plain<IElement> {
 public:
  void SetIndex(std::int16_t index) override {
    QVS_TRACE(IElement, "SetIndex", index);
    index_ = index;
  }
  std::int16_t Index() const override {
    QVS_TRACE(IElement, "Index");
    return index_;
  }
  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(IElement, "SetReference", reference);
    reference_ = std::move(reference);
  }
  Ref<IItemReference> Reference() const override {
    QVS_TRACE(IElement, "Reference");
    return reference_;
  }
  void SetDescription(std::string_view text) override {
    QVS_TRACE(IElement, "SetDescription", text);
    description_.Set(text);
  }
  std::optional<std::string> Description() const override {
    QVS_TRACE(IElement, "Description");
    return description_.Optional();
  }
  void SetHelp(std::string_view text) override {
    QVS_TRACE(IElement, "SetHelp", text);
    help_.Set(text);
  }
  std::optional<std::string> Help() const override {
    QVS_TRACE(IElement, "Help");
    return help_.Optional();
  }

 private:
  std::int16_t index_ = 0;
  Ref<IItemReference> reference_;
  TextAttr description_;
  TextAttr help_;
};

class ReferenceArray final : public ItemObject<IReferenceArray> {
 public:
  ReferenceArray() : elements_(std::make_shared<ElementList>()) {}

  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(IReferenceArray, "SetReference", reference);
    reference_ = std::move(reference);
  }
  void SetElements(Ref<IElementList> list) override {
    QVS_TRACE(IReferenceArray, "SetElements", list);
    elements_ = std::move(list);
  }
  Ref<IElementList> Elements() override {
    QVS_TRACE(IReferenceArray, "Elements");
    return elements_;
  }

 private:
  Ref<IElementList> elements_;
};

class Member final : public Plain<IMember> {
 public:
  void SetName(std::string_view name) override {
    QVS_TRACE(IMember, "SetName", name);
    name_ = name;
  }
  const std::string& Name() const override {
    QVS_TRACE(IMember, "Name");
    return name_;
  }
  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(IMember, "SetReference", reference);
    reference_ = std::move(reference);
  }
  Ref<IItemReference> Reference() const override {
    QVS_TRACE(IMember, "Reference");
    return reference_;
  }
  void SetDescription(std::string_view text) override {
    QVS_TRACE(IMember, "SetDescription", text);
    description_.Set(text);
  }
  std::optional<std::string> Description() const override {
    QVS_TRACE(IMember, "Description");
    return description_.Optional();
  }
  void SetHelp(std::string_view text) override {
    QVS_TRACE(IMember, "SetHelp", text);
    help_.Set(text);
  }
  std::optional<std::string> Help() const override {
    QVS_TRACE(IMember, "Help");
    return help_.Optional();
  }

 private:
  std::string name_;
  Ref<IItemReference> reference_;
  TextAttr description_;
  TextAttr help_;
};

class CollectionItem final : public ItemObject<ICollectionItem> {
 public:
  CollectionItem() : members_(std::make_shared<MemberList>()) {}

  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(ICollectionItem, "SetReference", reference);
    reference_ = std::move(reference);
  }
  void SetLabel(std::string_view text) override {
    QVS_TRACE(ICollectionItem, "SetLabel", text);
    label_.Set(text);
  }
  std::optional<std::string> Label() const override {
    QVS_TRACE(ICollectionItem, "Label");
    return label_.Optional();
  }
  void SetMembers(Ref<IMemberList> list) override {
    QVS_TRACE(ICollectionItem, "SetMembers", list);
    members_ = std::move(list);
  }
  Ref<IMemberList> Members() override {
    QVS_TRACE(ICollectionItem, "Members");
    return members_;
  }

 private:
  TextAttr label_;
  Ref<IMemberList> members_;
};

// ---- commands ---------------------------------------------------------------------------------

class DataItem final : public Plain<IDataItem> {
 public:
  void SetKind(std::int32_t kind) override {
    QVS_TRACE(IDataItem, "SetKind", kind);
    kind_ = kind;
  }
  std::int32_t Kind() const override {
    QVS_TRACE(IDataItem, "Kind");
    return kind_;
  }
  void ConstantValue(std::int16_t value) override {
    QVS_TRACE(IDataItem, "ConstantValue", value);
    constant_value_ = value;
  }
  std::int16_t ConstantValue() const override {
    QVS_TRACE(IDataItem, "ConstantValue");
    return constant_value_;
  }
  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(IDataItem, "SetReference", reference);
    reference_ = std::move(reference);
  }
  Ref<IItemReference> Reference() const override {
    QVS_TRACE(IDataItem, "Reference");
    return reference_;
  }
  void Mask(std::int32_t mask) override {
    QVS_TRACE(IDataItem, "Mask", mask);
    mask_ = mask;
  }
  std::int32_t Mask() const override {
    QVS_TRACE(IDataItem, "Mask");
    return mask_;
  }
  void IsInfo(bool on) override {
    QVS_TRACE(IDataItem, "IsInfo", on);
    is_info_ = on;
  }
  bool IsInfo() const override {
    QVS_TRACE(IDataItem, "IsInfo");
    return is_info_;
  }
  void IsIndex(bool on) override {
    QVS_TRACE(IDataItem, "IsIndex", on);
    is_index_ = on;
  }
  bool IsIndex() const override {
    QVS_TRACE(IDataItem, "IsIndex");
    return is_index_;
  }

 private:
  std::int32_t kind_ = 0;
  std::int16_t constant_value_ = 0;
  Ref<IItemReference> reference_;
  std::int32_t mask_ = 0;
  bool is_info_ = false;
  bool is_index_ = false;
};

class Transaction final : public Plain<ITransaction> {
 public:
  void Number(std::int32_t number) override {
    QVS_TRACE(ITransaction, "Number", number);
    number_ = number;
  }
  std::int32_t Number() const override {
    QVS_TRACE(ITransaction, "Number");
    return number_;
  }
  void SetRequest(Ref<IDataItemList> list) override {
    QVS_TRACE(ITransaction, "SetRequest", list);
    request_ = std::move(list);
  }
  Ref<IDataItemList> Request() override {
    QVS_TRACE(ITransaction, "Request");
    return request_;
  }
  void SetReply(Ref<IDataItemList> list) override {
    QVS_TRACE(ITransaction, "SetReply", list);
    reply_ = std::move(list);
  }
  Ref<IDataItemList> Reply() override {
    QVS_TRACE(ITransaction, "Reply");
    return reply_;
  }

 private:
  std::int32_t number_ = 0;
  Ref<IDataItemList> request_;
  Ref<IDataItemList> reply_;
};

class ResponseCode final : public Plain<IResponseCode> {
 public:
  void Code(std::int32_t code) override {
    QVS_TRACE(IResponseCode, "Code", code);
    code_ = code;
  }
  std::int32_t Code() const override {
    QVS_TRACE(IResponseCode, "Code");
    return code_;
  }
  void Type(std::int32_t type) override {
    QVS_TRACE(IResponseCode, "Type", type);
    type_ = type;
  }
  std::int32_t Type() const override {
    QVS_TRACE(IResponseCode, "Type");
    return type_;
  }
  void Description(std::string_view text) override {
    QVS_TRACE(IResponseCode, "Description", text);
    description_.Set(text);
  }
  std::string Description() const override {
    QVS_TRACE(IResponseCode, "Description");
    return description_.Str();
  }
  void Help(std::string_view text) override {
    QVS_TRACE(IResponseCode, "Help", text);
    help_.Set(text);
  }
  std::string Help() const override {
    QVS_TRACE(IResponseCode, "Help");
    return help_.Str();
  }

 private:
  std::int32_t code_ = 0;
  std::int32_t type_ = 0;
  TextAttr description_;
  TextAttr help_;
};

class Command final : public ItemObject<ICommand> {
 public:
  Command()
      : transactions_(std::make_shared<TransactionList>()), response_codes_(std::make_shared<ResponseCodeList>()) {}

  void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) override {
    QVS_TRACE(ICommand, "SetReference", reference, a, b);
    reference_ = std::move(reference);
  }
  void Number(std::int16_t number) override {
    QVS_TRACE(ICommand, "Number", number);
    number_ = number;
  }
  std::optional<std::int16_t> Number() const override {
    QVS_TRACE(ICommand, "Number");
    return number_;
  }
  void Operation(std::int32_t operation) override {
    QVS_TRACE(ICommand, "Operation", operation);
    operation_ = operation;
  }
  std::optional<std::int32_t> Operation() const override {
    QVS_TRACE(ICommand, "Operation");
    return operation_;
  }
  Ref<ITransactionList> Transactions() override {
    QVS_TRACE(ICommand, "Transactions");
    return transactions_;
  }
  void SetTransactions(Ref<ITransactionList> list) override {
    QVS_TRACE(ICommand, "SetTransactions", list);
    transactions_ = std::move(list);
  }
  Ref<IResponseCodeList> ResponseCodes() override {
    QVS_TRACE(ICommand, "ResponseCodes");
    return response_codes_;
  }
  void SetResponseCodes(Ref<IResponseCodeList> list) override {
    QVS_TRACE(ICommand, "SetResponseCodes", list);
    response_codes_ = std::move(list);
  }

 private:
  std::optional<std::int16_t> number_;
  std::optional<std::int32_t> operation_;
  Ref<ITransactionList> transactions_;
  Ref<IResponseCodeList> response_codes_;
};

// ---- menus ------------------------------------------------------------------------------------

class ReferenceList final : public Plain<IReferenceList> {
 public:
  void Add(Ref<IItemReference> reference) override {
    QVS_TRACE(IReferenceList, "Add", reference);
    items_.Append(std::move(reference));
  }
  std::int32_t Count() const override {
    QVS_TRACE(IReferenceList, "Count");
    return items_.Count();
  }
  Ref<IItemReference> Item(std::int32_t index) const override {
    QVS_TRACE(IReferenceList, "Item", index);
    return items_.At(index, IReferenceList::kInterface);
  }
  void SetQualifier(std::int32_t code, bool on) override {
    QVS_TRACE(IReferenceList, "SetQualifier", code, on);
    qualifiers_.Put(code, on);
  }
  std::vector<std::int32_t> QualifiersOn() const override {
    QVS_TRACE(IReferenceList, "QualifiersOn");
    return qualifiers_.Ascending();
  }

 private:
  Items<Ref<IItemReference>> items_;
  CodeSet qualifiers_;
};

class Menu final : public ItemObject<IMenu> {
 public:
  Menu() : items_(std::make_shared<MenuItemList>()) {}

  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(IMenu, "SetReference", reference);
    reference_ = std::move(reference);
  }
  void SetLabel(std::string_view text) override {
    QVS_TRACE(IMenu, "SetLabel", text);
    label_.Set(text);
  }
  std::optional<std::string> Label() const override {
    QVS_TRACE(IMenu, "Label");
    return label_.Optional();
  }
  void SetItems(Ref<IMenuItemList> list) override {
    QVS_TRACE(IMenu, "SetItems", list);
    items_ = std::move(list);
  }
  Ref<IMenuItemList> Items() override {
    QVS_TRACE(IMenu, "Items");
    return items_;
  }

 private:
  TextAttr label_;
  Ref<IMenuItemList> items_;
};

// ---- methods and relations --------------------------------------------------------------------

class Method final : public ItemObject<IMethod> {
 public:
  Method() : class_flags_(std::make_shared<MethodClassFlagSet>()) {}

  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(IMethod, "SetReference", reference);
    reference_ = std::move(reference);
  }
  void SetLabel(std::string_view text) override {
    QVS_TRACE(IMethod, "SetLabel", text);
    label_.Set(text);
  }
  std::optional<std::string> Label() const override {
    QVS_TRACE(IMethod, "Label");
    return label_.Optional();
  }
  void SetHelp(std::string_view text) override {
    QVS_TRACE(IMethod, "SetHelp", text);
    help_.Set(text);
  }
  std::optional<std::string> Help() const override {
    QVS_TRACE(IMethod, "Help");
    return help_.Optional();
  }
  Ref<IMethodClassFlags> ClassFlags() override {
    QVS_TRACE(IMethod, "ClassFlags");
    return class_flags_;
  }
  void SetValidity(bool on) override {
    QVS_TRACE(IMethod, "SetValidity", on);
    validity_ = on;
  }
  bool Validity() override {
    QVS_TRACE(IMethod, "Validity");
    return validity_;
  }

 private:
  TextAttr label_;
  TextAttr help_;
  Ref<IMethodClassFlags> class_flags_;
  bool validity_ = true;
};

class RefreshRelation final : public ItemObject<IRefreshRelation> {
 public:
  RefreshRelation() : left_(std::make_shared<ReferenceSet>()), right_(std::make_shared<ReferenceSet>()) {}

  void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) override {
    QVS_TRACE(IRefreshRelation, "SetReference", reference, a, b);
    reference_ = std::move(reference);
  }
  void SetLeft(Ref<IReferenceSet> set) override {
    QVS_TRACE(IRefreshRelation, "SetLeft", set);
    left_ = std::move(set);
  }
  Ref<IReferenceSet> Left() override {
    QVS_TRACE(IRefreshRelation, "Left");
    return left_;
  }
  void SetRight(Ref<IReferenceSet> set) override {
    QVS_TRACE(IRefreshRelation, "SetRight", set);
    right_ = std::move(set);
  }
  Ref<IReferenceSet> Right() override {
    QVS_TRACE(IRefreshRelation, "Right");
    return right_;
  }

 private:
  Ref<IReferenceSet> left_;
  Ref<IReferenceSet> right_;
};

class UnitRelation final : public ItemObject<IUnitRelation> {
 public:
  UnitRelation() : members_(std::make_shared<ReferenceSet>()) {}

  void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) override {
    QVS_TRACE(IUnitRelation, "SetReference", reference, a, b);
    reference_ = std::move(reference);
  }
  void SetUnitVariable(Ref<IItemReference>& reference) override {
    QVS_TRACE(IUnitRelation, "SetUnitVariable", reference);
    unit_variable_ = reference;
  }
  Ref<IItemReference> UnitVariable() const override {
    QVS_TRACE(IUnitRelation, "UnitVariable");
    return unit_variable_;
  }
  void SetMembers(Ref<IReferenceSet> set) override {
    QVS_TRACE(IUnitRelation, "SetMembers", set);
    members_ = std::move(set);
  }
  Ref<IReferenceSet> Members() override {
    QVS_TRACE(IUnitRelation, "Members");
    return members_;
  }

 private:
  Ref<IItemReference> unit_variable_;
  Ref<IReferenceSet> members_;
};

// ---- the host runtime -------------------------------------------------------------------------

class ItemCollection final : public Plain<IItemCollection> {
 public:
  Ref<IDDItem> Item(Ref<IItemReference> reference) override {
    QVS_TRACE(IItemCollection, "Item", reference);
    Trace::Pause pause;  // reading the reference is the collection's own business
    return Lookup(reference->Name(), reference->Kind());
  }
  Ref<IDDItem> Find(std::string_view name, std::int32_t kind) const override {
    QVS_TRACE(IItemCollection, "Find", name, kind);
    return Lookup(name, kind);
  }
  void Add(Ref<IDDItem> item) override {
    QVS_TRACE(IItemCollection, "Add", item);
    Trace::Pause pause;
    auto reference = item->Reference();
    if (!reference) throw HostError("IItemCollection.Add: the item has no reference");
    auto [it, added] = by_key_.try_emplace(Key{reference->Kind(), reference->Name()}, item);
    if (!added) {
      throw HostError("IItemCollection.Add: an item named \"" + reference->Name() + "\" of kind " +
                      std::to_string(reference->Kind()) + " is already present");
    }
    items_.Append(std::move(item));
  }
  std::int32_t Count() const override {
    QVS_TRACE(IItemCollection, "Count");
    return items_.Count();
  }
  Ref<IDDItem> ItemAt(std::int32_t index) const override {
    QVS_TRACE(IItemCollection, "ItemAt", index);
    return items_.At(index, IItemCollection::kInterface);
  }

 private:
  // Items are keyed by kind and name; lookups take a view of the name and allocate nothing.
  struct Key {
    std::int32_t kind;
    std::string name;
  };
  struct KeyView {
    std::int32_t kind;
    std::string_view name;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(KeyView k) const {
      return std::hash<std::string_view>{}(k.name) ^ static_cast<std::size_t>(k.kind);
    }
    std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.kind, k.name}); }
  };
  struct KeyEqual {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.kind, k.name}; }
    static KeyView View(KeyView k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return View(a).kind == View(b).kind && View(a).name == View(b).name;
    }
  };

  Ref<IDDItem> Lookup(std::string_view name, std::int32_t kind) const {
    auto it = by_key_.find(KeyView{kind, name});
    return it == by_key_.end() ? nullptr : it->second;
  }

  Items<Ref<IDDItem>> items_;
  std::unordered_map<Key, Ref<IDDItem>, KeyHash, KeyEqual> by_key_;
};

class ErrorLog final : public Plain<IErrorLog> {
 public:
  void AddError(std::string_view text) override {
    QVS_TRACE(IErrorLog, "AddError", text);
    if (lines_.size() == kErrorLogCapacity) {
      lines_.pop_front();
      ++dropped_;
    }
    lines_.emplace_back(text);
  }
  std::vector<std::string> Lines() const override {
    QVS_TRACE(IErrorLog, "Lines");
    return {lines_.begin(), lines_.end()};
  }
  std::uint64_t Dropped() const override {
    QVS_TRACE(IErrorLog, "Dropped");
    return dropped_;
  }

 private:
  std::deque<std::string> lines_;
  std::uint64_t dropped_ = 0;
};

class GeneralCollection final : public Plain<IGeneralCollection> {
 public:
  void Add(const Variant& value, std::string_view key) override {
    QVS_TRACE(IGeneralCollection, "Add", value, key);
    if (!key.empty()) {
      auto [it, added] = by_key_.try_emplace(std::string(key), values_.size());
      if (!added) throw HostError("IGeneralCollection.Add: key \"" + std::string(key) + "\" is already present");
    }
    values_.emplace_back(std::string(key), value);
  }
  std::int32_t Count() const override {
    QVS_TRACE(IGeneralCollection, "Count");
    return static_cast<std::int32_t>(values_.size());
  }
  Variant Item(std::int32_t index) const override {
    QVS_TRACE(IGeneralCollection, "Item", index);
    return At(index, "Item").second;
  }
  std::optional<Variant> Item(std::string_view key) const override {
    QVS_TRACE(IGeneralCollection, "Item", key);
    auto it = by_key_.find(std::string(key));
    if (it == by_key_.end()) return std::nullopt;
    return values_[it->second].second;
  }
  std::string Key(std::int32_t index) const override {
    QVS_TRACE(IGeneralCollection, "Key", index);
    return At(index, "Key").first;
  }

 private:
  const std::pair<std::string, Variant>& At(std::int32_t index, std::string_view op) const {
    if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) {
      OutOfRange(IGeneralCollection::kInterface, op, "index", index, values_.size());
    }
    return values_[static_cast<std::size_t>(index)];
  }

  std::vector<std::pair<std::string, Variant>> values_;  // key ("" when unkeyed) and value
  std::unordered_map<std::string, std::size_t> by_key_;
};

class ByteArray final : public Plain<IByteArray> {
 public:
  void SetSize(std::int32_t count) override {
    QVS_TRACE(IByteArray, "SetSize", count);
    if (count < 0) throw HostError("IByteArray.SetSize: negative size " + std::to_string(count));
    bytes_.assign(static_cast<std::size_t>(count), 0);
  }
  std::int32_t Size() const override {
    QVS_TRACE(IByteArray, "Size");
    return static_cast<std::int32_t>(bytes_.size());
  }
  std::uint8_t Item(std::int32_t index) const override {
    QVS_TRACE(IByteArray, "Item", index);
    return bytes_[Check(index, "Item")];
  }
  void SetItem(std::int32_t index, std::uint8_t value) override {
    QVS_TRACE(IByteArray, "SetItem", index, value);
    bytes_[Check(index, "SetItem")] = value;
  }

 private:
  std::size_t Check(std::int32_t index, std::string_view op) const {
    if (index < 0 || static_cast<std::size_t>(index) >= bytes_.size()) {
      OutOfRange(IByteArray::kInterface, op, "index", index, bytes_.size());
    }
    return static_cast<std::size_t>(index);
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

#define QVS_DEFINE_NEW(I, C) \
  template <>                \
  Ref<I> New<I>() {          \
    return Ref<I>(detail::MakeObject<C>()); \
  }

QVS_DEFINE_NEW(IItemReference, ItemReference)
QVS_DEFINE_NEW(IItemReferenceList, ItemReferenceList)
QVS_DEFINE_NEW(IReferenceSet, ReferenceSet)
QVS_DEFINE_NEW(IClassFlags, ClassFlagSet)
QVS_DEFINE_NEW(IMethodClassFlags, MethodClassFlagSet)
QVS_DEFINE_NEW(ITypeSpec, TypeDescription)
QVS_DEFINE_NEW(IEnumValue, EnumValue)
QVS_DEFINE_NEW(IBitEnumValue, BitEnumValue)
QVS_DEFINE_NEW(IStatusClasses, StatusClasses)
QVS_DEFINE_NEW(IOutputClassList, OutputClassList)
QVS_DEFINE_NEW(IOutputClass, OutputClass)
QVS_DEFINE_NEW(IIndexValueList, IndexValueList)
QVS_DEFINE_NEW(IVariable, Variable)
QVS_DEFINE_NEW(IElement, Element)
QVS_DEFINE_NEW(IElementList, ElementList)
QVS_DEFINE_NEW(IReferenceArray, ReferenceArray)
QVS_DEFINE_NEW(IMember, Member)
QVS_DEFINE_NEW(IMemberList, MemberList)
QVS_DEFINE_NEW(ICollectionItem, CollectionItem)
QVS_DEFINE_NEW(IDataItem, DataItem)
QVS_DEFINE_NEW(IDataItemList, DataItemList)
QVS_DEFINE_NEW(ITransaction, Transaction)
QVS_DEFINE_NEW(ITransactionList, TransactionList)
QVS_DEFINE_NEW(IResponseCode, ResponseCode)
QVS_DEFINE_NEW(IResponseCodeList, ResponseCodeList)
QVS_DEFINE_NEW(ICommand, Command)
QVS_DEFINE_NEW(IReferenceList, ReferenceList)
QVS_DEFINE_NEW(IMenuItemList, MenuItemList)
QVS_DEFINE_NEW(IMenu, Menu)
QVS_DEFINE_NEW(IMethod, Method)
QVS_DEFINE_NEW(IRefreshRelation, RefreshRelation)
QVS_DEFINE_NEW(IUnitRelation, UnitRelation)
QVS_DEFINE_NEW(IItemCollection, ItemCollection)
QVS_DEFINE_NEW(IErrorLog, ErrorLog)
QVS_DEFINE_NEW(IGeneralCollection, GeneralCollection)
QVS_DEFINE_NEW(IByteArray, ByteArray)

#undef QVS_DEFINE_NEW

std::shared_ptr<VariantArray> NewVariantArray(std::size_t count) { return std::make_shared<VariantArray>(count); }

}  // namespace qvs::hart
