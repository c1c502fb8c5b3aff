// The error every layer of the host reports its own failures with. It sits below everything
// else, so the wire layer and the simulated transmitter can use it without the driver loader.
#pragma once

#include <stdexcept>

namespace hostkit {

// A failure of the host itself (a driver that cannot be loaded, bad user input): the message
// names what was wrong.
class HostFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace hostkit
