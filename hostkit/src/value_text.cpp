#include "hostkit/value_text.hpp"

#include <cstdio>

#include "qvs/hart/trace.hpp"

namespace hostkit {

using hart::Variant;

std::string Trimmed(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::string WithDisplayFormat(std::string_view format, const Variant& value) {
  if (format.empty() || !value.IsNumeric()) return value.ToDisplayString();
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
      std::snprintf(buffer, sizeof buffer, (printf_format + "ll" + conversion).c_str(),
                    static_cast<long long>(value.ToInteger()));
      return buffer;
    default: return value.ToDisplayString();
  }
}

std::string ValueText(Host& host, const std::string& variable, Language language) {
  host.Variable(variable);  // HostFailure for an unknown name
  host.Rebuild(Kind::Variable, variable);
  hart::Trace::Pause quiet;
  auto v = host.Variable(variable);
  Variant value = v->Value().Deref();
  auto type_spec = v->TypeSpec();
  if (type_spec->TypeCode() == static_cast<std::int32_t>(hart::TypeCode::Enumerated) && value.IsNumeric()) {
    if (auto entry = type_spec->EnumValue(static_cast<std::int32_t>(value.ToInteger())))
      return Trimmed(PickLanguage(entry->Description(), language));
  }
  if (value.IsEmpty()) value = Variant::I4(0);
  return WithDisplayFormat(type_spec->DisplayFormat().value_or(""), value);
}

std::string UnitText(Host& host, const std::string& variable, Language language) {
  hart::Trace::Pause quiet;
  auto v = host.Variable(variable);
  if (auto unit = v->ConstantUnit(); unit && !unit->empty()) return PickLanguage(*unit, language);
  for (const auto& name : host.Names(Kind::Relation)) {
    auto item = host.FindOfKind(Kind::Relation, name);
    if (item->Reference()->Kind() != hart::kUnitRelationKind) continue;
    auto relation = hart::As<hart::IUnitRelation>(host.Compute(Kind::Relation, name, host.NewObject(Kind::Relation, name)));
    auto members = relation->Members();
    for (std::int32_t i = 0; members && i < members->Count(); ++i) {
      if (members->Item(i)->Name() == variable) {
        auto unit_variable = relation->UnitVariable();
        return unit_variable ? ValueText(host, unit_variable->Name(), language) : std::string();
      }
    }
  }
  return {};
}

}  // namespace hostkit
