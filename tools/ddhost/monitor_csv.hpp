// The monitor's samples as CSV, one format for `ddhost monitor --csv` and the page's download:
// time, then each variable's text and unit, then the status byte and its summary.
#pragma once

#include <string>
#include <vector>

#include "hostkit/session/monitor.hpp"

namespace ddhost {

// "time,vh00_measured_parameter,vh00_measured_parameter_unit,...,device_status,status\n".
std::string MonitorCsvHeader(const std::vector<std::string>& variables);
// One line for a sample, with its newline.
std::string MonitorCsvRow(const hostkit::MonitorSample& sample);
// "ok", "warning 0x40", "no answer" (the device did not deliver).
std::string MonitorSummary(const hostkit::MonitorSample& sample);
// "0x40".
std::string StatusHex(std::int64_t value);

}  // namespace ddhost
