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

// Binds every catalog position to its row: family rows fill their members first, then exact
// rows take their names; a row that overrides a family member (y_5) keeps the member's number
// for its rules.
constexpr auto BindAll() {
  std::array<VariableBinding, catalog::Variables::kCount> bindings{};
  for (auto group : kVariableGroups) {
    for (const auto& def : group) {
      for (int n = 1; n <= def.family_count; ++n) {
        std::array<char, 64> name{};
        std::size_t length = WriteMember(name.data(), Family(def.name, 1, def.family_count), static_cast<unsigned>(n));
        int position = catalog::Variables::kIndex.Find(std::string_view(name.data(), length));
        if (position >= 0) bindings[static_cast<std::size_t>(position)] = {&def, n};
      }
    }
  }
  for (auto group : kVariableGroups) {
    for (const auto& def : group) {
      if (def.family_count) continue;
      int position = catalog::Variables::kIndex.Find(def.name);
      if (position < 0) continue;
      auto& b = bindings[static_cast<std::size_t>(position)];
      b = {&def, b.def ? b.n : 0};
    }
  }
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

constexpr const VariableBinding& Bound(std::string_view name) {
  return kVariableBindings[static_cast<std::size_t>(catalog::Variables::kIndex.Find(name))];
}
static_assert(Bound("y_5").n == 5 && Bound("y_5").def->family_count == 0);
static_assert(Bound("x_32").n == 32 && Bound("x_32").def->family_count == 32 && Bound("tag").n == 0);

// The row of a variable by name (for imports), or nullptr.
constexpr const VariableDef* FindVariable(std::string_view name) {
  int i = catalog::Variables::kIndex.Find(name);
  return i < 0 ? nullptr : kVariableBindings[static_cast<std::size_t>(i)].def;
}

}  // namespace qvsmrw
