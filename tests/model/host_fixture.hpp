// One loaded driver with its items registered, shared by the tests of a suite.
#pragma once

#include <gtest/gtest.h>

#include "hostkit/host.hpp"
#include "qvs/hart/trace.hpp"

namespace testing_host {

namespace hart = qvs::hart;
using hostkit::Host;
using hostkit::Kind;

inline std::shared_ptr<Host> OpenHost() { return Host::OpenDefault(); }

// Host calls made while `f` runs.
template <class F>
std::vector<std::string> Traced(F&& f) {
  hart::Trace trace;
  {
    hart::Trace::Scope scope(&trace);
    f();
  }
  return trace.Lines();
}

}  // namespace testing_host
