/*
 * Reads, from the host's driver, which device the driver is written for, and compares that with
 * the identity a real device reports. Variables are looked up by name through a fresh item
 * reference. The identity variables are read as enumerations whose first entry gives both the
 * number and its text. Describes widens the device type with the manufacturer in its high byte
 * when the device reports universal revision 6 or later. The text helpers format both sides for
 * messages.
 */
#include "hostkit/session/described_device.hpp"

#include "hostkit/language.hpp"
#include "hostkit/value_text.hpp"

namespace hostkit::device {

namespace {

// The variable with its attributes built (once; its value is kept).
hart::Ref<hart::IVariable> Built(Host& host, const std::string& variable) {
  auto reference = hart::New<hart::IItemReference>();
  reference->Assign(variable, hart::kVariableKind);
  return host.ResolveVariable(reference);
}

// The only entry of an enumerated identity variable, or its first.
std::pair<std::uint16_t, std::string> OnlyEntry(Host& host, const std::string& variable) {
  auto built = Built(host, variable);
  auto entries = built->TypeSpec()->EnumValues();
  // An enumeration with no entries yields 0 and empty text instead of failing.
  if (entries.empty()) return {0, {}};
  return {static_cast<std::uint16_t>(entries.front()->Value()),
          Trimmed(PickLanguage(entries.front()->Description()))};
}

}  // namespace

DescribedDevice DriverDescribes(Host& host) {
  DescribedDevice d;
  auto [manufacturer, maker] = OnlyEntry(host, "manufacturer_id");
  auto [type, model] = OnlyEntry(host, "device_type");
  d.manufacturer = manufacturer;
  d.device_type = type;
  // If either enumeration has no text, the name has a leading or trailing space.
  d.name = maker + " " + model;
  auto revision = Built(host, "transmitter_revision");
  auto lows = revision->TypeSpec()->MinValues();
  // The lowest allowed value of transmitter_revision serves as the device revision; with no
  // minimum, device_revision keeps its default.
  if (!lows.empty()) d.device_revision = static_cast<std::uint8_t>(lows.front().ToInteger());
  return d;
}

bool Describes(const DescribedDevice& described, const comm::DeviceIdentity& found) {
  // Revision and manufacturer must match exactly before the device type is looked at.
  if (found.device_revision != described.device_revision || found.manufacturer != described.manufacturer) return false;
  if (found.universal_revision < 6) return found.device_type == described.device_type;
  // For example, a described manufacturer 0x12 and type 0x34 match a revision 6 device reporting
  // type 0x1234, but only type 0x34 from an older one.
  return found.device_type == (described.manufacturer << 8 | described.device_type);
}

std::string ManufacturerName(Host& host, std::uint16_t manufacturer) {
  auto table = Built(host, "company_identification_code");
  auto entry = table->TypeSpec()->EnumValue(manufacturer);
  // An unknown code gives empty text, and FoundText then leaves out the parenthesised name.
  return entry ? Trimmed(PickLanguage(entry->Description())) : std::string();
}

std::string FoundText(Host& host, const comm::DeviceIdentity& found) {
  std::string maker = ManufacturerName(host, found.manufacturer);
  return "manufacturer " + std::to_string(found.manufacturer) + (maker.empty() ? "" : " (" + maker + ")") +
         ", device type " + std::to_string(found.device_type) + ", device revision " +
         std::to_string(found.device_revision);
}

std::string DescribedText(const DescribedDevice& d) {
  return d.name + " (manufacturer " + std::to_string(d.manufacturer) + ", device type " +
         std::to_string(d.device_type) + ", device revision " + std::to_string(d.device_revision) + ")";
}

}  // namespace hostkit::device
