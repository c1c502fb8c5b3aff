/*
 * Splits a multilingual string into per-language pieces marked by four-character bar tags, and
 * picks the piece for a requested language, falling back to English. Split walks the text once,
 * using TagAt at each bar, and PickLanguage and HasLanguage read the resulting Pieces; Japanese
 * pieces also lose their Latin-script markers. The rest maps two-letter codes, reads the locale
 * variables, translates fixed host phrases into German, and lets TextPicker remember whether any
 * picked text fell back to English.
 */
#include "hostkit/language.hpp"

#include <array>
#include <cstdlib>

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
// Used both to slice the text at a bar and to skip past a matched tag, so every entry of kTags
// must have exactly this length.
constexpr std::size_t kTagSize = 4;

struct Code {
  std::string_view code;
  Language language;
};
// The enum value also indexes Pieces::tagged, so every Language must stay below five.
constexpr std::array<Code, 5> kCodes = {{
    {"en", Language::English},
    {"de", Language::German},
    {"fr", Language::French},
    {"it", Language::Italian},
    {"ja", Language::Japanese},
}};

// A bar near the end yields a shorter substring, which matches no tag.
std::optional<Language> TagAt(std::string_view text, std::size_t at) {
  for (const auto& tag : kTags)
    if (text.substr(at, kTagSize) == tag.text) return tag.language;
  return std::nullopt;
}

struct Pieces {
  std::string_view lead;  // before the first tag: English
  std::array<std::optional<std::string_view>, 5> tagged;  // by Language, the first of each
};

// Traced on "Hi|de|Hallo|fr|Salut": the bar at 2 is German, so "Hi" becomes the lead; the bar at
// 11 is French, so "Hallo" fills the German slot; no bar is left, so "Salut" fills the French
// slot. A bar that starts no tag stays inside its piece, and a later piece for a language already
// filled is dropped.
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
    // With no bar left, npos as the length takes the rest of the text.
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
  // The lead wins unless it is empty and an |en| piece exists, so "|en|Hi|de|Hallo" gives "Hi".
  return pieces.lead.empty() && tagged ? *tagged : pieces.lead;
}

// "debaisu .b.ID.e." -> "debaisu ID": the markers only say where Latin script starts and ends.
std::string StripLatinMarkers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool open = false;
  for (std::size_t i = 0; i < text.size();) {
    std::string_view rest = text.substr(i);
    // An opening marker is removed even when one is already open; a closing marker is removed only
    // after an opening one, so a stray ".e." stays in the text.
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
  // Only Japanese text carries the Latin-script markers; other languages come back as tagged.
  return language == Language::Japanese ? StripLatinMarkers(*piece) : std::string(*piece);
}

// English always counts as present, even when both the lead and the |en| piece are empty.
bool HasLanguage(std::string_view text, Language language) {
  if (language == Language::English) return true;
  Pieces pieces = Split(text);
  const auto& piece = pieces.tagged[static_cast<std::size_t>(language)];
  return piece && !piece->empty();
}

std::string_view LanguageName(Language language) {
  switch (language) {
    case Language::English: return "English";
    case Language::German: return "German";
    case Language::French: return "French";
    case Language::Italian: return "Italian";
    case Language::Japanese: return "Japanese";
  }
  return "English";
}

Language LanguageFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // Unset or empty variables are skipped; for the first set one only two characters are
    // compared, so "de_DE.UTF-8" gives German and "es_ES" gives English without consulting the
    // later variables.
    if (!value || !*value) continue;
    // The first set variable decides, as for the C library: "C" and "POSIX" are English.
    return ParseLanguage(std::string_view(value).substr(0, 2)).value_or(Language::English);
  }
  return Language::English;
}

namespace {

struct Translation {
  std::string_view english;
  std::string_view german;
};
constexpr Translation kGerman[] = {
    {"command", "Kommando"},
    {"no reply", "keine Antwort"},
    {"response code", "Antwortcode"},
    {"device status", "Gerätestatus"},
    {"communication status", "Kommunikationsstatus"},
    {"aborted by the user", "vom Benutzer abgebrochen"},
    {"aborts itself", "bricht sich selbst ab"},
    {"aborted", "abgebrochen"},
    {"got no reply", "bekam keine Antwort"},
    {"was refused", "wurde abgelehnt"},
    {"met a communication error", "traf auf einen Kommunikationsfehler"},
    {"reported device status", "meldete Gerätestatus"},
    {"abort method", "Abbruchmethode"},
    {"type abort or press Ctrl-C to leave the method", "abort eingeben oder Strg-C drücken, um die Methode zu verlassen"},
    {"writes", "schreibt"},
    {"run", "Start"},
    {"ended", "beendet"},
    {"ended by abort", "durch Abbruch beendet"},
    {"ended without doing its work", "endete, ohne seine Arbeit zu tun"},
    {"service access is closed: enter the access code in", "der Service-Zugang ist geschlossen: den Zugangscode eingeben in"},
    {"it stopped after reading", "es hörte nach dem Lesen auf von"},
    {"the device refused the last value", "das Gerät hat den letzten Wert abgelehnt"},
    {"end of input: abort", "Ende der Eingabe: Abbruch"},
    {"Device-specific status", "Gerätespezifischer Status"},
    {"none set", "keiner gesetzt"},
    {"Diagnostic code", "Diagnosecode"},
    {"Loop current", "Schleifenstrom"},
    {"fixed", "fest"},
    {"saturated", "gesättigt"},
    {"fixed, saturated", "fest, gesättigt"},
    {"follows the measurement", "folgt der Messung"},
    {"Configuration", "Konfiguration"},
    {"changed", "geändert"},
    {"unchanged", "unverändert"},
    {"Summary", "Zusammenfassung"},
};

}  // namespace

// Matches the exact English phrase; any other language, and any phrase not in the table, comes
// back unchanged.
std::string HostText(Language language, std::string_view english) {
  if (language == Language::German)
    for (const auto& t : kGerman)
      if (t.english == english) return std::string(t.german);
  return std::string(english);
}

std::string TextPicker::operator()(std::string_view text) {
  // The flag is sticky across calls and is never set by empty text or by English.
  if (!text.empty() && !HasLanguage(text, language_)) fell_back_ = true;
  return PickLanguage(text, language_);
}

std::string TextPicker::FallbackNote() const {
  if (!fell_back_) return {};
  return "(English: no " + std::string(LanguageName(language_)) + " text)";
}

}  // namespace hostkit
