#include "hostkit/language.hpp"

#include <array>

namespace hostkit {

namespace {

struct Tag {
  std::string_view text;
  Language language;
};

// All tags are four characters long.
constexpr std::array<Tag, 6> kTags = {{
    {"|en|", Language::English},
    {"|de|", Language::German},
    {"|fr|", Language::French},
    {"|it|", Language::Italian},
    {"|kt|", Language::Japanese},
    {"|049", Language::German},
}};
constexpr std::size_t kTagSize = 4;

struct Code {
  std::string_view code;
  Language language;
};
constexpr std::array<Code, 5> kCodes = {{
    {"en", Language::English},
    {"de", Language::German},
    {"fr", Language::French},
    {"it", Language::Italian},
    {"ja", Language::Japanese},
}};

std::optional<Language> TagAt(std::string_view text, std::size_t at) {
  for (const auto& tag : kTags)
    if (text.substr(at, kTagSize) == tag.text) return tag.language;
  return std::nullopt;
}

struct Pieces {
  std::string_view lead;  // before the first tag: English
  std::array<std::optional<std::string_view>, 5> tagged;  // by Language, the first of each
};

Pieces Split(std::string_view text) {
  Pieces pieces;
  std::optional<Language> current;
  std::size_t start = 0;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find('|', from);
    std::optional<Language> next;
    if (at != std::string_view::npos) {
      next = TagAt(text, at);
      if (!next) {
        from = at + 1;
        continue;
      }
    }
    std::string_view piece = text.substr(start, at == std::string_view::npos ? at : at - start);
    if (!current) {
      pieces.lead = piece;
    } else if (auto& slot = pieces.tagged[static_cast<std::size_t>(*current)]; !slot) {
      slot = piece;
    }
    if (at == std::string_view::npos) return pieces;
    current = next;
    // A tag's closing bar never opens the next one.
    start = from = at + kTagSize;
  }
}

std::string_view English(const Pieces& pieces) {
  const auto& tagged = pieces.tagged[static_cast<std::size_t>(Language::English)];
  return pieces.lead.empty() && tagged ? *tagged : pieces.lead;
}

// "debaisu .b.ID.e." -> "debaisu ID": the markers only say where Latin script starts and ends.
std::string StripLatinMarkers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool open = false;
  for (std::size_t i = 0; i < text.size();) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with(".b.")) {
      open = true;
      i += 3;
    } else if (open && rest.starts_with(".e.")) {
      open = false;
      i += 3;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace

std::optional<Language> ParseLanguage(std::string_view code) {
  for (const auto& c : kCodes)
    if (c.code == code) return c.language;
  return std::nullopt;
}

std::string_view LanguageCode(Language language) {
  for (const auto& c : kCodes)
    if (c.language == language) return c.code;
  return {};
}

std::string PickLanguage(std::string_view text, Language language) {
  Pieces pieces = Split(text);
  if (language == Language::English) return std::string(English(pieces));
  const auto& piece = pieces.tagged[static_cast<std::size_t>(language)];
  // An empty translation is no translation: the English text is more use to a reader.
  if (!piece || piece->empty()) return std::string(English(pieces));
  return language == Language::Japanese ? StripLatinMarkers(*piece) : std::string(*piece);
}

}  // namespace hostkit
