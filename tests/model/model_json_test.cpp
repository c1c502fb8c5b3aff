// ddhost dump writes the model's JSON straight from the host objects: what it writes must be
// what nlohmann writes for the same document, escapes, non-ASCII text and numbers included.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "hostkit/host.hpp"
#include "hostkit/model_json.hpp"

namespace {

using hostkit::Json;

std::string Written(hostkit::Host& host, const Json& values) {
  std::ostringstream out;
  hostkit::WriteModel(host, values, out);
  return out.str();
}

// A host whose error log also holds every character that needs an escape, also at the ends of
// runs of eight plain bytes (the writer checks plain text eight bytes at a time).
std::shared_ptr<hostkit::Host> HostWithAwkwardLog() {
  auto host = hostkit::Host::OpenDefault();
  for (const char* line : {"quote \" and backslash \\", "tab\there, new line\nthere, return\r",
                           "controls \x01 \x08 \x0c \x1f and delete \x7f", "\xc2\xb0" "C, \xe2\x82\xac, \xf0\x9f\x93\x88", "",
                           "seven b\x01", "01234567\"", "0123456789abcdef\\ after two runs", "01234567" "89abcde\xc2\xb0 degrees",
                           "eight by"})
    host->ErrorLog()->AddError(line);
  return host;
}

TEST(ModelJsonTest, TheWrittenDocumentIsWhatNlohmannWritesForIt) {
  Json values = {{"vh01_empty_calibration", 12.5}, {"tag", "TANK \"1\""}, {"vh85_select_distance_unit", 44}};
  std::string text = Written(*HostWithAwkwardLog(), values);
  std::string again = Json::parse(text).dump(2);
  auto differ = std::mismatch(text.begin(), text.end(), again.begin(), again.end());
  EXPECT_TRUE(text == again) << "first difference at byte " << differ.first - text.begin() << ": "
                             << text.substr(static_cast<std::size_t>(differ.first - text.begin()), 60);
  EXPECT_EQ(hostkit::DumpModel(*HostWithAwkwardLog(), values), Json::parse(text));
}

TEST(ModelJsonTest, TextThatIsNoUtf8FailsAsNlohmannFails) {
  for (const char* bad : {"overlong \xc0\xaf", "surrogate \xed\xa0\x80", "cut short \xe2\x82", "past the last \xf4\x90\x80\x80",
                          "lone continuation \x80"}) {
    auto host = hostkit::Host::OpenDefault();
    host->ErrorLog()->AddError(bad);
    std::string expected;
    try {
      (void)Json(bad).dump();
    } catch (const Json::type_error& e) {
      expected = e.what();
    }
    ASSERT_FALSE(expected.empty()) << bad;
    try {
      Written(*host, Json::object());
      ADD_FAILURE() << "written: " << bad;
    } catch (const Json::type_error& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
}

}  // namespace
