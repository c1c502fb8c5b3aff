// Picking one language out of a multi-language text.
//
// Such a text starts with the English text, optionally introduced by "|en|", followed by pieces
// introduced by "|fr|", "|de|", "|it|" or "|kt|" (Japanese in Latin letters), in any order. Older
// texts give English, "|049" and German. A '|' that opens none of these stays part of the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hostkit {

enum class Language { English, German, French, Italian, Japanese };

// "en", "de", "fr", "it", "ja"; nullopt for anything else.
std::optional<Language> ParseLanguage(std::string_view code);
std::string_view LanguageCode(Language language);

// The piece of `text` in `language`, or the English piece when the text has none in that
// language. Pieces are returned as written (blanks included); Japanese loses its ".b." / ".e."
// markers around Latin-script words.
std::string PickLanguage(std::string_view text, Language language = Language::English);

// Whether `text` has a non-empty piece in `language` (English always counts as present).
bool HasLanguage(std::string_view text, Language language);

// "English", "German", "French", "Italian", "Japanese".
std::string_view LanguageName(Language language);

// The language the environment's locale names (LC_ALL, then LC_MESSAGES, then LANG: "de_DE.UTF-8"
// is German); English when none of them names one of the five.
Language LanguageFromEnvironment();

// A message of the host's own (not a text of the model) in `language`: German where the host has
// it, English otherwise. `english` is the message as written in the host's code.
std::string HostText(Language language, std::string_view english);

// Picks the texts of one output in one language and remembers whether any of them had no piece
// in it and fell back to English, so that the output can say so once.
class TextPicker {
 public:
  explicit TextPicker(Language language = Language::English) : language_(language) {}
  Language language() const { return language_; }
  std::string operator()(std::string_view text);
  bool FellBack() const { return fell_back_; }
  // "(English: no French text)" once something fell back; empty otherwise.
  std::string FallbackNote() const;

 private:
  Language language_;
  bool fell_back_ = false;
};

}  // namespace hostkit
