/*
 * Turns variable values into display text. Trimmed, DisplayWidth and PadRight are string helpers,
 * and WithDisplayFormat applies a printf-like display format to numeric values. ValueText and
 * DisplayValue both rebuild the variable through the host before reading it and show enumerated
 * values by their entry description. DisplayValue also handles bit enumerations, missing values,
 * validity and units. A unit comes from the variable's constant unit or, failing that, from the
 * current value of the unit variable of the first unit relation that lists it.
 */
#include "hostkit/value_text.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace hostkit {

using hart::Ref;
using hart::Variant;

// Strips spaces, tabs, CR and LF from both ends; empty or all-whitespace input gives an empty
// string.
std::string Trimmed(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::size_t DisplayWidth(std::string_view text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per code
  // point, so "é" counts as 1 though it takes 2 bytes.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string PadRight(const std::string& text, std::size_t width) {
  std::size_t w = DisplayWidth(text);
  // Text already at or beyond the width is returned unchanged, never cut.
  return w >= width ? text : text + std::string(width - w, ' ');
}

std::string WithDisplayFormat(std::string_view format, const Variant& value) {
  if (format.empty() || !value.IsNumeric()) return value.ToDisplayString();
  // The format must be digits and points followed by exactly one conversion letter, e.g. "8.3f"
  // becomes "%8.3f". Formats such as "3.1" or "%d" fall back to the plain display string.
  std::size_t i = format.find_first_not_of("0123456789.");
  if (i != format.size() - 1) return value.ToDisplayString();
  char conversion = format.back();
  std::string printf_format = "%" + std::string(format.substr(0, i));
  char buffer[64];
  switch (conversion) {
    case 'f': case 'e': case 'E': case 'g': case 'G':
      std::snprintf(buffer, sizeof buffer, (printf_format + conversion).c_str(), value.ToDouble());
      return buffer;
    case 'd': case 'u': case 'x': case 'X': case 'o':
      // Integer conversions get the ll length modifier to match the long long argument, e.g. "04X"
      // with 255 gives "00FF".
      std::snprintf(buffer, sizeof buffer, (printf_format + "ll" + conversion).c_str(),
                    static_cast<long long>(value.ToInteger()));
      return buffer;
    default: return value.ToDisplayString();
  }
}

std::string ValueText(Host& host, const std::string& variable, Language language) {
  // The first lookup only makes an unknown name throw before the rebuild; the second fetches the
  // rebuilt variable.
  host.Variable(variable);  // HostFailure for an unknown name
  host.Rebuild(Kind::Variable, variable);
  auto v = host.Variable(variable);
  Variant value = v->Value().Deref();
  auto type_spec = v->TypeSpec();
  // A numeric enumerated value with no matching entry falls through to the formatted number.
  if (type_spec->TypeCode() == static_cast<std::int32_t>(hart::TypeCode::Enumerated) && value.IsNumeric()) {
    if (auto entry = type_spec->EnumValue(static_cast<std::int32_t>(value.ToInteger())))
      return Trimmed(PickLanguage(entry->Description(), language));
  }
  // An empty value is shown as 0.
  if (value.IsEmpty()) value = Variant::I4(0);
  return WithDisplayFormat(type_spec->DisplayFormat().value_or(""), value);
}

namespace {

// The unit variable of the unit relation that governs `variable`; empty for none.
std::string UnitVariableOf(Host& host, const std::string& variable) {
  for (const auto& name : host.Names(Kind::Relation)) {
    auto item = host.FindOfKind(Kind::Relation, name);
    if (item->Reference()->Kind() != hart::kUnitRelationKind) continue;
    auto relation = host.Build<hart::IUnitRelation>(Kind::Relation, name);
    auto members = relation->Members();
    // The first unit relation listing the variable decides. If it has no unit variable, the result
    // is empty even when a later relation has one.
    for (std::int32_t i = 0; members && i < members->Count(); ++i) {
      if (members->Item(i)->Name() != variable) continue;
      auto unit_variable = relation->UnitVariable();
      return unit_variable ? unit_variable->Name() : std::string();
    }
  }
  return {};
}

}  // namespace

std::string UnitText(Host& host, const std::string& variable, Language language) {
  auto v = host.Variable(variable);
  // A non-empty constant unit wins. Otherwise the result is the unit variable's current value
  // text, or empty when no relation applies.
  if (auto unit = v->ConstantUnit(); unit && !unit->empty()) return PickLanguage(*unit, language);
  std::string unit_variable = UnitVariableOf(host, variable);
  return unit_variable.empty() ? std::string() : ValueText(host, unit_variable, language);
}

namespace {

// The constant unit, or the entry the unit variable holds now.
std::string UnitOf(Host& host, const Ref<hart::IVariable>& v, const std::string& variable, TextPicker& texts) {
  if (auto unit = v->ConstantUnit(); unit && !unit->empty()) return Trimmed(texts(*unit));
  std::string unit_variable = UnitVariableOf(host, variable);
  // Recurses into DisplayValue for the unit variable and uses only its text, not its code or unit.
  return unit_variable.empty() ? std::string() : DisplayValue(host, unit_variable, texts).text;
}

}  // namespace

// For example, text "Low" with code "1" gives "Low (1)", and text "2.50" with unit "bar" gives
// "2.50 bar".
std::string ValueDisplay::Shown() const {
  std::string out = text;
  if (!code.empty()) out += " (" + code + ")";
  if (!unit.empty()) out += " " + unit;
  return out;
}

ValueDisplay DisplayValue(Host& host, const std::string& variable, TextPicker& texts) {
  host.Variable(variable);  // HostFailure for an unknown name
  host.Rebuild(Kind::Variable, variable);
  auto v = host.Variable(variable);
  ValueDisplay d;
  d.value = v->Value().Deref();
  d.held = v->HoldsValue();
  // Validity is computed even when the variable holds no value.
  hart::Object obj(v.shared());
  d.valid = host.DataModel()->ComputeVarValidity(host.AsKernel(), host.AsComponentModel(), variable, obj);
  // Without a held value, the read value is cleared so callers never see a stale one.
  if (!d.held) {
    d.value = Variant();
    d.text = "(no value)";
    return d;
  }
  auto type_spec = v->TypeSpec();
  auto type = type_spec->TypeCode();
  // String, enumerated and bit-enumerated values return early and never get a unit.
  if (d.value.type() == Variant::Type::String) {
    d.text = "\"" + d.value.ToDisplayString() + "\"";
    return d;
  }
  if (type == static_cast<std::int32_t>(hart::TypeCode::Enumerated) && d.value.IsNumeric()) {
    d.code = d.value.ToDisplayString();
    if (auto entry = type_spec->EnumValue(static_cast<std::int32_t>(d.value.ToInteger()))) {
      d.text = Trimmed(texts(entry->Description()));
    } else {
      d.text = "no entry";
    }
    return d;
  }
  if (type == static_cast<std::int32_t>(hart::TypeCode::BitEnumerated) && d.value.IsNumeric()) {
    auto bits = d.value.ToInteger();
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02llX", static_cast<unsigned long long>(bits));
    d.code = hex;
    std::vector<std::string> set;
    for (const auto& entry : type_spec->BitEnumValues()) {
      if (!(bits & entry->Mask())) continue;
      std::string text = Trimmed(texts(entry->Description()));
      set.push_back(text.empty() ? "bit " + std::to_string(entry->Mask()) : text);
    }
    for (const auto& t : set) d.text += (d.text.empty() ? "" : ", ") + t;
    if (d.text.empty()) d.text = "none set";
    return d;
  }
  d.text = Trimmed(WithDisplayFormat(type_spec->DisplayFormat().value_or(""), d.value));
  d.unit = UnitOf(host, v, variable, texts);
  return d;
}

ValueDisplay DisplayValue(Host& host, const std::string& variable, Language language) {
  // Builds a picker for the language and delegates to the picker overload.
  TextPicker texts(language);
  return DisplayValue(host, variable, texts);
}

}  // namespace hostkit
