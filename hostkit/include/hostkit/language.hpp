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

}  // namespace hostkit
