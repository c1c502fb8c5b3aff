// Finding items by what a person types: nearest names for a slip, labels in any language, and
// items whose name or label contains a text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/host.hpp"
#include "hostkit/language.hpp"

namespace hostkit {

// Edits (insert, delete, replace, swap of neighbours) that turn one text into the other, with
// upper and lower case the same.
std::size_t EditDistance(std::string_view a, std::string_view b);

// Of `candidates`, those nearest to `typed`, nearest first (ties in the given order), at most
// `max`, and only those close enough to be a slip: at most a third of the longer text edited.
std::vector<std::string> Nearest(std::string_view typed, const std::vector<std::string>& candidates,
                                 std::size_t max = 3);

// Items of `kind` whose name, or label in any language, is nearest to `typed`; names returned.
std::vector<std::string> SuggestNames(Host& host, Kind kind, std::string_view typed, std::size_t max = 3);

// The item of `kind` whose label in some language is `typed` (case and blanks around it aside),
// when exactly one has it.
std::optional<std::string> NameOfLabel(Host& host, Kind kind, std::string_view typed);

struct FoundItem {
  Kind kind;
  std::string name;
  std::string label;  // in the language asked for; empty when the item has none
};
// Variables, menus and methods whose name or label (any language) contains `text`, case aside; in
// catalog order, kind by kind.
std::vector<FoundItem> FindItems(Host& host, std::string_view text, Language language);

}  // namespace hostkit
