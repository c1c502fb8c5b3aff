// The device description as data: row types for every item kind, read by the generic builders.
// All tables are constexpr; lists are spans into constexpr arrays; nothing is built at load time.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "qvs/hart/types.hpp"

namespace qvsmrw {

namespace hart = qvs::hart;

using Text = std::string_view;
using OptText = std::optional<std::string_view>;

// ---- source positions of references (diagnostic lines) ---------------------------------------

enum class SourceFile : std::uint8_t { None, Kzt13x21, Kzt13x20, Univ5, Common7 };

struct SourcePos {
  SourceFile file = SourceFile::None;
  std::int16_t line = 0;
  std::int16_t column = 0;
};

// ---- conditions on current values -----------------------------------------------------------

// Marks a comparison value that is the member number n of a generated family (x_n, y_n).
inline constexpr std::int32_t kFamilyNumber = INT32_MIN;

enum class CompareOp : std::uint8_t { Equal, NotEqual };
enum class Combine : std::uint8_t { Or, And };

// One comparison: reads `variable` afresh and compares its current value with `value`.
struct Comparison {
  Text variable;
  CompareOp op = CompareOp::Equal;
  std::int32_t value = 0;
};

// A condition: every comparison is evaluated (each a fresh read, no short-circuit), combined
// with Variant Or/And, then negated with Variant Not when `negate` is set.
struct Condition {
  Text name;  // for people: "service access open"
  std::span<const Comparison> terms;
  Combine combine = Combine::Or;
  bool negate = false;
};

// ---- variables ------------------------------------------------------------------------------

using TypeCode = qvs::hart::TypeCode;

// Status classes a bit entry switches on (up to three, in order); kNoStatus fills the rest.
using enum qvs::hart::StatusClass;
inline constexpr auto kNoStatus = static_cast<hart::StatusClass>(-1);
using StatusCodes = std::array<hart::StatusClass, 3>;
inline constexpr StatusCodes kNoStatusCodes = {kNoStatus, kNoStatus, kNoStatus};

enum class LimitKind : std::uint8_t { None, Integer, Real, ByDistanceUnit };

// A minimum or maximum: fixed (integer or double), or chosen by the distance unit: the meter
// value as an integer variant, the feet value as a double variant, negated when `negative`.
struct Limit {
  LimitKind kind = LimitKind::None;
  std::int32_t integer = 0;  // Integer, or the meter value
  double real = 0;           // Real, or the feet value
  bool negative = false;
};
constexpr Limit Int(std::int32_t v) { return {.kind = LimitKind::Integer, .integer = v}; }
constexpr Limit Real(double v) { return {.kind = LimitKind::Real, .real = v}; }
constexpr Limit ByUnit(std::int32_t meters, double feet) {
  return {.kind = LimitKind::ByDistanceUnit, .integer = meters, .real = feet};
}
constexpr Limit NegByUnit(std::int32_t meters, double feet) {
  return {.kind = LimitKind::ByDistanceUnit, .integer = meters, .real = feet, .negative = true};
}

enum class HandlingKind : std::uint8_t {
  None,        // no handling call at all
  Read,        // 1 on
  Write,       // 0 on
  ReadWrite,   // 1 on, then 0 on
  ReadWriteIf  // read and write while `handling_rule` holds, read only otherwise
};

enum class DisplayRule : std::uint8_t {
  Fixed,           // `display` as given (or the default alone)
  ByVolumeFormat,  // chosen from disp_format_vol: 0..3 -> "6.0f".."6.3f", anything else "6.2f"
};

// Entry list items.
enum class EntryKind : std::uint8_t {
  Local,      // `value`, `description`, `help`
  Reserved,   // the four shared rows 250..253 "Not used", "None", "Unknown", "Spcl"
  Numbered,   // values `value`..`last`, description from `pattern` ({n}, {n:>W}, {n:<W})
  Import,     // entry `value` of table variable `table`
  ImportAll,  // every entry of table variable `table`, in ascending order
  Bit,        // bit entry `mask` with `description`, status classes `status` and `output`
  SpareBit,   // bit entry `mask` with empty description and no status classes
  ImportBit,  // bit entry `mask` of table variable `table`
  OnlyIf,     // the entries `only_if` are added only while `rule` holds (read once)
};

struct OutputClassDef {
  std::int8_t kind = -1;  // -1: no output class
  bool fixed = false;  // the output is in fixed mode
  bool bad = false;    // its value is bad
};

struct EntryDef {
  EntryKind kind = EntryKind::Local;
  std::int32_t value = 0;
  std::int32_t last = 0;
  std::int32_t mask = 0;
  Text description = {};
  Text pattern = {};
  Text help = {};
  Text table = {};
  StatusCodes status = kNoStatusCodes;  // status codes switched on, in order; kNoStatus ends
  OutputClassDef output = {};
  const Condition* rule = nullptr;
  std::span<const EntryDef> only_if = {};
};

constexpr EntryDef Local(std::int32_t value, Text description, Text help = {}) {
  return {.kind = EntryKind::Local, .value = value, .description = description, .help = help};
}
constexpr EntryDef Reserved() { return {.kind = EntryKind::Reserved}; }
constexpr EntryDef Numbered(std::int32_t first, std::int32_t last, Text pattern) {
  return {.kind = EntryKind::Numbered, .value = first, .last = last, .pattern = pattern};
}
constexpr EntryDef Import(Text table, std::int32_t value) {
  return {.kind = EntryKind::Import, .value = value, .table = table};
}
constexpr EntryDef ImportAll(Text table) { return {.kind = EntryKind::ImportAll, .table = table}; }
constexpr EntryDef Bit(std::int32_t mask, Text description, StatusCodes status = kNoStatusCodes,
                       OutputClassDef output = {}) {
  return {.kind = EntryKind::Bit, .mask = mask, .description = description, .status = status, .output = output};
}
constexpr EntryDef SpareBit(std::int32_t mask) { return {.kind = EntryKind::SpareBit, .mask = mask}; }
constexpr EntryDef ImportBit(Text table, std::int32_t mask) {
  return {.kind = EntryKind::ImportBit, .mask = mask, .table = table};
}
constexpr EntryDef OnlyIf(const Condition& rule, std::span<const EntryDef> entries) {
  return {.kind = EntryKind::OnlyIf, .rule = &rule, .only_if = entries};
}

using enum qvs::hart::VariableClass;

// Class codes switched on, in order: {kDeviceClass}, {kDynamicClass, kDiagnosticClass}.
struct Classes {
  constexpr Classes() = default;
  constexpr Classes(std::initializer_list<qvs::hart::VariableClass> on) {
    for (auto code : on) codes[count++] = code;
  }
  constexpr std::span<const qvs::hart::VariableClass> On() const { return {codes.data(), count}; }

  std::array<qvs::hart::VariableClass, 3> codes{};
  std::size_t count = 0;
};

struct VariableDef {
  Text name;           // catalog name; for a family the prefix ("x_")
  OptText label = {};  // nullopt: no SetLabel call; a family label may hold {n}
  OptText help = {};   // nullopt: no SetHelp call
  TypeCode type = TypeCode::Float;
  std::int16_t size = 0;  // 0: no SetSize call
  Text display = {};      // own display format; empty: defaults only
  Text edit = {};         // own edit format; empty: defaults only
  DisplayRule display_rule = DisplayRule::Fixed;
  Limit min = {};
  Limit max = {};
  std::int32_t limit = -1;  // SetEnumLimit / SetBitEnumLimit; -1: none
  std::span<const EntryDef> entries = {};
  Text indexed_array = {};  // type 6: the reference array
  OptText unit = {};        // SetConstantUnit
  Classes classes = {};
  HandlingKind handling = HandlingKind::None;
  const Condition* handling_rule = nullptr;
  const Condition* validity = nullptr;  // validity rule; nullptr: validity left untouched
  Text primary_action = {};             // method attached with SetPrimaryActions
  Text secondary_action = {};           // method attached with SetSecondaryActions
  std::uint8_t family_count = 0;        // >0: members name1..nameN (n substituted in label and rules)
};

// ---- name families --------------------------------------------------------------------------

// A plain name, or a generated run prefix+n for n = first..last (n zero-padded to `width`).
struct NameRange {
  Text prefix;
  std::uint8_t first = 0;
  std::uint8_t last = 0;
  std::uint8_t width = 0;
  bool family = false;  // false: `prefix` is a plain name
};
constexpr NameRange Name(Text name) { return {.prefix = name}; }
constexpr NameRange Family(Text prefix, std::uint8_t first, std::uint8_t last, std::uint8_t width = 0) {
  return {.prefix = prefix, .first = first, .last = last, .width = width, .family = true};
}

// ---- commands -------------------------------------------------------------------------------

enum class DataItemForm : std::uint8_t {
  Variable,       // plain reference to `name`
  Constant,       // constant `constant`
  ElementMember,  // array `name`, element by index, member `member`; must be a variable
  Element,        // array `name`, element by index; no kind test
};

using Operation = qvs::hart::CommandOperation;

struct DataItemDef {
  DataItemForm form = DataItemForm::Variable;
  Text name = {};
  Text index_variable = {};  // empty: the element index is `index_constant`
  std::int16_t index_constant = 0;
  Text member = {};
  SourcePos pos = {};
  std::int16_t constant = 0;
  std::int32_t mask = 0;
  bool info = false;
  bool index = false;
};

constexpr DataItemDef Var(Text name, std::int32_t mask = 0) {
  return {.form = DataItemForm::Variable, .name = name, .mask = mask};
}
constexpr DataItemDef Constant(std::int16_t value) { return {.form = DataItemForm::Constant, .constant = value}; }
// A member of element 1 of dynamic_variables (the primary variable).
constexpr DataItemDef Pv(Text member, SourceFile file, std::int16_t line, std::int16_t column) {
  return {.form = DataItemForm::ElementMember,
          .name = "dynamic_variables",
          .index_constant = 1,
          .member = member,
          .pos = {file, line, column}};
}
constexpr DataItemDef ElementMember(Text array, Text index_variable, Text member, std::int16_t line,
                                    std::int16_t column) {
  return {.form = DataItemForm::ElementMember,
          .name = array,
          .index_variable = index_variable,
          .member = member,
          .pos = {SourceFile::Kzt13x20, line, column}};
}
constexpr DataItemDef Element(Text array, Text index_variable, std::int16_t line, std::int16_t column) {
  return {.form = DataItemForm::Element,
          .name = array,
          .index_variable = index_variable,
          .pos = {SourceFile::Kzt13x20, line, column}};
}
constexpr DataItemDef Info(DataItemDef d) {
  d.info = true;
  return d;
}
constexpr DataItemDef InfoIndex(DataItemDef d) {
  d.info = true;
  d.index = true;
  return d;
}

// Response codes, by their row in the response-code table (code 8 has two variants).
enum class Rc : std::uint8_t { C0, C2, C3, C4, C5, C6, C7, C8UpdateFail, C8Nearest, C9, C10, C11, C12, C13, C14, C16 };

struct ResponseCodeDef {
  Rc id;
  std::int32_t code;
  hart::ResponseCodeType type;
  Text description;
};

struct CommandDef {
  Text name;
  std::int16_t number;
  Operation operation;
  std::span<const DataItemDef> request;
  std::span<const DataItemDef> reply;  // after response_code and device_status
  std::span<const Rc> codes;           // ascending
};

// ---- menus ----------------------------------------------------------------------------------

enum class MenuItemForm : std::uint8_t {
  Plain,            // `name` of kind `kind`
  PlainFamily,      // names `family` of kind `kind`
  ArrayPath,        // array `name`, element `index`, member `member`, at `pos`
  ArrayPathFamily,  // array `name`, elements family.first..last, members `member` then `member2`;
                    // line = pos.line + 2i (+1 for member2), column = pos.column + digits(i) - 1
  CollectionPath,   // collection `name`, member `member`; no tests
  IfElse,           // while `rule` holds the items `then_items`, else the items `else_items`
};

struct MenuItemDef {
  MenuItemForm form = MenuItemForm::Plain;
  Text name = {};
  hart::ItemKind kind = hart::kVariableKind;
  NameRange family = {};
  std::int16_t index = 0;
  Text member = {};
  Text member2 = {};
  SourcePos pos = {};
  std::int8_t qualifier = -1;  // code switched on after the reference, -1: none
  const Condition* rule = nullptr;
  std::span<const MenuItemDef> then_items = {};
  std::span<const MenuItemDef> else_items = {};
};

constexpr MenuItemDef V(Text name) { return {.form = MenuItemForm::Plain, .name = name, .kind = hart::kVariableKind}; }
constexpr MenuItemDef M(Text name) { return {.form = MenuItemForm::Plain, .name = name, .kind = hart::kMenuKind}; }
constexpr MenuItemDef Meth(Text name) { return {.form = MenuItemForm::Plain, .name = name, .kind = hart::kMethodKind}; }
constexpr MenuItemDef VFamily(NameRange family) {
  return {.form = MenuItemForm::PlainFamily, .kind = hart::kVariableKind, .family = family};
}

struct MenuDef {
  Text name;
  OptText label;  // nullopt: no SetLabel call
  std::span<const MenuItemDef> items;
};

// ---- collections and arrays -----------------------------------------------------------------

struct MemberDef {
  Text name;
  NameRange variable;  // plain name, or a family whose member n is the collection's number
  Text description = {};
};

struct CollectionDef {
  NameRange name;  // plain, or a family (xy01..xy32)
  OptText label;
  std::span<const MemberDef> members;
};

enum class IndexRule : std::uint8_t {
  Listed,         // element indexes given with the elements
  Matrix,         // 16 x row + column from the name "vhRC" (row 10 written 'a'); dp_vh00 is 255
  ServiceMatrix,  // 256 x level + 112 + column from the name "vh7LC"
};

struct ElementDef {
  std::int16_t index = 0;  // with IndexRule::Listed
  NameRange reference;     // a family here yields one element per member, index = member number
  hart::ItemKind kind = hart::kVariableKind;
  Text description = {};  // may hold {n} for families
};

struct ArrayDef {
  Text name;
  IndexRule rule;
  std::span<const ElementDef> elements;
};

// ---- relations ------------------------------------------------------------------------------

struct RefreshRelationDef {
  Text name;
  std::span<const NameRange> refreshed;  // left, in order
  Text trigger;                          // right
};

struct UnitRelationDef {
  Text name;
  Text unit_variable;
  std::span<const NameRange> members;
};

}  // namespace qvsmrw
