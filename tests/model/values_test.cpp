// NAME=VALUE settings given by a user.
#include <gtest/gtest.h>

#include "hostkit/driver.hpp"
#include "hostkit/values.hpp"

namespace {

using qvs::hart::Variant;

TEST(Settings, ValuesAreTypedByTheirLiteral) {
  const std::pair<const char*, Variant> cases[] = {
      {"a=44", Variant::I4(44)},         {"a=-20", Variant::I4(-20)},        {"a=+7", Variant::I4(7)},
      {"a=121.4", Variant::R8(121.4)},   {"a=1e3", Variant::R8(1000.0)},     {"a=-0.5", Variant::R8(-0.5)},
      {"a=", Variant()},                 {"a=METER", Variant::Str("METER")}, {"a=12abc", Variant::Str("12abc")},
      {"a=1.2.3", Variant::Str("1.2.3")}, {"a=x=y", Variant::Str("x=y")},
      // found by fuzzing: a second sign, and not-a-number texts, stay text
      {"a=+-5", Variant::Str("+-5")},    {"a=+-0.5", Variant::Str("+-0.5")}, {"a=nan(e)", Variant::Str("nan(e)")},
      {"a=inf.0", Variant::Str("inf.0")}, {"a=+", Variant::Str("+")},
  };
  for (const auto& [text, value] : cases) {
    auto s = hostkit::ParseSetting(text);
    EXPECT_EQ(s.name, "a") << text;
    EXPECT_EQ(s.value, value) << text;
  }
}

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

}  // namespace
