/*
 * Fills a host variable object from a static VariableDef row. BuildVariable runs validity, help
 * and label, then type, unit, classes, handling and actions, in that order; BuildVariableValidity
 * runs only the validity step. Type building branches on the type code: arithmetic types get
 * formats and limits, enumerated and bit-enumerated types get rows through AddEntries, and index
 * types get values from a resolved array. Distance-unit limits, the volume display format,
 * imported descriptions and OnlyIf rules all read the device's current state through the kernel,
 * so the result reflects the moment it is built.
 */
#include "variables/variable_builder.hpp"

#include "model/resolve.hpp"
#include "model/rules.hpp"
#include "model/text_pattern.hpp"
#include "model/conditions.hpp"
#include "variables/variable_table.hpp"

namespace qvsmrw {

using hart::As;
using hart::New;
using hart::Ref;
using hart::Variant;

namespace {

// The four rows shared by several tables.
constexpr EntryDef kReservedRows[] = {
    Local(250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai"),
    Local(251, "None|fr|Néant|de|Kein|kt|nasi"),
    Local(252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn"),
    Local(253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"),
};

// The starting display and edit format of every arithmetic type, before a row's own formats
// override it.
constexpr std::string_view kDefaultFormat = "%G";

// Includes Unsigned, so unsigned types also get formats and limits, though BuildType only creates
// a fresh type spec for Float and Signed.
bool IsArithmetic(TypeCode t) { return t == TypeCode::Float || t == TypeCode::Signed || t == TypeCode::Unsigned; }

Variant LimitValue(const Limit& limit, const hart::Kernel& kernel) {
  switch (limit.kind) {
    case LimitKind::Integer: return IntegerConstant(limit.integer);
    case LimitKind::Real: return Variant::R8(limit.real);
    // The real limit is taken only when the unit reads as feet; meters or any other unit gives the
    // integer limit. The `negative` flag then negates whichever was chosen.
    case LimitKind::ByDistanceUnit: {
      // One read per limit; feet only when the unit is not meters and is feet.
      Variant unit = ReadValue(kernel, kDistanceUnit);
      Variant not_meter = hart::NotEqual(unit, IntegerConstant(kDistanceUnitMeter));
      Variant feet = hart::Equal(unit, IntegerConstant(kDistanceUnitFeet));
      Variant chosen = hart::And(not_meter, feet).IsTrue() ? Variant::R8(limit.real) : IntegerConstant(limit.integer);
      return limit.negative ? hart::Negate(chosen) : chosen;
    }
    case LimitKind::None: break;
  }
  // Reached only for LimitKind::None, giving an empty Variant; BuildType never asks for a None
  // limit.
  return {};
}

// Selector 0 to 3 picks the matching entry, so 1 gives "6.1f"; any other value falls back to
// "6.2f".
std::string_view VolumeDisplayFormat(const hart::Kernel& kernel) {
  static constexpr std::string_view kFormats[] = {"6.0f", "6.1f", "6.2f", "6.3f"};
  Variant selector = ReadValue(kernel, kVolumeFormat);
  for (std::int16_t i = 0; i < 4; ++i)
    if (hart::Equal(selector, Variant::I2(i)).IsTrue()) return kFormats[i];
  return "6.2f";
}

void AddLocal(const Ref<hart::ITypeSpec>& type_spec, std::int32_t value, std::string_view description,
              std::string_view help) {
  auto entry = New<hart::IEnumValue>();
  entry->SetValue(value);
  entry->SetDescription(description);
  entry->SetHelp(help);
  type_spec->AddEnumValue(value, entry);
}

// The description a table variable holds for `value` at this moment.
std::string TableDescription(const hart::Kernel& kernel, std::string_view table, std::int32_t value) {
  // Resolves the table from the kernel on each call, so the text follows the table's type spec as
  // it stands when this variable is built.
  auto variable = kernel->ResolveVariable(PlainReference(table, hart::kVariableKind))->AsItem()->AsVariable();
  return variable->TypeSpec()->EnumValue(value)->Description();
}

void AddImported(const Ref<hart::ITypeSpec>& type_spec, const hart::Kernel& kernel, std::string_view table,
                 std::int32_t value) {
  auto entry = New<hart::IEnumValue>();
  entry->SetValue(value);
  entry->SetDescription(TableDescription(kernel, table, value));
  entry->SetHelp("");
  type_spec->AddEnumValue(value, entry);
}

// Values of a table variable's rows, in their order.
template <class F>
void ForEachTableValue(std::span<const EntryDef> entries, F&& f) {
  for (const auto& e : entries) {
    switch (e.kind) {
      case EntryKind::Local: f(e.value); break;
      case EntryKind::Reserved:
        // Expands to the shared rows 250 to 253, in that order.
        for (const auto& r : kReservedRows) f(r.value);
        break;
      case EntryKind::Numbered:
        // Inclusive range: value 1 with last 3 gives 1, 2, 3; last below value gives nothing.
        for (std::int32_t v = e.value; v <= e.last; ++v) f(v);
        break;
      // A table variable holds only rows of its own.
      case EntryKind::Import:
      case EntryKind::ImportAll:
      case EntryKind::Bit:
      case EntryKind::SpareBit:
      case EntryKind::ImportBit:
      case EntryKind::OnlyIf: break;
    }
  }
}

// Used for spare bits and imported bits, which carry no output class or status bits.
void AddBitWithoutStatus(const Ref<hart::ITypeSpec>& type_spec, std::int32_t mask, std::string_view description) {
  auto entry = New<hart::IBitEnumValue>();
  entry->SetMask(mask);
  entry->SetDescription(description);
  entry->SetHelp("");
  entry->SetActionMethod(nullptr);
  entry->SetClassFlags(nullptr);
  entry->SetStatusClasses(nullptr);
  type_spec->AddBitEnumValue(mask, entry);
}

void AddBitWithStatus(const Ref<hart::ITypeSpec>& type_spec, const EntryDef& e) {
  auto entry = New<hart::IBitEnumValue>();
  entry->SetMask(e.mask);
  entry->SetDescription(e.description);
  entry->SetHelp("");
  entry->SetActionMethod(nullptr);
  entry->SetClassFlags(nullptr);
  auto status = New<hart::IStatusClasses>();
  entry->SetStatusClasses(status);
  status->SetOutputClasses(New<hart::IOutputClassList>());
  // A negative output kind means no output class; the output list is still created, empty.
  if (e.output.kind >= 0) {
    auto output = New<hart::IOutputClass>();
    output->SetKind(e.output.kind);
    output->SetFlag(hart::kFixedOutput, e.output.fixed);
    output->SetFlag(hart::kBadOutput, e.output.bad);
    entry->StatusClasses()->OutputClasses()->Add(output);
  }
  for (hart::StatusClass code : e.status)
    if (code != kNoStatus) entry->StatusClasses()->SetStatus(code, true);
  type_spec->AddBitEnumValue(e.mask, entry);
}

void AddEntries(const Ref<hart::ITypeSpec>& type_spec, std::span<const EntryDef> entries, const hart::Kernel& kernel) {
  for (const EntryDef& e : entries) {
    switch (e.kind) {
      case EntryKind::Local: AddLocal(type_spec, e.value, e.description, e.help); break;
      case EntryKind::Reserved:
        for (const auto& r : kReservedRows) AddLocal(type_spec, r.value, r.description, r.help);
        break;
      case EntryKind::Numbered:
        // Each member's description is the pattern expanded with its number; help stays empty.
        for (std::int32_t v = e.value; v <= e.last; ++v) AddLocal(type_spec, v, ExpandPattern(e.pattern, v), "");
        break;
      case EntryKind::Import: AddImported(type_spec, kernel, e.table, e.value); break;
      case EntryKind::ImportAll:
        // The values come from the table's static row definition, but each description comes from
        // the kernel's current table.
        ForEachTableValue(FindVariable(e.table)->entries, [&](std::int32_t v) { AddImported(type_spec, kernel, e.table, v); });
        break;
      case EntryKind::Bit: AddBitWithStatus(type_spec, e); break;
      case EntryKind::SpareBit: AddBitWithoutStatus(type_spec, e.mask, ""); break;
      // The bit mask doubles as the value looked up in the table for the description.
      case EntryKind::ImportBit: AddBitWithoutStatus(type_spec, e.mask, TableDescription(kernel, e.table, e.mask)); break;
      case EntryKind::OnlyIf:
        // Nested entries, of any kind, are added only if the rule holds at build time; the rule is
        // evaluated again on each build.
        if (Holds(*e.rule, kernel)) AddEntries(type_spec, e.only_if, kernel);
        break;
    }
  }
}

void BuildIndexType(const Ref<hart::ITypeSpec>& type_spec, std::string_view array, const hart::Kernel& kernel) {
  type_spec->SetIndexedArray(kernel->ResolveArray(PlainReference(array, hart::kArrayKind))->AsItem()->AsArray());
  type_spec->SetIndexValues(New<hart::IIndexValueList>());
  auto elements = type_spec->IndexedArray()->Elements();
  // Index values are the resolved array's element indices, in element order, stored as I2.
  for (std::int32_t i = 0, count = elements->Count(); i < count; ++i)
    type_spec->IndexValues()->Add(Variant::I2(elements->Item(i)->Index()));
}

void BuildType(const Ref<hart::IVariable>& variable, const VariableDef& def, const hart::Kernel& kernel) {
  Ref<hart::ITypeSpec> type_spec;
  // Float and Signed get a new type spec installed on the variable before it is filled; other
  // types change the spec the variable already has.
  if (def.type == TypeCode::Float || def.type == TypeCode::Signed) {
    type_spec = New<hart::ITypeSpec>();
    variable->SetTypeSpec(type_spec);
  } else {
    type_spec = variable->TypeSpec();
  }
  type_spec->SetTypeCode(static_cast<std::int32_t>(def.type));
  if (def.size) type_spec->SetSize(def.size);
  if (IsArithmetic(def.type)) {
    type_spec->SetScalingFactor(IntegerConstant(1));
    type_spec->SetDisplayFormat(kDefaultFormat);
    type_spec->SetEditFormat(kDefaultFormat);
    type_spec->SetArithmeticFlags(0);
    // The volume-format rule takes precedence over a display format given in the row.
    if (def.display_rule == DisplayRule::ByVolumeFormat) {
      type_spec->SetDisplayFormat(VolumeDisplayFormat(kernel));
    } else if (!def.display.empty()) {
      type_spec->SetDisplayFormat(def.display);
    }
    if (!def.edit.empty()) type_spec->SetEditFormat(def.edit);
    // Limits are set at position 0 and only when the row gives one.
    if (def.min.kind != LimitKind::None) type_spec->SetMinValue(0, LimitValue(def.min, kernel));
    if (def.max.kind != LimitKind::None) type_spec->SetMaxValue(0, LimitValue(def.max, kernel));
  }
  if (def.type == TypeCode::Enumerated) {
    // A negative limit leaves the spec's enum limit as it is.
    if (def.limit >= 0) type_spec->SetEnumLimit(def.limit);
    AddEntries(type_spec, def.entries, kernel);
  } else if (def.type == TypeCode::BitEnumerated) {
    if (def.limit >= 0) type_spec->SetBitEnumLimit(def.limit);
    AddEntries(type_spec, def.entries, kernel);
  } else if (def.type == TypeCode::Index) {
    BuildIndexType(type_spec, def.indexed_array, kernel);
  }
}

void BuildClasses(const Ref<hart::IVariable>& variable, const Classes& classes) {
  auto flags = variable->ClassFlags();
  // Clears every class first so that only the row's classes remain set on the object.
  for (std::int32_t c = 0; c < hart::kVariableClassCount; ++c) flags->SetClass(c, false);
  for (hart::VariableClass c : classes.On()) flags->SetClass(c, true);
}

void BuildHandling(const Ref<hart::IVariable>& variable, const VariableDef& def, const hart::Kernel& kernel) {
  if (def.handling == HandlingKind::None) return;
  // Both flags are cleared before setting. Read is on for every kind but Write; ReadWriteIf with a
  // false rule gives read only.
  variable->SetHandling(hart::kWriteHandling, false);
  variable->SetHandling(hart::kReadHandling, false);
  bool read = def.handling != HandlingKind::Write;
  bool write = def.handling == HandlingKind::Write || def.handling == HandlingKind::ReadWrite ||
               (def.handling == HandlingKind::ReadWriteIf && Holds(*def.handling_rule, kernel));
  if (read) variable->SetHandling(hart::kReadHandling, true);
  if (write) variable->SetHandling(hart::kWriteHandling, true);
}

Ref<hart::IItemReferenceList> ActionList(std::string_view method) {
  auto list = New<hart::IItemReferenceList>();
  list->Add(PlainReference(method, hart::kMethodKind));
  return list;
}

void RunValidity(const Ref<hart::IVariable>& variable, const VariableDef& def, int n, const hart::Kernel& kernel) {
  // Validity is set true before the rule is evaluated, then replaced by the rule's result for
  // member n.
  variable->SetValidity(true);
  variable->SetValidity(Holds(*def.validity, kernel, n));
}

}  // namespace

hart::Object BuildVariable(const VariableDef& def, int n, const hart::Kernel& kernel, const hart::Object& obj) {
  auto variable = As<hart::IVariable>(obj);
  // Validity comes first, before any other attribute is set.
  if (def.validity) RunValidity(variable, def, n, kernel);
  if (def.help) variable->SetHelp(*def.help);
  if (def.label) {
    if (def.family_count) {
      // Family rows expand the label with the member number, so member 5 gets the pattern filled
      // with 5.
      variable->SetLabel(ExpandPattern(*def.label, n));
    } else {
      variable->SetLabel(*def.label);  // as it is, without a copy of its own
    }
  }
  BuildType(variable, def, kernel);
  if (def.unit) variable->SetConstantUnit(*def.unit);
  BuildClasses(variable, def.classes);
  BuildHandling(variable, def, kernel);
  if (!def.primary_action.empty()) variable->SetPrimaryActions(ActionList(def.primary_action), 1, 0);
  if (!def.secondary_action.empty()) variable->SetSecondaryActions(ActionList(def.secondary_action), 1, 0);
  // Returns the same object it was given, now filled in.
  return obj;
}

hart::Object BuildVariableValidity(const VariableDef& def, int n, const hart::Kernel& kernel, const hart::Object& obj) {
  if (def.validity) RunValidity(As<hart::IVariable>(obj), def, n, kernel);
  return obj;
}

}  // namespace qvsmrw
