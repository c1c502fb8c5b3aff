#include "hostkit/wire/identity.hpp"

namespace hostkit::comm {

std::optional<DeviceIdentity> ParseIdentity(ByteView data) {
  if (data.size() < 12 || data[0] != 254) return std::nullopt;
  DeviceIdentity id;
  id.universal_revision = data[4];
  id.request_preambles = data[3];
  id.device_revision = data[5];
  id.software_revision = data[6];
  id.hardware_revision = static_cast<std::uint8_t>(data[7] >> 3);
  id.physical_signaling = static_cast<std::uint8_t>(data[7] & 0x07);
  id.flags = data[8];
  id.device_id = GetUnsigned(data.subspan(9, 3));
  // The long address is built the same way in every revision.
  id.address = UniqueAddress(data[1], data[2], id.device_id);
  if (id.universal_revision < 6) {
    id.manufacturer = data[1];
    id.device_type = data[2];
    return id;
  }
  id.device_type = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
  id.manufacturer = data[1];  // until the 16-bit id, if the reply is long enough to carry it
  if (data.size() >= 13) id.response_preambles = data[12];
  if (data.size() >= 19) id.manufacturer = static_cast<std::uint16_t>(GetUnsigned(data.subspan(17, 2)));
  return id;
}

}  // namespace hostkit::comm
