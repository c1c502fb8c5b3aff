// A host with the built driver loaded, and short ways to build commands, arrays and collections
// and read them back as model JSON.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_test.hpp"

namespace commands_test {

namespace hart = qvs::hart;
using host_test::Json;
using host_test::Kind;
using host_test::Lines;
using host_test::Reference;
using host_test::Traced;

class HostTest : public host_test::HostTest {
 protected:
  Json Command(const std::string& name) { return Item(Kind::Command, name); }

  // The command's one transaction.
  Json Transaction(const std::string& name) {
    Json c = Command(name);
    EXPECT_EQ(c["transactions"].size(), 1u) << name;
    return c["transactions"][0];
  }
};

// Reference names of data items, "" for an item without reference, "=N" for a constant.
inline std::vector<std::string> ItemNames(const Json& items) {
  std::vector<std::string> names;
  for (const auto& i : items) {
    if (i["kind"] == 0) {
      names.push_back("=" + i["constant"].dump());
    } else {
      names.push_back(i["reference"].is_null() ? "" : i["reference"]["name"].get<std::string>());
    }
  }
  return names;
}

}  // namespace commands_test
