// The device's status in words: the field device status byte every reply carries, the
// device-specific status bytes and the diagnostic code, decoded by the bit entries of the model
// (their texts and status classes) in one language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/host.hpp"
#include "hostkit/language.hpp"
#include "hostkit/model_json.hpp"

namespace hostkit {

namespace comm {
class DeviceLink;
}

// How much a set status bit matters, from the status classes its entry carries: hardware,
// software, uncorrectable and communication faults are errors; process, mode, data, state and
// correctable conditions, and an output that is fixed or out of its limits, are warnings;
// anything else (a reset, a changed configuration, more status available) is information.
enum class Severity { None, Information, Warning, Error };
std::string_view SeverityWord(Severity severity);  // "ok", "info", "warning", "error"

// The name of a status-class code ("hardware", "mode", ...); "class N" for a code without one.
std::string StatusClassName(std::int32_t code);

struct StatusBit {
  std::int32_t mask = 0;
  std::string text;                  // the entry's description, trimmed
  std::vector<std::string> classes;  // status-class names, then "output fixed", "output bad"
  Severity severity = Severity::Information;
};

struct StatusByte {
  std::string variable;  // device_status, xmtr_specific_status_0, ...
  std::string label;     // its label, or the name when it has none
  std::int64_t value = 0;
  std::vector<StatusBit> set;  // the set bits that have an entry, lowest mask first
  std::vector<std::int32_t> unnamed;  // set bits without an entry (spare bits)
  Severity Worst() const;
};

// The bits set in a bit-enumerated variable's current value, with their entries. The variable is
// built afresh; its value is what the host holds (none counts as 0): decoding reads nothing.
StatusByte DecodeStatusByte(Host& host, const std::string& variable, TextPicker& texts);

struct DeviceStatus {
  StatusByte device_status;              // the field device status byte
  std::vector<StatusByte> device_specific;  // the device-specific status bytes (command 48)
  std::int64_t diagnostic_code = 0;
  std::string diagnostic_text;  // the status entry whose text starts with the code; empty for 0
  bool loop_current_fixed = false;
  bool loop_current_saturated = false;
  bool configuration_changed = false;
  Severity Worst() const;
};

// The severity and the set bits' texts of a status whose device-specific bytes are current only
// while the device says more status is available (a monitor reads them only then, so what an
// earlier sample brought may be over).
// The field device status bit saying the device-specific status bytes hold something (command 48).
inline constexpr std::int64_t kMoreStatusAvailable = 0x10;

struct StatusSummary {
  Severity severity = Severity::None;
  std::vector<std::string> conditions;  // the status byte's texts, then the device-specific ones
};
StatusSummary SummaryWhileMoreStatus(const DeviceStatus& status);

// Reads the device-specific status bytes and the diagnostic code from the device (each reply also
// brings the field device status byte) and decodes them. DeviceError when the device does not
// deliver them.
DeviceStatus ReadDeviceStatus(comm::DeviceLink& link, TextPicker& texts);

// The decoding of what the host holds now, without reading (for a status the monitor or another
// read just brought).
DeviceStatus DecodeDeviceStatus(Host& host, TextPicker& texts);

// {"severity", "device_status": {variable, label, value, bits: [{mask, text, classes, severity}],
// unnamed_bits}, "device_specific": [...], "diagnostic_code": {code, text}, "loop_current":
// {fixed, saturated}, "configuration_changed"}.
Json DeviceStatusJson(const DeviceStatus& status);

}  // namespace hostkit
