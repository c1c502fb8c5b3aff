// The transport to a simulated transmitter in this process: frames are handed straight to it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hostkit/link/transport.hpp"

namespace hostkit::device {

using comm::ByteView;
using comm::Bytes;
// What a device of this folder is reached through; the links offer the same interface.
using link::Transport;

class SimulatedTransmitter;

class InProcessTransport final : public Transport {
 public:
  explicit InProcessTransport(std::shared_ptr<SimulatedTransmitter> device, std::string description = {})
      : device_(std::move(device)), description_(std::move(description)) {}
  std::optional<Bytes> Exchange(ByteView request) override;
  std::string Describe() const override;

 private:
  std::shared_ptr<SimulatedTransmitter> device_;
  std::string description_;
};

}  // namespace hostkit::device
