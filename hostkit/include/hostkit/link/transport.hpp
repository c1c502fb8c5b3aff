// How request frames reach a device and its reply frames come back. HART-IP and serial modems
// are transports of this folder; the simulated transmitter sits behind the in-process transport
// (hostkit/device/in_process_transport.hpp). A transport reports a broken link or a broken
// answer with link::LinkError.
#pragma once

#include <optional>
#include <string>

#include "hostkit/wire/codec.hpp"

namespace hostkit::link {

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one request frame (preambles included) and returns the reply frame as received, or
  // nothing when no device answered.
  virtual std::optional<comm::Bytes> Exchange(comm::ByteView request) = 0;
  // What the transport talks to, for messages ("simulated transmitter (state in FILE)").
  virtual std::string Describe() const = 0;
  // Ends the link (a HART-IP session is closed); nothing for links without a session.
  virtual void Close() {}
};

}  // namespace hostkit::link
