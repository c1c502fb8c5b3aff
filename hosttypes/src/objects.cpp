// In-memory host objects. Every operation records itself on the active trace as its first step,
// so a trace lists the driver's calls in the order they happened.
//
// The rows of contract.def make the objects: a property row its getter, setter and state, a list
// row a list, a flag row a set of class flags, each creatable kind its New<I>(). What a kind does
// beyond its rows is written out in its Impl<I> here.
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "object_pool.hpp"
#include "spin_lock.hpp"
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
// reserves room for kFirstRoom at once, so such lists allocate nothing and a short list once
// (from the object pool, like the lists themselves).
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
  std::vector<T, detail::PoolAllocator<T>> rest_;
};

// A text attribute as the driver set it, or never set. Texts up to kInline bytes (nearly every
// label, format and entry text) are kept inside the object: setting them allocates nothing.
// Longer ones (helps, descriptions: hundreds a build) take their storage from the object pool,
// which hands out and takes back a block far cheaper than the heap.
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
  std::basic_string<char, std::char_traits<char>, detail::PoolAllocator<char>> long_;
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
class PlainObject : public ObjectBase, public I {
 public:
  std::string_view KindName() const override { return I::kInterface; }
  InterfaceView ViewAs(const std::type_info& iface) noexcept override { return ViewOf<I>(this, iface); }
};

// ---- items: the item interface and the generic IDDItem view of one object ---------------------

class ItemBase : public ObjectBase, public IDDItem, public std::enable_shared_from_this<ItemBase> {
 public:
  Ref<IItemReference> Reference() override {
    QVS_TRACE(IDDItem, "Reference");
    return reference_;
  }
#define QVS_VIEW_AS(AS, I)   \
  Ref<I> AS() override {     \
    QVS_TRACE(IDDItem, #AS); \
    return View<I>();        \
  }
  QVS_VIEW_AS(AsVariable, IVariable)
  QVS_VIEW_AS(AsMethod, IMethod)
  QVS_VIEW_AS(AsArray, IReferenceArray)
  QVS_VIEW_AS(AsCollection, ICollectionItem)
  QVS_VIEW_AS(AsCommand, ICommand)
  QVS_VIEW_AS(AsMenu, IMenu)
  QVS_VIEW_AS(AsRefreshRelation, IRefreshRelation)
  QVS_VIEW_AS(AsUnitRelation, IUnitRelation)
#undef QVS_VIEW_AS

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
class ItemCore : public ItemBase, public ItemFace<I> {
 public:
  std::string_view KindName() const override { return I::kInterface; }
  InterfaceView ViewAs(const std::type_info& iface) noexcept override {
    return ViewOf<I, IDDItem>(this, iface);
  }

 protected:
  Ref<IItemReference> HeldReference() override { return reference_; }
  Ref<IDDItem> ItemView() override { return Ref<IDDItem>(std::static_pointer_cast<IDDItem>(shared_from_this())); }
};

// An item that takes its reference alone (BASE Item in contract.def).
template <class I>
class ItemObject : public ItemCore<I> {
 public:
  void SetReference(Ref<IItemReference> reference) override {
    QVS_TRACE(I, "SetReference", reference);
    this->reference_ = std::move(reference);
  }
};

// An item that takes its reference with two numbers the host ignores (BASE ItemAB).
template <class I>
class ItemABObject : public ItemCore<I> {
 public:
  void SetReference(Ref<IItemReference> reference, std::int32_t a, std::int32_t b) override {
    QVS_TRACE(I, "SetReference", reference, a, b);
    this->reference_ = std::move(reference);
  }
};

// ---- state kept by several kinds ----------------------------------------------------------------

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

// Entries keyed by an integer, kept in the order first added; adding under a key already held
// replaces that entry in its place. Enumerations mostly hold up to eight entries: room for that
// many comes at the first, from the object pool.
inline constexpr std::size_t kFirstEntries = 8;
template <class T>
class KeyedEntries {
 public:
  void Put(std::int32_t key, Ref<T> entry) {
    // Drivers add entries in ascending order: a key above every key held is new, no scan needed
    // (a scan per entry made long enumerations quadratic).
    if (entries_.empty() || key > largest_) {
      if (entries_.empty()) entries_.reserve(kFirstEntries);
      largest_ = key;
      entries_.emplace_back(key, std::move(entry));
      return;
    }
    for (auto& [k, e] : entries_) {
      if (k == key) {
        e = std::move(entry);
        return;
      }
    }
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
  using Entry = std::pair<std::int32_t, Ref<T>>;
  std::vector<Entry, detail::PoolAllocator<Entry>> entries_;
  std::int32_t largest_ = 0;  // the largest key held, while entries_ is not empty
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

// ---- what a property holds (the VALUE column of contract.def) -----------------------------------

// A new object of kind I: what New<I>() returns, without the call through the library's exported
// (and so never inlined) New. Defined below the kinds.
template <class I>
Ref<I> Make();

// How a host object keeps a property, by the VALUE column of contract.def: Stored holds it (its
// default is the value before any setter); what the setter takes (In) and the getter gives (Out)
// is the interface's form (types.hpp).
namespace kept {

template <class Form, class T, T kInitial = T{}>
struct Scalar : Form {
  struct Stored {
    T value = kInitial;
  };
  static void Put(Stored& s, T v) { s.value = v; }
  static T Get(const Stored& s) { return s.value; }
};
using Int16 = Scalar<form::Int16, std::int16_t>;
using Int32 = Scalar<form::Int32, std::int32_t>;
using Bool = Scalar<form::Bool, bool>;
using BoolOn = Scalar<form::BoolOn, bool, true>;

template <class T>
struct Maybe : form::Maybe<T> {
  using Stored = std::optional<T>;
  static void Put(Stored& s, typename form::Maybe<T>::In v) { s = v; }
  static Stored Get(const Stored& s) { return s; }
};

struct Text : form::Text {
  using Stored = TextAttr;
  static void Put(Stored& s, In v) { s.Set(v); }
  static Out Get(const Stored& s) { return s.Str(); }
};

struct MaybeText : form::MaybeText {
  using Stored = TextAttr;
  static void Put(Stored& s, In v) { s.Set(v); }
  static Out Get(const Stored& s) { return s.Optional(); }
};

struct Name : form::Name {
  using Stored = std::string;
  static void Put(Stored& s, In v) { s = v; }
  static Out Get(const Stored& s) { return s; }
};

template <class I>
struct Ref : form::Ref<I> {
  using Stored = hart::Ref<I>;
  static void Put(Stored& s, hart::Ref<I>&& v) { s = std::move(v); }
  static Stored Get(const Stored& s) { return s; }
};

template <class I>
struct NewRef : form::NewRef<I> {
  struct Stored {
    hart::Ref<I> ref = Make<I>();
  };
  static void Put(Stored& s, hart::Ref<I>&& v) { s.ref = std::move(v); }
  static hart::Ref<I> Get(const Stored& s) { return s.ref; }
};

// The caller's reference is copied, not taken.
template <class I>
struct RefByRef : form::RefByRef<I> {
  using Stored = hart::Ref<I>;
  static void Put(Stored& s, const hart::Ref<I>& v) { s = v; }
  static Stored Get(const Stored& s) { return s; }
};

}  // namespace kept

// ---- lists and flag sets ----------------------------------------------------------------------

template <class I, class E>
class ListOf : public PlainObject<I> {
 public:
  std::int32_t Count() const override {
    QVS_TRACE(I, "Count");
    return items_.Count();
  }
  E Item(std::int32_t index) const override {
    QVS_TRACE(I, "Item", index);
    return items_.At(index, I::kInterface);
  }

 protected:
  using In = form::ListItem<E>;
  Items<E> items_;
};

// ADD Append: Add(item).
template <class I, class E>
class AppendList : public ListOf<I, E> {
 public:
  void Add(typename ListOf<I, E>::In item) override {
    QVS_TRACE(I, "Add", item);
    this->items_.Append(std::move(item));
  }
};

// ADD Position: Add(item, before, after).
template <class I, class E>
class PositionList : public ListOf<I, E> {
 public:
  void Add(typename ListOf<I, E>::In item, std::int32_t before, std::int32_t after) override {
    QVS_TRACE(I, "Add", item, before, after);
    this->items_.Insert(std::move(item), before, after, I::kInterface);
  }
};

// Class codes 0..N-1, each unset, on or off.
template <class I, std::size_t N>
class Flags : public PlainObject<I> {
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

// ---- the objects the rows of contract.def make -------------------------------------------------

// What the rows of interface I make; Impl<I> (below) is the object.
template <class I>
class Generated;

#define QVS_GETTER(GETTER, FORM, QUALIFIER) \
  FORM::Out GETTER() QUALIFIER override {   \
    QVS_TRACE(Interface, #GETTER);          \
    return FORM::Get(GETTER##_);            \
  }
#define QVS_SETTER(GETTER, SETTER, FORM)    \
  void SETTER(FORM::In value) override {    \
    QVS_TRACE(Interface, #SETTER, value);   \
    FORM::Put(GETTER##_, std::move(value)); \
  }
#define QVS_ACCESS_Const(GETTER, SETTER, FORM) QVS_GETTER(GETTER, FORM, const) QVS_SETTER(GETTER, SETTER, FORM)
#define QVS_ACCESS_NonConst(GETTER, SETTER, FORM) QVS_GETTER(GETTER, FORM, ) QVS_SETTER(GETTER, SETTER, FORM)
#define QVS_ACCESS_NoSetter(GETTER, SETTER, FORM) QVS_GETTER(GETTER, FORM, )
#define QVS_ACCESS_ConstAB(GETTER, SETTER, FORM)                         \
  QVS_GETTER(GETTER, FORM, const)                                        \
  void SETTER(FORM::In value, std::int32_t a, std::int32_t b) override { \
    QVS_TRACE(Interface, #SETTER, value, a, b);                          \
    FORM::Put(GETTER##_, std::move(value));                              \
  }
// The state is named after the getter (Label_), reachable from the kind's Impl.
#define QVS_PROPERTY(GETTER, SETTER, VALUE, ACCESS) \
 public:                                            \
  QVS_ACCESS_##ACCESS(GETTER, SETTER, kept::VALUE)  \
 protected:                                         \
  kept::VALUE::Stored GETTER##_;

#define QVS_OBJECT_KIND(INTERFACE, BASE, ...)                   \
  template <>                                                   \
  class Generated<INTERFACE> : public BASE##Object<INTERFACE> { \
   protected:                                                   \
    using Interface = INTERFACE;                                \
    __VA_ARGS__                                                 \
  };
#define QVS_LIST_KIND(INTERFACE, ELEMENT, ADD) \
  template <>                                  \
  class Generated<INTERFACE> : public ADD##List<INTERFACE, ELEMENT> {};
#define QVS_FLAG_KIND(INTERFACE, COUNT) \
  template <>                           \
  class Generated<INTERFACE> : public Flags<INTERFACE, COUNT> {};
#include "qvs/hart/contract.def"

#undef QVS_PROPERTY
#undef QVS_ACCESS_ConstAB
#undef QVS_ACCESS_NoSetter
#undef QVS_ACCESS_NonConst
#undef QVS_ACCESS_Const
#undef QVS_SETTER
#undef QVS_GETTER

// A creatable kind is what its rows make, unless written out below.
template <class I>
class Impl final : public Generated<I> {};

// ---- what kinds do beyond their rows ----------------------------------------------------------

template <>
class Impl<IOutputClass> final : public Generated<IOutputClass> {
 public:
  void SetFlag(std::int32_t code, bool on) override {
    QVS_TRACE(IOutputClass, "SetFlag", code, on);
    flags_.Set(code, on);
  }
  bool Flag(std::int32_t code) const override {
    QVS_TRACE(IOutputClass, "Flag", code);
    return flags_.Get(code).value_or(false);
  }

 private:
  CodeFlags flags_;
};

template <>
class Impl<IStatusClasses> final : public Generated<IStatusClasses> {
 public:
  void SetStatus(std::int32_t code, bool on) override {
    QVS_TRACE(IStatusClasses, "SetStatus", code, on);
    status_.Put(code, on);
  }
  std::vector<std::int32_t> StatusOn() const override {
    QVS_TRACE(IStatusClasses, "StatusOn");
    return status_.Ascending();
  }

 private:
  CodeSet status_;
};

template <>
class Impl<ITypeSpec> final : public Generated<ITypeSpec> {
 public:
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

 private:
  // Limits come in a handful of ranges; a wild index is a driver fault, not a request for memory.
  static constexpr std::int32_t kMaxLimitIndex = 255;

  static void Store(LimitValues& values, std::int32_t index, const Variant& value, std::string_view op) {
    if (index < 0 || index > kMaxLimitIndex) OutOfRange(ITypeSpec::kInterface, op, "index", index, values.Count());
    values.Set(static_cast<std::size_t>(index), value);
  }

  LimitValues min_values_;
  LimitValues max_values_;
  KeyedEntries<IEnumValue> enum_values_;
  KeyedEntries<IBitEnumValue> bit_enum_values_;
};

template <>
class Impl<IVariable> final : public Generated<IVariable> {
 public:
  void SetHandling(std::int32_t code, bool on) override {
    QVS_TRACE(IVariable, "SetHandling", code, on);
    handling_.Set(code, on);
  }
  std::optional<bool> Handling(std::int32_t code) const override {
    QVS_TRACE(IVariable, "Handling", code);
    return handling_.Get(code);
  }
  Variant Value() override {
    QVS_TRACE_AND_PAUSE(IVariable, "Value");  // the host's own reading is not part of the request
    if (!value_ && source_) {
      auto source = source_;  // the source may replace itself while fetching
      std::optional<Variant> fetched = source->Fetch(*this);
      if (fetched && !fetched->Deref().IsEmpty()) value_ = fetched->Deref();
    }
    return value_ ? *value_ : Variant();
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
    Label_.Reset();
    Help_.Reset();
    ConstantUnit_.Reset();
    ClassFlags_ = {};  // new empty parts, as a new variable has
    TypeSpec_ = {};
    handling_.Clear();
    PrimaryActions_ = nullptr;
    SecondaryActions_ = nullptr;
  }

 private:
  CodeFlags handling_;
  std::optional<Variant> value_;
  std::shared_ptr<IValueSource> source_;
};

// One menu item: its references and qualifier codes.
template <>
class Impl<IReferenceList> final : public Generated<IReferenceList> {
 public:
  void SetQualifier(std::int32_t code, bool on) override {
    QVS_TRACE(IReferenceList, "SetQualifier", code, on);
    qualifiers_.Put(code, on);
  }
  std::vector<std::int32_t> QualifiersOn() const override {
    QVS_TRACE(IReferenceList, "QualifiersOn");
    return qualifiers_.Ascending();
  }

 private:
  CodeSet qualifiers_;
};

// ---- kinds written out whole ------------------------------------------------------------------

// Names of item references, each kept once for the life of the process. A driver assigns the
// same few hundred names over and over (a reference for every item an item mentions, every
// build), and most are longer than a std::string keeps inline, so a copy per reference cost a
// heap block and its release each time. At most kMaxNames are kept, so names made up at run time
// (say, a client's requests) cannot grow the table without bound; past that, references copy.
class ReferenceNames {
 public:
  static constexpr std::size_t kMaxNames = 8192;

  // The kept copy of `name`, or nullptr when the table is full and lacks it. The copy never
  // moves (the set's nodes stay put) and is never dropped, so it outlives every reference.
  static const std::string* Keep(std::string_view name) {
    static auto& table = *new ReferenceNames;  // never destroyed: references may outlive statics
    std::lock_guard lock(table.lock_);
    auto it = table.names_.find(name);
    if (it != table.names_.end()) return &*it;
    if (table.names_.size() == kMaxNames) return nullptr;
    return &*table.names_.emplace(name).first;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  detail::SpinLock lock_;
  std::unordered_set<std::string, Hash, std::equal_to<>> names_;
};

template <>
class Impl<IItemReference> final : public PlainObject<IItemReference> {
 public:
  void Assign(std::string_view name, std::int32_t kind) override {
    QVS_TRACE(IItemReference, "Assign", name, kind);
    // A name that fits a string's inline room is cheaper copied than looked up.
    kept_ = name.size() > kInlineName ? ReferenceNames::Keep(name) : nullptr;
    if (kept_) {
      own_.clear();
    } else {
      own_ = name;
    }
    kind_ = kind;
  }
  const std::string& Name() const override {
    QVS_TRACE(IItemReference, "Name");
    return kept_ ? *kept_ : own_;
  }
  std::int32_t Kind() const override {
    QVS_TRACE(IItemReference, "Kind");
    return kind_;
  }

 private:
  static constexpr std::size_t kInlineName = 15;  // what libstdc++'s std::string holds inline

  const std::string* kept_ = nullptr;  // the name in ReferenceNames, or nullptr: own_ holds it
  std::string own_;
  std::int32_t kind_ = 0;
};

template <>
class Impl<IItemCollection> final : public PlainObject<IItemCollection> {
 public:
  Ref<IDDItem> Item(Ref<IItemReference> reference) override {
    QVS_TRACE_AND_PAUSE(IItemCollection, "Item", reference);  // reading the reference is its own business
    return Lookup(reference->Name(), reference->Kind());
  }
  Ref<IDDItem> Find(std::string_view name, std::int32_t kind) const override {
    QVS_TRACE(IItemCollection, "Find", name, kind);
    return Lookup(name, kind);
  }
  void Add(Ref<IDDItem> item) override {
    QVS_TRACE_AND_PAUSE(IItemCollection, "Add", item);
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

template <>
class Impl<IErrorLog> final : public PlainObject<IErrorLog> {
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

template <>
class Impl<IGeneralCollection> final : public PlainObject<IGeneralCollection> {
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

template <>
class Impl<IByteArray> final : public PlainObject<IByteArray> {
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

template <class I>
Ref<I> Make() {
  return Ref<I>(detail::MakeObject<Impl<I>>());
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

#define QVS_NEW(INTERFACE)              \
  template <>                     \
  Ref<INTERFACE> New<INTERFACE>() { \
    return Make<INTERFACE>();     \
  }
#define QVS_OBJECT_KIND(INTERFACE, ...) QVS_NEW(INTERFACE)
#define QVS_LIST_KIND(INTERFACE, ...) QVS_NEW(INTERFACE)
#define QVS_FLAG_KIND(INTERFACE, ...) QVS_NEW(INTERFACE)
#define QVS_HOST_KIND(INTERFACE) QVS_NEW(INTERFACE)
#include "qvs/hart/contract.def"
#undef QVS_NEW

std::shared_ptr<VariantArray> NewVariantArray(std::size_t count) { return std::make_shared<VariantArray>(count); }

}  // namespace qvs::hart
