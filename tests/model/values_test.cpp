// NAME=VALUE settings given by a user.
#include <gtest/gtest.h>

#include "host_test.hpp"
#include "hostkit/driver.hpp"
#include "hostkit/entries.hpp"
#include "hostkit/base/excerpt.hpp"
#include "hostkit/values.hpp"

namespace {

using qvs::hart::Variant;

// Without a host, a value is typed by its text alone. Whole numbers within 32 bits become I4.
// Other numbers, including wider whole numbers, become R8. An empty value becomes an empty
// Variant, and anything else stays text. Only the first '=' splits, so "a=x=y" keeps "x=y".
TEST(Settings, ValuesAreTypedByTheirLiteral) {
  const std::pair<const char*, Variant> cases[] = {
      {"a=44", Variant::I4(44)},         {"a=-20", Variant::I4(-20)},        {"a=+7", Variant::I4(7)},
      {"a=121.4", Variant::R8(121.4)},   {"a=1e3", Variant::R8(1000.0)},     {"a=-0.5", Variant::R8(-0.5)},
      {"a=", Variant()},                 {"a=METER", Variant::Str("METER")}, {"a=12abc", Variant::Str("12abc")},
      {"a=1.2.3", Variant::Str("1.2.3")}, {"a=x=y", Variant::Str("x=y")},
      // found by fuzzing: a second sign, and not-a-number texts, stay text
      {"a=+-5", Variant::Str("+-5")},    {"a=+-0.5", Variant::Str("+-0.5")}, {"a=nan(e)", Variant::Str("nan(e)")},
      {"a=inf.0", Variant::Str("inf.0")}, {"a=+", Variant::Str("+")},
      // beyond 32 bits a whole number stays a number, for its variable's type to judge
      {"a=2147483648", Variant::R8(2147483648.0)}, {"a=4294968159", Variant::R8(4294968159.0)},
      {"a=-99999999999", Variant::R8(-99999999999.0)}, {"a=123456789012345678901234", Variant::R8(1.2345678901234568e23)},
  };
  // Each case must keep the name "a" and give exactly the listed value.
  for (const auto& [text, value] : cases) {
    auto s = hostkit::ParseSetting(text);
    EXPECT_EQ(s.name, "a") << text;
    EXPECT_EQ(s.value, value) << text;
  }
}

// A missing '=', an empty name and an empty text each throw HostFailure mentioning a malformed
// setting.
TEST(Settings, MalformedSettingsNameTheProblem) {
  for (const char* text : {"novalue", "=5", ""}) {
    try {
      hostkit::ParseSetting(text);
      ADD_FAILURE() << text;
    } catch (const hostkit::HostFailure& e) {
      EXPECT_NE(std::string(e.what()).find("malformed setting"), std::string::npos) << e.what();
    }
  }
}

using TypedSettings = host_test::HostTest;

// Every number from a user is checked against its variable's type and size before any conversion:
// nothing is cut to 32 bits or to the variable's bytes.
TEST_F(TypedSettings, ValuesAreCheckedAgainstTheVariablesTypeAndSize) {
  // A null refusal means the setting must be taken with the given value. Otherwise the
  // EntryRefused message must contain that text.
  struct Case {
    const char* setting;
    Variant value;        // when taken
    const char* refusal;  // otherwise
  };
  // The wide numbers are chosen so that cutting them to 32 bits would give a value that is taken.
  // 4294967340 is 2^32 + 44, which would wrap to 44, a valid unit. 4294968159 is 2^32 + 863, which
  // would wrap to the lock value accepted above. "feet" shows an entry's text giving its number,
  // 44.
  const Case cases[] = {
      {"vh85_select_distance_unit=44", Variant::I4(44), nullptr},
      {"vh85_select_distance_unit=feet", Variant::I4(44), nullptr},
      {"vh85_select_distance_unit=4294967340", {}, "4294967340 is out of range for its 1-byte unsigned type (0 to 255)"},
      {"vh85_select_distance_unit=abc", {}, "'abc' is not one of its entries"},
      {"vh89_security_locking=863", Variant::I4(863), nullptr},
      {"vh89_security_locking=4294968159", {}, "4294968159 is out of range for its 2-byte unsigned type (0 to 65535)"},
      {"vh89_security_locking=-1", {}, "-1 is out of range for its 2-byte unsigned type"},
      {"vh89_security_locking=1.5", {}, "'1.5' is not a whole number"},
      {"vh89_security_locking=nan", {}, "'nan' is not a whole number"},
      {"vh04_output_damping=2.5", Variant::R8(2.5), nullptr},
      {"vh04_output_damping=99999999999", Variant::R8(99999999999.0), nullptr},
      {"vh04_output_damping=1e39", {}, "1e39 is out of range for its 4-byte floating-point type"},
      {"vh04_output_damping=inf", {}, "'inf' is not a number"},
      {"vh04_output_damping=abc", {}, "'abc' is not a number"},
      {"vh04_output_damping=", Variant(), nullptr},
      {"tag=tank", Variant::Str("tank"), nullptr},
      {"tag=much too long", {}, "longer than 8"},
      {"date=2026-13-01", {}, "has no month 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    try {
      // With a host, the value is judged against the named variable's type, size and entries, and
      // refused with EntryRefused.
      auto s = hostkit::ParseSetting(*host_, c.setting);
      // A value taken when a refusal was expected is reported as it would be displayed.
      EXPECT_EQ(c.refusal, nullptr) << "taken as " << s.value.ToDisplayString();
      EXPECT_EQ(s.value, c.value);
    } catch (const hostkit::EntryRefused& e) {
      ASSERT_NE(c.refusal, nullptr) << e.what();
      std::string what = e.what();
      // Every refusal must quote the whole setting as the user gave it.
      EXPECT_NE(what.find(std::string("setting '") + c.setting + "'"), std::string::npos) << what;
      EXPECT_NE(what.find(c.refusal), std::string::npos) << what;
    }
  }
}

// Whole numbers within 32 bits become I4 and larger ones R8, whatever the sign. Both 4294968159
// and its negative are beyond 32 bits. Strings become text and null becomes empty. Booleans,
// arrays and objects throw HostFailure.
TEST(JsonValues, NumbersKeepTheirValue) {
  using nlohmann::json;
  EXPECT_EQ(hostkit::JsonValue(json(44)), Variant::I4(44));
  EXPECT_EQ(hostkit::JsonValue(json(-44)), Variant::I4(-44));
  EXPECT_EQ(hostkit::JsonValue(json(4294968159u)), Variant::R8(4294968159.0));
  EXPECT_EQ(hostkit::JsonValue(json(-4294968159)), Variant::R8(-4294968159.0));
  EXPECT_EQ(hostkit::JsonValue(json(2.5)), Variant::R8(2.5));
  EXPECT_EQ(hostkit::JsonValue(json("FEET")), Variant::Str("FEET"));
  EXPECT_EQ(hostkit::JsonValue(json(nullptr)), Variant());
  for (const json& bad : {json(true), json::array({1}), json::object()})
    EXPECT_THROW(hostkit::JsonValue(bad), hostkit::HostFailure) << bad;
}

TEST(Excerpts, InputIsQuotedShortAndEscaped) {
  EXPECT_EQ(hostkit::Excerpt("tag"), "tag");
  // The explicit length of 5 keeps the embedded NUL, which a plain C string would end at. The NUL
  // and the newline come out as \x00 and \x0a, and the backslash comes out doubled.
  EXPECT_EQ(hostkit::Excerpt(std::string_view("a\0b\n\\", 5)), "a\\x00b\\x0a\\\\");
  // An input of 50 MB is cut to its first 60 bytes, followed by its full length.
  std::string huge(50'000'000, 'x');
  EXPECT_EQ(hostkit::Excerpt(huge), std::string(60, 'x') + "... (50000000 bytes)");
}

}  // namespace
