// What a device says about itself in its reply to command 0 ("read unique identifier"), for
// universal revisions 5, 6 and 7, and the long address built from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hostkit/wire/frame.hpp"

namespace hostkit::comm {

struct DeviceIdentity {
  std::uint8_t universal_revision = 0;
  std::uint16_t manufacturer = 0;  // 8 bits up to revision 5; 16 bits from 6 when the reply has them
  std::uint16_t device_type = 0;   // 8 bits up to revision 5; the expanded 16-bit type from 6
  std::uint32_t device_id = 0;
  std::uint8_t request_preambles = 0;
  std::optional<std::uint8_t> response_preambles;  // from revision 6
  std::uint8_t device_revision = 0;
  std::uint8_t software_revision = 0;
  std::uint8_t hardware_revision = 0;
  std::uint8_t physical_signaling = 0;
  std::uint8_t flags = 0;
  LongAddress address{};
};

// From the reply data after response code and device status. nullopt when the data are too short
// for the revision or do not start with 254; bytes beyond those known are accepted.
std::optional<DeviceIdentity> ParseIdentity(ByteView data);

}  // namespace hostkit::comm
