// How request frames reach a device and its reply frames come back. The simulated transmitter
// sits behind the in-process transport; HART-IP and serial modems are in hostkit/link/. A
// transport reports a broken link or a broken answer with link::LinkError.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hostkit/hart/codec.hpp"

namespace hostkit::device {

using comm::ByteView;
using comm::Bytes;

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one request frame (preambles included) and returns the reply frame as received, or
  // nothing when no device answered.
  virtual std::optional<Bytes> Exchange(ByteView request) = 0;
  // What the transport talks to, for messages ("simulated transmitter (state in FILE)").
  virtual std::string Describe() const = 0;
  // Ends the link (a HART-IP session is closed); nothing for links without a session.
  virtual void Close() {}
};

class SimulatedTransmitter;

// Hands frames straight to a simulated transmitter in this process.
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
