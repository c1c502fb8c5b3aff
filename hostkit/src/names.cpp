/*
 * Matches typed text against item names and their multilingual labels. Every comparison is made in
 * lower case, and each label is split into one trimmed piece per supported language. EditDistance
 * scores near misses for Nearest and SuggestNames, which keep candidates within a third of the
 * longer length and order them by distance, with ties keeping input order. NameOfLabel needs an
 * exact label piece that only one item bears, and FindItems does a substring search.
 */
#include "hostkit/names.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "hostkit/value_text.hpp"

namespace hostkit {

namespace {

constexpr Language kLanguages[] = {Language::English, Language::German, Language::French, Language::Italian,
                                   Language::Japanese};

std::string Lower(std::string_view text) {
  std::string out(text);
  // Characters pass through unsigned char so that bytes above 127 never reach tolower as negative
  // values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The item's label, or nothing for an item without one.
std::optional<std::string> LabelOf(Host& host, Kind kind, const std::string& name) {
  hart::Object obj = host.Build(kind, name);
  // Only variables, menus and methods carry labels here, and every other kind falls through to no
  // label.
  switch (kind) {
    case Kind::Variable: return hart::As<hart::IVariable>(obj)->Label();
    case Kind::Menu: return hart::As<hart::IMenu>(obj)->Label();
    case Kind::Method: return hart::As<hart::IMethod>(obj)->Label();
    case Kind::Command:
    case Kind::EditDisplay:
    case Kind::Relation:
    case Kind::Array:
    case Kind::Collection: break;
  }
  return std::nullopt;
}

// Each language's piece of a label, trimmed and in lower case, without repeats.
std::vector<std::string> Pieces(const std::string& label) {
  std::vector<std::string> pieces;
  for (auto language : kLanguages) {
    // Empty pieces are skipped and a piece equal to an earlier language's is kept once, so there
    // are at most five entries.
    std::string piece = Lower(Trimmed(PickLanguage(label, language)));
    if (!piece.empty() && std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::string x = Lower(a), y = Lower(b);
  // Optimal string alignment: three rows are enough for the swap of neighbours.
  std::vector<std::size_t> before(y.size() + 1), previous(y.size() + 1), current(y.size() + 1);
  // Row zero is the distance from the empty prefix of x (0, 1, 2, and so on), and it is the answer
  // when x is empty.
  std::iota(previous.begin(), previous.end(), 0);
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // Swapping two adjacent characters costs one, read from two rows back: "ab" against "ba"
      // gives 1 rather than 2.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // After the swaps, previous holds the row just finished and current holds stale values that
    // the next row overwrites completely.
    before.swap(previous);
    previous.swap(current);
  }
  return previous[y.size()];
}

std::vector<std::string> Nearest(std::string_view typed, const std::vector<std::string>& candidates, std::size_t max) {
  std::vector<std::pair<std::size_t, std::size_t>> scored;  // distance, position
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::size_t d = EditDistance(typed, candidates[i]);
    std::size_t longer = std::max(typed.size(), candidates[i].size());
    // d > 0 drops exact matches, ignoring case, and d * 3 <= longer allows edits up to a third of
    // the longer length: "presure" against "pressure" (1 edit, 8 long) passes.
    if (d > 0 && d * 3 <= longer) scored.emplace_back(d, i);
  }
  std::stable_sort(scored.begin(), scored.end(), [](auto& l, auto& r) { return l.first < r.first; });
  std::vector<std::string> out;
  for (const auto& s : scored) {
    // A max of zero yields nothing, and a candidate listed twice is returned once.
    if (out.size() == max) break;
    if (std::find(out.begin(), out.end(), candidates[s.second]) == out.end()) out.push_back(candidates[s.second]);
  }
  return out;
}

std::vector<std::string> SuggestNames(Host& host, Kind kind, std::string_view typed, std::size_t max) {
  // Names and label pieces alike, each standing for its item's name.
  std::string wanted = Lower(Trimmed(typed));
  std::vector<std::pair<std::size_t, std::string>> scored;
  auto names = host.Names(kind);
  for (const auto& name : names) {
    std::size_t best = EditDistance(wanted, name);
    std::size_t longer = std::max(wanted.size(), name.size());
    if (auto label = LabelOf(host, kind, name)) {
      for (const auto& piece : Pieces(*label)) {
        std::size_t d = EditDistance(wanted, piece);
        // Compares d over the piece's length with best over longer by cross-multiplying, so a
        // piece wins only with a smaller relative distance, and no division is needed when a
        // length is zero.
        if (d * longer < best * std::max(wanted.size(), piece.size())) {
          best = d;
          longer = std::max(wanted.size(), piece.size());
        }
      }
    }
    // An exact label piece gives best 0, which always passes, and the sort then orders by raw
    // distance, not by ratio.
    if (best * 3 <= longer) scored.emplace_back(best, name);
  }
  std::stable_sort(scored.begin(), scored.end(), [](auto& l, auto& r) { return l.first < r.first; });
  std::vector<std::string> out;
  for (const auto& s : scored) {
    if (out.size() == max) break;
    // Compares with typed as given, untrimmed and with its case kept, to leave out the name the
    // user already wrote.
    if (s.second != typed) out.push_back(s.second);
  }
  return out;
}

std::optional<std::string> NameOfLabel(Host& host, Kind kind, std::string_view typed) {
  std::string wanted = Lower(Trimmed(typed));
  if (wanted.empty()) return std::nullopt;
  std::optional<std::string> found;
  for (const auto& name : host.Names(kind)) {
    auto label = LabelOf(host, kind, name);
    if (!label) continue;
    auto pieces = Pieces(*label);
    // A match must equal a whole piece after both sides are trimmed and lowered.
    if (std::find(pieces.begin(), pieces.end(), wanted) == pieces.end()) continue;
    if (found) return std::nullopt;  // two items bear it: the name must say which
    found = name;
  }
  return found;
}

std::vector<FoundItem> FindItems(Host& host, std::string_view text, Language language) {
  std::string wanted = Lower(Trimmed(text));
  std::vector<FoundItem> found;
  for (Kind kind : {Kind::Variable, Kind::Menu, Kind::Method}) {
    for (const auto& name : host.Names(kind)) {
      auto label = LabelOf(host, kind, name);
      // An empty search text matches every item, because finding an empty string succeeds at
      // position 0.
      bool hit = Lower(name).find(wanted) != std::string::npos;
      for (std::size_t i = 0; !hit && label && i < std::size(kLanguages); ++i)
        hit = Lower(PickLanguage(*label, kLanguages[i])).find(wanted) != std::string::npos;
      // Matching tries every language, but the returned label is only the requested language's
      // piece, and it is empty when the item has no label.
      if (hit) found.push_back({kind, name, label ? Trimmed(PickLanguage(*label, language)) : std::string()});
    }
  }
  return found;
}

}  // namespace hostkit
