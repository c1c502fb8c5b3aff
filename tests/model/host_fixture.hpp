// One loaded driver with its items registered, and the host calls a request makes.
#pragma once

#include "host_test.hpp"

namespace testing_host {

namespace hart = qvs::hart;
using host_test::Traced;
using hostkit::Host;
using hostkit::Kind;

inline std::shared_ptr<Host> OpenHost() { return Host::OpenDefault(); }

}  // namespace testing_host
