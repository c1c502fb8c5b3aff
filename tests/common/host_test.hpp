// What the driver's tests share: a host with the built driver loaded, current values, items
// built on fresh objects and read back as model JSON, and the host calls a request makes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostkit/host.hpp"
#include "hostkit/model_json.hpp"
#include "qvs/hart/trace.hpp"

namespace host_test {

namespace hart = qvs::hart;
using hostkit::Json;
using hostkit::Kind;
using Lines = std::vector<std::string>;

// Host calls made while `f` runs.
template <class F>
Lines Traced(F&& f) {
  hart::Trace trace;
  {
    hart::Trace::Scope scope(&trace);
    f();
  }
  return trace.Lines();
}

inline hart::Ref<hart::IItemReference> Reference(const std::string& name, std::int32_t kind) {
  auto reference = hart::New<hart::IItemReference>();
  reference->Assign(name, kind);
  return reference;
}

class HostTest : public ::testing::Test {
 protected:
  std::shared_ptr<hostkit::Host> host_ = hostkit::Host::OpenDefault();

  void Set(const std::string& name, const hart::Variant& value) { host_->SetValue(name, value); }
  void Set(const std::string& name, int value) { host_->SetValue(name, hart::Variant::I4(value)); }

  // The item built on a fresh object, as model JSON (validity included where the kind has one).
  Json Item(Kind kind, const std::string& name) { return hostkit::BuildItemJson(*host_, kind, name); }

  Lines Log() const { return host_->ErrorLog()->Lines(); }
};

}  // namespace host_test
