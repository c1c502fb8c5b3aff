// The device the loaded driver describes, as command 0 identifies devices, and names from the
// driver's manufacturer table: what a host compares a device it finds with.
#pragma once

#include <cstdint>
#include <string>

#include "hostkit/wire/identity.hpp"
#include "hostkit/host.hpp"

namespace hostkit::device {

struct DescribedDevice {
  std::uint16_t manufacturer = 0;
  std::uint16_t device_type = 0;
  std::uint8_t device_revision = 0;
  std::string name;  // the manufacturer's and the device type's entry texts
};

// From the driver's manufacturer_id and device_type entries and the transmitter_revision limits.
DescribedDevice DriverDescribes(Host& host);
// True when the identity is of the device the driver describes (the expanded device type of
// revision 6 and later carries the manufacturer in its high byte).
bool Describes(const DescribedDevice& described, const comm::DeviceIdentity& found);
// The manufacturer's name from the driver's manufacturer table; empty when it has none.
std::string ManufacturerName(Host& host, std::uint16_t manufacturer);
// "manufacturer 17, device type 6, device revision 4" (with the name when known).
std::string FoundText(Host& host, const comm::DeviceIdentity& found);
std::string DescribedText(const DescribedDevice& described);

// Commands every HART device carries (0 to 19): the only ones sent to a device the driver does
// not describe.
inline constexpr int kLastUniversalCommand = 19;

}  // namespace hostkit::device
