// Sending the driver's HART commands to a device: the request is encoded from the host's current
// values, the reply decoded into them. Implemented over HART frames and a transport; methods and
// the device commands of ddhost use it.
#pragma once

#include <cstdint>
#include <string>

namespace hostkit {

struct SendOutcome {
  bool answered = false;          // false: no reply, or a reply that could not be decoded
  std::uint8_t response_code = 0; // first reply byte
  std::uint8_t device_status = 0; // second reply byte (communication error bits when bit 7 of the code is set)
  std::string error;              // why there was no usable reply
};

class CommandChannel {
 public:
  virtual ~CommandChannel() = default;
  // Builds command `number` with the current values (index variables included), sends it and
  // stores the reply's values into the host's variables. Never throws for a device that does not
  // answer or answers badly: that is reported in the outcome.
  virtual SendOutcome Send(std::int16_t number) = 0;
};

}  // namespace hostkit
