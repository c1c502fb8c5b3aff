// A host with the built driver loaded, and short ways to build commands, arrays and collections
// and read them back as model JSON.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostkit/host.hpp"
#include "hostkit/model_json.hpp"
#include "qvs/hart/trace.hpp"

namespace commands_test {

namespace hart = qvs::hart;
using hostkit::Json;
using hostkit::Kind;
using Lines = std::vector<std::string>;

class HostTest : public ::testing::Test {
 protected:
  std::shared_ptr<hostkit::Host> host_ = hostkit::Host::OpenDefault();

  void Set(const std::string& name, int value) { host_->SetValue(name, hart::Variant::I4(value)); }

  Json Item(Kind kind, const std::string& name) { return hostkit::BuildItemJson(*host_, kind, name); }
  Json Command(const std::string& name) { return Item(Kind::Command, name); }

  // The command's one transaction.
  Json Transaction(const std::string& name) {
    Json c = Command(name);
    EXPECT_EQ(c["transactions"].size(), 1u) << name;
    return c["transactions"][0];
  }

  Lines Log() const { return host_->ErrorLog()->Lines(); }

  static hart::Ref<hart::IItemReference> Reference(const std::string& name, std::int32_t kind) {
    auto reference = hart::New<hart::IItemReference>();
    reference->Assign(name, kind);
    return reference;
  }

  template <class F>
  static Lines Traced(F&& f) {
    hart::Trace trace;
    {
      hart::Trace::Scope scope(&trace);
      f();
    }
    return trace.Lines();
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
