// Every variable of the catalog bound to its row: exact rows first, then generated families.
#pragma once

#include <array>
#include <span>

#include "shell/catalog.hpp"
#include "variables/frame.hpp"
#include "variables/measurement.hpp"
#include "variables/service.hpp"
#include "variables/standard_tables.hpp"
#include "variables/universal.hpp"

namespace qvsmrw {

inline constexpr std::span<const VariableDef> kVariableGroups[] = {
    kStandardTableVariables, kUniversalVariables, kMeasurementVariables, kServiceVariables, kFrameVariables};

struct VariableBinding {
  const VariableDef* def = nullptr;
  int n = 0;  // member number within a family, 0 for a plain variable
};

constexpr int FamilyMember(const VariableDef& def, std::string_view name) {
  if (def.family_count == 0 || !name.starts_with(def.name) || name.size() == def.name.size()) return 0;
  int n = 0;
  for (char c : name.substr(def.name.size())) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  if (name[def.name.size()] == '0') return 0;
  return n >= 1 && n <= def.family_count ? n : 0;
}

// An exact row wins over a family row; a row that overrides a family member (y_5) keeps the
// member's number for its rules.
constexpr VariableBinding Bind(std::string_view name) {
  const VariableDef* family = nullptr;
  int n = 0;
  for (auto group : kVariableGroups)
    for (const auto& def : group)
      if (int member = FamilyMember(def, name); member && !family) family = &def, n = member;
  for (auto group : kVariableGroups)
    for (const auto& def : group)
      if (def.family_count == 0 && def.name == name) return {&def, n};
  return {family, n};
}
static_assert(Bind("y_5").n == 5 && Bind("y_5").def->family_count == 0);
static_assert(Bind("x_32").n == 32 && Bind("tag").n == 0);

constexpr auto BindAll() {
  std::array<VariableBinding, catalog::Variables::kCount> bindings{};
  for (std::size_t i = 0; i < bindings.size(); ++i) bindings[i] = Bind(catalog::Variables::kNames[i]);
  return bindings;
}

// Catalog position -> row.
inline constexpr auto kVariableBindings = BindAll();

constexpr bool EveryVariableBound() {
  for (const auto& b : kVariableBindings)
    if (b.def == nullptr) return false;
  return true;
}
static_assert(EveryVariableBound(), "every catalog variable needs a row");

constexpr std::size_t RowCount() {
  std::size_t n = 0;
  for (auto group : kVariableGroups)
    for (const auto& def : group) n += def.family_count ? def.family_count : 1;
  return n;
}
// y_5 is its own row and overrides one member of the y_ family.
static_assert(RowCount() == catalog::Variables::kCount + 1, "no row without a catalog variable");

// The row of a variable by name (for imports), or nullptr.
constexpr const VariableDef* FindVariable(std::string_view name) {
  int i = catalog::Variables::kIndex.Find(name);
  return i < 0 ? nullptr : kVariableBindings[static_cast<std::size_t>(i)].def;
}

}  // namespace qvsmrw
