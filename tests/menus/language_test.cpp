/*
 * Table-driven checks of PickLanguage, which takes one language's piece out of a multi-language
 * label, and of ParseLanguage, which maps a user's language code to a Language. Each case gives
 * the whole label, the requested language and the exact expected text, so together the cases spell
 * out the piece syntax, the fallback to English and when a bar stays plain text.
 */
#include "hostkit/language.hpp"

#include <gtest/gtest.h>

namespace hostkit {
namespace {

TEST(LanguageTest, PicksOnePieceFallingBackToEnglish) {
  using enum Language;
  struct Case {
    const char* text;
    Language language;
    const char* expected;
  };
  // Pieces tagged |kt| serve Japanese, with the .b. and .e. markers dropped and the text between
  // them kept. A |049 piece in the older form serves German only. A bar that closes one tag cannot
  // open the next, so "A|de|de|B" gives German "de|B". An empty piece, as in "Reset|de|", falls
  // back to the English text.
  const Case cases[] = {
      // English tagged like the others, in the middle of no particular order.
      {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", English, "UN-/LOCKING"},
      {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", German, "ENT/VERRIEGELUNG"},
      {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", French, "VER/DEVEROUIL."},
      {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", Italian, "BLOCCO/SBLOCCO"},
      {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", Japanese, "UN-/LOCKING"},
      // The older form; blanks belong to the piece they stand in.
      {"EMPTY CALIBRATION|049ABGLEICH LEER ", English, "EMPTY CALIBRATION"},
      {"EMPTY CALIBRATION|049ABGLEICH LEER ", German, "ABGLEICH LEER "},
      {"EMPTY CALIBRATION|049ABGLEICH LEER ", French, "EMPTY CALIBRATION"},
      {"SERVICE/SIMULATE |049SERVICE/SIMULAT.", English, "SERVICE/SIMULATE "},
      {"Device status|de|Gerätestatus", English, "Device status"},
      {"Device status|de|Gerätestatus", German, "Gerätestatus"},
      {"Device status|de|Gerätestatus", Italian, "Device status"},
      {"Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.", English, "Dev id"},
      {"Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.", French, "Id instrument"},
      {"Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.", German, "Gerätebezeichnung"},
      {"Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.", Japanese, "debaisu ID"},
      {"Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e.", Italian, "Dev id"},
      // Markers may sit inside a word.
      {"3051C LP|kt|3051.b.C .e.ro-pawa-", Japanese, "3051C ro-pawa-"},
      {"3051C LP|kt|3051.b.C .e.ro-pawa-", English, "3051C LP"},
      // A bar that opens no piece is text.
      {"in|out|de|ein|aus", English, "in|out"},
      {"in|out|de|ein|aus", German, "ein|aus"},
      {"|kt", Japanese, "|kt"},
      {"A|de|de|B", German, "de|B"},
      {"A|de||fr|B", French, "B"},
      {"SERVICE 0", German, "SERVICE 0"},
      {"SERVICE 0", Japanese, "SERVICE 0"},
      {"", English, ""},
      {"", German, ""},
      // An empty translation helps no one.
      {"Reset|de|", German, "Reset"},
  };
  // Many cases share a label, so the failure message names both the label and the requested
  // language's code.
  for (const auto& c : cases) {
    EXPECT_EQ(PickLanguage(c.text, c.language), c.expected)
        << "\"" << c.text << "\" in " << LanguageCode(c.language);
  }
}

TEST(LanguageTest, ParsesTheUsersLanguageCodesOnly) {
  for (Language l : {Language::English, Language::German, Language::French, Language::Italian, Language::Japanese})
    EXPECT_EQ(ParseLanguage(LanguageCode(l)), l);
  EXPECT_EQ(ParseLanguage("ja"), Language::Japanese);
  // Tags that only occur inside labels, such as "kt" and "049", are not user codes, and matching
  // is exact and case-sensitive, so "EN" and "english" are refused.
  for (const char* bad : {"kt", "049", "EN", "", "english"}) EXPECT_EQ(ParseLanguage(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace hostkit
