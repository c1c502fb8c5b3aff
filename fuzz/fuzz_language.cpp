// Picking a language out of a multi-language text, for any text and every language. A picked
// piece is a piece of the text: never longer than it, and (Japanese aside, which drops its
// Latin-script markers) found in it as written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "hostkit/language.hpp"

using fuzz::Check;
using hostkit::Language;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const Language all[] = {Language::English, Language::German, Language::French, Language::Italian,
                          Language::Japanese};
  for (Language language : all) {
    std::string piece = hostkit::PickLanguage(text, language);
    Check(piece.size() <= text.size(), "a picked piece longer than the text", text);
    if (language != Language::Japanese)
      Check(text.find(piece) != std::string_view::npos, "a picked piece that is not part of the text", text);
    Check(hostkit::ParseLanguage(hostkit::LanguageCode(language)) == language, "language codes do not round-trip",
          text);
  }
  if (text.find('|') == std::string_view::npos)
    Check(hostkit::PickLanguage(text) == text, "a text without tags is not all English", text);
  if (auto parsed = hostkit::ParseLanguage(text))
    Check(hostkit::LanguageCode(*parsed) == text, "a language code that names another language", text);
  return 0;
}
