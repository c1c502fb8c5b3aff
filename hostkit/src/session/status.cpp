/*
 * Turns the status bytes the host holds into named bits, each with a severity, without reading
 * from the device. DecodeStatusByte matches one byte against its variable's bit-enum entries.
 * DecodeDeviceStatus does this for the field device status byte and the five device-specific
 * bytes, and adds the diagnostic code and its text. SummaryWhileMoreStatus folds a DeviceStatus
 * into one severity and a list of conditions. ReadDeviceStatus reads the bytes first and then
 * decodes. Severities rank None < Information < Warning < Error by their integer values, as Max
 * compares them.
 */
#include "hostkit/session/status.hpp"

#include <algorithm>
#include <array>

#include "hostkit/session/device_link.hpp"
#include "hostkit/value_text.hpp"

namespace hostkit {

namespace {


// Field device status bits (every HART reply's second byte).
constexpr std::int64_t kMalfunction = 0x80;
constexpr std::int64_t kConfigurationChanged = 0x40;
constexpr std::int64_t kLoopCurrentFixed = 0x08;
constexpr std::int64_t kLoopCurrentSaturated = 0x04;

constexpr std::string_view kDeviceStatus = "device_status";
// The order of these names matters. ReadDeviceStatus reads the first one, and the diagnostic text
// is searched byte by byte in this order.
constexpr std::array<std::string_view, 5> kDeviceSpecific = {"xmtr_specific_status_0", "xmtr_specific_status_1",
                                                              "xmtr_specific_status_2", "xmtr_specific_status_3",
                                                              "xmtr_specific_status_4"};
constexpr std::string_view kDiagnosticCode = "vh90_diagnostic_code";

// This relies on the Severity enumerators rising in integer value with their gravity.
Severity Max(Severity a, Severity b) { return static_cast<int>(a) > static_cast<int>(b) ? a : b; }

// Gathers the fixed-output and bad-output flags across all output classes of one bit.
struct Output {
  bool fixed = false;
  bool bad = false;
};

}  // namespace

std::string_view SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::None: return "ok";
    case Severity::Information: return "info";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
  }
  // Reached only for a value outside the four enumerators.
  return "ok";
}

std::string StatusClassName(std::int32_t code) {
  // A code with no known name becomes "class " plus its number.
  if (auto name = hart::NameOf(hart::kStatusClassNames, code); !name.empty()) return std::string(name);
  return "class " + std::to_string(code);
}

Severity StatusByte::Worst() const {
  Severity worst = Severity::None;
  for (const auto& bit : set) worst = Max(worst, bit.severity);
  // Set bits that no entry names count at least as Information.
  if (!unnamed.empty()) worst = Max(worst, Severity::Information);
  return worst;
}

StatusByte DecodeStatusByte(Host& host, const std::string& variable, TextPicker& texts) {
  // Looking the name up first throws for an unknown variable before Rebuild is tried.
  host.Variable(variable);  // HostFailure for an unknown name
  host.Rebuild(Kind::Variable, variable);
  StatusByte out;
  out.variable = variable;
  auto v = host.Variable(variable);
  auto label = v->Label();
  // A missing or blank label falls back to the variable name.
  out.label = label && !Trimmed(*label).empty() ? Trimmed(texts(*label)) : variable;
  // Only what the host holds: decoding never reads from the device.
  hart::Variant value = v->HoldsValue() ? v->Value().Deref() : hart::Variant();
  // A value that is not held, or not numeric, decodes as 0, so no bit counts as set.
  out.value = value.IsNumeric() ? value.ToInteger() : 0;
  std::int64_t named = 0;
  // named gathers the masks of every described entry, set or not, so that set bits with no entry
  // can be found afterwards.
  for (const auto& entry : v->TypeSpec()->BitEnumValues()) {
    std::int32_t mask = entry->Mask();
    auto classes = entry->StatusClasses();
    std::string text = Trimmed(texts(entry->Description()));
    // An entry with neither a description nor status classes is not counted as named. If its bit
    // is set, it shows up in unnamed instead.
    if (text.empty() && !classes) continue;  // a spare bit
    named |= mask;
    if (!(out.value & mask)) continue;
    StatusBit bit;
    bit.mask = mask;
    bit.text = text;
    // A set bit starts at Information; its status classes and output flags can only raise it.
    Severity severity = Severity::Information;
    Output output;
    if (classes) {
      for (std::int32_t code : classes->StatusOn()) {
        bit.classes.push_back(StatusClassName(code));
        switch (code) {
          // Hardware, software, uncorrectable and communication-error classes make the bit an
          // Error; the classes in the next case make it a Warning.
          case hart::kHardwareStatus: case hart::kSoftwareStatus: case hart::kUncorrectableStatus:
          case hart::kCommErrorStatus:
            severity = Max(severity, Severity::Error);
            break;
          case hart::kProcessStatus: case hart::kModeStatus: case hart::kDataStatus: case hart::kStateStatus:
          case hart::kSelfCorrectingStatus: case hart::kCorrectableStatus:
            severity = Max(severity, Severity::Warning);
            break;
          // Any other class is recorded by name but leaves the severity unchanged.
          default: break;
        }
      }
      auto list = classes->OutputClasses();
      // A missing output-class list counts as empty.
      for (std::int32_t i = 0, n = list ? list->Count() : 0; i < n; ++i) {
        auto oc = list->Item(i);
        output.fixed |= oc->Flag(hart::kFixedOutput);
        output.bad |= oc->Flag(hart::kBadOutput);
      }
    }
    if (output.fixed) bit.classes.emplace_back(hart::NameOf(hart::kOutputFlagNames, hart::kFixedOutput));
    if (output.bad) bit.classes.emplace_back(hart::NameOf(hart::kOutputFlagNames, hart::kBadOutput));
    // A fixed or bad output raises the bit to at least Warning.
    if (output.fixed || output.bad) severity = Max(severity, Severity::Warning);
    // A malfunction is an error whatever classes the entry names.
    if (variable == kDeviceStatus && mask == kMalfunction) severity = Severity::Error;
    bit.severity = severity;
    out.set.push_back(std::move(bit));
  }
  // Only the low eight bits are scanned. For example, a value 0x05 whose entries name only 0x01
  // gives unnamed = [0x04].
  for (std::int32_t mask = 1; mask <= 0x80; mask <<= 1)
    if ((out.value & mask) && !(named & mask)) out.unnamed.push_back(mask);
  return out;
}

// All six bytes count here, whether or not the more-status bit is set.
Severity DeviceStatus::Worst() const {
  Severity worst = device_status.Worst();
  for (const auto& b : device_specific) worst = Max(worst, b.Worst());
  return worst;
}

DeviceStatus DecodeDeviceStatus(Host& host, TextPicker& texts) {
  DeviceStatus out;
  out.device_status = DecodeStatusByte(host, std::string(kDeviceStatus), texts);
  for (auto name : kDeviceSpecific) out.device_specific.push_back(DecodeStatusByte(host, std::string(name), texts));
  {
    // An unheld or non-numeric code reads as 0, which leaves diagnostic_text empty.
    auto code = host.Variable(kDiagnosticCode);
    hart::Variant value = code->HoldsValue() ? code->Value().Deref() : hart::Variant();
    out.diagnostic_code = value.IsNumeric() ? value.ToInteger() : 0;
  }
  // The device-specific entries begin with their diagnostic code ("613: Operating Mode ...").
  if (out.diagnostic_code != 0) {
    std::string prefix = std::to_string(out.diagnostic_code) + ":";
    for (auto name : kDeviceSpecific) {
      for (const auto& entry : host.Variable(name)->TypeSpec()->BitEnumValues()) {
        std::string text = Trimmed(texts(entry->Description()));
        if (text.starts_with(prefix)) out.diagnostic_text = Trimmed(text.substr(prefix.size()));
      }
      if (!out.diagnostic_text.empty()) break;
    }
  }
  // These three flags come from the field device status byte alone.
  out.loop_current_fixed = out.device_status.value & kLoopCurrentFixed;
  out.loop_current_saturated = out.device_status.value & kLoopCurrentSaturated;
  out.configuration_changed = out.device_status.value & kConfigurationChanged;
  return out;
}

// The device-specific bytes count only while the status byte sets kMoreStatusAvailable. Unnamed
// bits can raise the severity but add no condition text.
StatusSummary SummaryWhileMoreStatus(const DeviceStatus& status) {
  StatusSummary out;
  out.severity = status.device_status.Worst();
  for (const auto& bit : status.device_status.set) out.conditions.push_back(bit.text);
  if (status.device_status.value & kMoreStatusAvailable) {
    for (const auto& byte : status.device_specific) {
      out.severity = Max(out.severity, byte.Worst());
      for (const auto& bit : byte.set) out.conditions.push_back(bit.text);
    }
  }
  return out;
}

DeviceStatus ReadDeviceStatus(comm::DeviceLink& link, TextPicker& texts) {
  // One read of the device-specific bytes brings all five and the status byte; the diagnostic
  // code comes with its own command.
  link.Read(std::string(kDeviceSpecific.front()));
  // The results of both reads are not checked here; the decode uses whatever the host then holds.
  link.Read(std::string(kDiagnosticCode));
  return DecodeDeviceStatus(link.HostObject(), texts);
}

namespace {

// Each set bit becomes an object; unnamed set bits are listed as bare masks.
Json ByteJson(const StatusByte& b) {
  Json bits = Json::array();
  for (const auto& bit : b.set)
    bits.push_back({{"mask", bit.mask}, {"text", bit.text}, {"classes", bit.classes},
                    {"severity", SeverityWord(bit.severity)}});
  return {{"variable", b.variable}, {"label", b.label}, {"value", b.value}, {"bits", bits}, {"unnamed_bits", b.unnamed}};
}

}  // namespace

Json DeviceStatusJson(const DeviceStatus& status) {
  Json specific = Json::array();
  for (const auto& b : status.device_specific) specific.push_back(ByteJson(b));
  // This severity comes from DeviceStatus::Worst, which counts the device-specific bytes even
  // without the more-status bit, unlike SummaryWhileMoreStatus.
  return {{"severity", SeverityWord(status.Worst())},
          {"device_status", ByteJson(status.device_status)},
          {"device_specific", specific},
          {"diagnostic_code", {{"code", status.diagnostic_code}, {"text", status.diagnostic_text}}},
          {"loop_current", {{"fixed", status.loop_current_fixed}, {"saturated", status.loop_current_saturated}}},
          {"configuration_changed", status.configuration_changed}};
}

}  // namespace hostkit
