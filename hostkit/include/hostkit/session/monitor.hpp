// Watching a device: the primary value, percent of range, loop current, the device status and
// any variables named, read again and again with the fewest transactions that carry them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostkit/language.hpp"
#include "hostkit/routes.hpp"
#include "hostkit/session/status.hpp"
#include "hostkit/value_text.hpp"

namespace hostkit {

namespace comm {
class DeviceLink;
}

// The variables every sample shows first: primary value, percent of range, loop current.
inline constexpr const char* kMonitorVariables[] = {"vh00_measured_parameter", "percent_range", "output_current"};

struct MonitorSample {
  double time = 0;                  // seconds since the epoch, as the caller gave it
  std::vector<ValueDisplay> values;  // one per variable, in the monitor's order
  std::int64_t device_status = 0;   // the status byte of the last reply
  Severity severity = Severity::None;
  std::vector<std::string> conditions;  // texts of the set status bits (device-specific ones too)
  std::string error;                    // not empty: the device did not deliver; values are stale
};

class Monitor {
 public:
  // The standard variables followed by `extra` (HostFailure for a name that is no variable,
  // EntryRefused for one no read command carries).
  Monitor(comm::DeviceLink& link, const std::vector<std::string>& extra, Language language);

  const std::vector<std::string>& Variables() const { return variables_; }
  // The variables' labels in the monitor's language.
  std::vector<std::string> Labels();
  // The transactions of one sample, in the order sent: the fewest read commands that together
  // carry every variable. The device-specific status bytes are read only when the device says
  // more status is available.
  const std::vector<Route>& Plan() const { return plan_; }

  MonitorSample Take(double time);
  // Whether the last sample fell back to English for a text.
  const TextPicker& Texts() const { return texts_; }

 private:
  comm::DeviceLink& link_;
  std::vector<std::string> variables_;
  std::vector<Route> plan_;
  TextPicker texts_;
};

// "2026-12-13T05:40:12.250Z".
std::string IsoTime(double seconds_since_epoch);

}  // namespace hostkit
