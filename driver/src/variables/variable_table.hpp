// Every variable: the tables in catalog order, the names they give (a family row names its
// members), and each name bound to its row.
#pragma once

#include <array>
#include <span>

#include "model/names.hpp"
#include "variables/frame.hpp"
#include "variables/parameters.hpp"
#include "variables/standard_tables.hpp"
#include "variables/universal.hpp"

namespace qvsmrw {

inline constexpr std::span<const VariableDef> kVariableGroups[] = {kStandardTableVariables, kUniversalVariables,
                                                                   kParameterVariables, kFrameVariables};

namespace variable_names {

constexpr NameRange RangeOf(const VariableDef& row) {
  return row.family_count ? Family(row.name, 1, row.family_count) : Name(row.name);
}

// True when `name` is member n of a family row (y_5 of y_): such a row overrides that member and
// adds no name of its own.
constexpr bool OverridesFamilyMember(Text name) {
  for (auto group : kVariableGroups) {
    for (const VariableDef& family : group) {
      if (!family.family_count || !name.starts_with(family.name) || name.size() == family.name.size()) continue;
      Text digits = name.substr(family.name.size());
      if (digits.front() == '0') continue;
      unsigned n = 0;
      bool number = true;
      for (char c : digits) {
        if (c < '0' || c > '9') number = false;
        n = n * 10 + static_cast<unsigned>(c - '0');
      }
      if (number && n >= 1 && n <= family.family_count) return true;
    }
  }
  return false;
}

constexpr std::size_t RangeCount() {
  std::size_t n = 0;
  for (auto group : kVariableGroups)
    for (const VariableDef& row : group) n += !OverridesFamilyMember(row.name);
  return n;
}

constexpr std::array<NameRange, RangeCount()> Ranges() {
  std::array<NameRange, RangeCount()> ranges{};
  std::size_t at = 0;
  for (auto group : kVariableGroups)
    for (const VariableDef& row : group)
      if (!OverridesFamilyMember(row.name)) ranges[at++] = RangeOf(row);
  return ranges;
}

inline constexpr auto kRanges = Ranges();

}  // namespace variable_names

// The variable names in catalog order, with their lookup table.
using VariableNames = ExpandedNames<variable_names::kRanges>;

struct VariableBinding {
  const VariableDef* def = nullptr;
  int n = 0;  // member number within a family, 0 for a plain variable
};

// Binds every name to its row: family rows fill their members first, then exact rows take their
// names; a row that overrides a family member (y_5) keeps the member's number for its rules.
constexpr auto BindAll() {
  std::array<VariableBinding, VariableNames::kCount> bindings{};
  for (auto group : kVariableGroups) {
    for (const auto& def : group) {
      for (int n = 1; n <= def.family_count; ++n) {
        std::array<char, 64> name{};
        std::size_t length = WriteMember(name.data(), Family(def.name, 1, def.family_count), static_cast<unsigned>(n));
        int position = VariableNames::kIndex.Find(std::string_view(name.data(), length));
        bindings[static_cast<std::size_t>(position)] = {&def, n};
      }
    }
  }
  for (auto group : kVariableGroups) {
    for (const auto& def : group) {
      if (def.family_count) continue;
      auto& b = bindings[static_cast<std::size_t>(VariableNames::kIndex.Find(def.name))];
      b = {&def, b.def ? b.n : 0};
    }
  }
  return bindings;
}

// Name position -> row.
inline constexpr auto kVariableBindings = BindAll();

constexpr const VariableBinding& Bound(std::string_view name) {
  return kVariableBindings[static_cast<std::size_t>(VariableNames::kIndex.Find(name))];
}
static_assert(Bound("y_5").n == 5 && Bound("y_5").def->family_count == 0);
static_assert(Bound("x_32").n == 32 && Bound("x_32").def->family_count == 32 && Bound("tag").n == 0);

// The row of a variable by name (for imports), or nullptr.
constexpr const VariableDef* FindVariable(std::string_view name) {
  int i = VariableNames::kIndex.Find(name);
  return i < 0 ? nullptr : kVariableBindings[static_cast<std::size_t>(i)].def;
}

}  // namespace qvsmrw
