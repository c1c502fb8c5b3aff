// Diagnostic lines: file, line right-aligned in 4, column right-aligned in 3, then the text; and
// the texts of generated items, a pattern with the member number in it.
#include <gtest/gtest.h>

#include "model/resolve.hpp"
#include "model/text_pattern.hpp"

namespace {

using qvsmrw::DiagnosticLine;
using qvsmrw::SourceFile;

TEST(Diagnostics, LinesAreFormattedCharacterForCharacter) {
  // The file names carry two backslash characters between their parts.
  struct Case {
    qvsmrw::SourcePos pos;
    std::string_view text;
    std::string_view line;
  };
  const Case cases[] = {
      {{SourceFile::Univ5, 668, 94}, qvsmrw::kEvaluatesToNothing,
       R"(00\\02\\0501\\UNIV5.DDL: 668, 94: reference evaluates to Nothing)"},
      {{SourceFile::Kzt13x20, 6741, 40}, qvsmrw::kMustBeVariable,
       R"(11\\06\\0301\\KZT13X20.DDL:6741, 40: reference must evaluate to variable)"},
      {{SourceFile::Kzt13x21, 491, 25}, qvsmrw::kMustBeMenuItem,
       R"(11\\06\\0401\\Kzt13x21.ddl: 491, 25: reference must evaluate to variables, menus, edit displays, or methods )"},
      {{SourceFile::Common7, 1215, 48}, qvsmrw::kEvaluatesToNothing,
       R"(00\\03\\0701\\COMMON7.DDL:1215, 48: reference evaluates to Nothing)"},
      {{SourceFile::Univ5, 668, 132}, qvsmrw::kEvaluatesToNothing,
       R"(00\\02\\0501\\UNIV5.DDL: 668,132: reference evaluates to Nothing)"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiagnosticLine(c.pos, c.text), c.line);
}

TEST(Diagnostics, PatternsPutTheMemberNumberInTheirFields) {
  struct Case {
    std::string_view pattern;
    int n;
    std::string_view text;
  };
  const Case cases[] = {
      {"POINT {n}", 7, "POINT 7"},
      {"X{n:>3}|{n:<4}|", 12, "X 12|12  |"},
      {"{n:>1}", 123, "123"},  // narrower than the number: no padding, nothing cut
      {"{n}{n}", -4, "-4-4"},
      {"{nothing} {x}", 5, "5 {x}"},  // any field that starts with n is the number
      {"L {n", 3, "L {n"},            // a field that never closes is plain text
      {"no fields {", 9, "no fields {"},
      {"", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qvsmrw::ExpandPattern(c.pattern, c.n), c.text) << c.pattern;
  const qvsmrw::NameRange family = qvsmrw::Family("x_", 1, 200, 2);
  EXPECT_EQ(qvsmrw::MemberName(family, 3), "x_03");
  EXPECT_EQ(qvsmrw::MemberName(family, 123), "x_123");
}

}  // namespace
