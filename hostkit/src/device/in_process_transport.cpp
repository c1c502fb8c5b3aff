/*
 * Hands each request frame straight to an in-process simulated transmitter and returns its reply,
 * with no byte link in between.
 */
#include "hostkit/device/in_process_transport.hpp"

#include "hostkit/device/simulated_transmitter.hpp"

namespace hostkit::device {

std::optional<Bytes> InProcessTransport::Exchange(ByteView request) { return device_->HandleFrame(request); }

std::string InProcessTransport::Describe() const {
  return description_.empty() ? "simulated transmitter" : description_;
}

}  // namespace hostkit::device
