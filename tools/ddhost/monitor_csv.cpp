/*
 * Turns monitor samples into CSV text. The header gives two columns per variable, its value and
 * then its unit, followed by device_status and status. Each row fills the same columns from a
 * sample, so a row lines up with its header only when the sample's values come in the header's
 * order. Fields are quoted only when they need it.
 */
#include "monitor_csv.hpp"

#include <iomanip>
#include <sstream>

namespace ddhost {

namespace {

// A field is quoted only when it holds a comma, a double quote or a newline, and each inner quote
// is doubled: a"b becomes "a""b", while plain text passes through unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string StatusHex(std::int64_t value) {
  std::ostringstream s;
  // setw(2) with fill '0' pads to at least two hex digits: 5 gives "0x05", 0x40 gives "0x40", and
  // 0x140 stays "0x140".
  s << "0x" << std::uppercase << std::hex << std::setw(2) << std::setfill('0') << value;
  return s.str();
}

std::string MonitorSummary(const hostkit::MonitorSample& s) {
  // A sample with an error is summarised as "no answer" whatever its severity or status. The
  // status byte is appended only when it is nonzero.
  if (!s.error.empty()) return "no answer";
  std::string text(hostkit::SeverityWord(s.severity));
  if (s.device_status != 0) text += " " + StatusHex(s.device_status);
  return text;
}

std::string MonitorCsvHeader(const std::vector<std::string>& variables) {
  std::string line = "time";
  for (const auto& name : variables) line += "," + name + "," + name + "_unit";
  return line + ",device_status,status\n";
}

std::string MonitorCsvRow(const hostkit::MonitorSample& sample) {
  std::string line = hostkit::IsoTime(sample.time);
  // A value the sample does not hold leaves an empty text field, but its unit column is still
  // written, so every row keeps two columns per variable.
  for (const auto& v : sample.values) line += "," + CsvField(v.held ? v.text : "") + "," + CsvField(v.unit);
  return line + "," + StatusHex(sample.device_status) + "," + CsvField(MonitorSummary(sample)) + "\n";
}

}  // namespace ddhost
