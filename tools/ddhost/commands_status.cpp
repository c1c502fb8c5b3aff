// ddhost status and monitor: the device's state in words, and its values watched over time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>

#include "ddhost.hpp"
#include "hostkit/session/monitor.hpp"
#include "hostkit/session/status.hpp"
#include "monitor_csv.hpp"

namespace ddhost {

namespace {

using hostkit::Severity;

// Parsed values shared by status and monitor; only the running subcommand's fields matter.
struct Options {
  // The device choice starts as "sim", so both commands use the simulated device unless --device
  // names another.
  DeviceChoice device = [] {
    DeviceChoice sim;
    sim.device = "sim";
    return sim;
  }();
  std::string lang;
  bool json = false;
  std::vector<std::string> names;  // monitor
  double interval = 1;
  int count = 0;  // 0: until Ctrl-C
  std::string csv;
};

// Exit code of status when the worst severity is Error, so scripts can tell a device error from a
// failed run (1).
constexpr int kErrorStatus = 3;
constexpr std::size_t kLabelWidth = 24;

std::string Padded(const std::string& text, std::size_t width) { return hostkit::PadRight(text, width); }

// Prints one line per set bit, with the severity padded to 8, the text padded to width and the
// classes in brackets; each bit mask without a text becomes an "info" line.
void PrintByte(std::ostream& out, const hostkit::StatusByte& b, std::size_t width, const std::string& indent) {
  for (const auto& bit : b.set) {
    std::string classes;
    for (const auto& c : bit.classes) classes += (classes.empty() ? "" : ", ") + c;
    out << indent << Padded(std::string(hostkit::SeverityWord(bit.severity)), 8) << Padded(bit.text, width);
    if (!classes.empty()) out << "  [" << classes << "]";
    out << "\n";
  }
  for (auto mask : b.unnamed) out << indent << Padded("info", 8) << "bit " << mask << " (no entry)\n";
}

// Reads the status once and closes the link before printing; the JSON and text forms give the same
// exit code.
int Status(const Global& g, const Options& o) {
  hostkit::TextPicker texts(LanguageOption(o.lang));
  auto host = OpenHost(g);
  auto connection = ConnectIfAsked(host, o.device);
  hostkit::DeviceStatus status = hostkit::ReadDeviceStatus(connection->Link(), texts);
  connection->Close();
  Severity worst = status.Worst();
  if (o.json) {
    std::cout << hostkit::DeviceStatusJson(status).dump(2) << "\n";
    if (texts.FellBack()) std::cerr << texts.FallbackNote() << "\n";
    return worst == Severity::Error ? kErrorStatus : 0;
  }
  // The text column is sized from the set bits of all bytes, including device-specific bytes that
  // are skipped below because their value is 0.
  std::size_t width = 0;
  auto widen = [&](const hostkit::StatusByte& b) {
    for (const auto& bit : b.set) width = std::max(width, hostkit::DisplayWidth(bit.text));
  };
  widen(status.device_status);
  for (const auto& b : status.device_specific) widen(b);
  // The column is capped at 60 display columns.
  width = std::min<std::size_t>(width, 60);

  auto& out = std::cout;
  out << Padded(status.device_status.label, kLabelWidth) << StatusHex(status.device_status.value) << "  "
      << hostkit::SeverityWord(status.device_status.Worst()) << "\n";
  PrintByte(out, status.device_status, width, "  ");
  for (const auto& b : status.device_specific) {
    // Device-specific bytes with value 0 are not printed; if all of them are 0, a single "none
    // set" line stands in for them.
    if (b.value == 0) continue;
    out << Padded(b.label, kLabelWidth) << StatusHex(b.value) << "  " << hostkit::SeverityWord(b.Worst()) << "\n";
    PrintByte(out, b, width, "  ");
  }
  auto say = [&](std::string_view english) { return hostkit::HostText(texts.language(), english); };
  bool specific = std::any_of(status.device_specific.begin(), status.device_specific.end(),
                              [](const hostkit::StatusByte& b) { return b.value != 0; });
  if (!specific) out << Padded(say("Device-specific status"), kLabelWidth) << say("none set") << "\n";
  out << Padded(say("Diagnostic code"), kLabelWidth) << status.diagnostic_code;
  if (!status.diagnostic_text.empty()) out << "  " << status.diagnostic_text;
  out << "\n";
  std::string loop = say(status.loop_current_fixed ? "fixed" : "follows the measurement");
  // The four cases: fixed and saturated gives "fixed, saturated", saturated alone gives
  // "saturated", fixed alone gives "fixed", and neither gives "follows the measurement".
  if (status.loop_current_saturated) loop = say(status.loop_current_fixed ? "fixed, saturated" : "saturated");
  out << Padded(say("Loop current"), kLabelWidth) << loop << "\n";
  out << Padded(say("Configuration"), kLabelWidth) << say(status.configuration_changed ? "changed" : "unchanged")
      << "\n";
  out << Padded(say("Summary"), kLabelWidth) << hostkit::SeverityWord(worst) << "\n";
  if (texts.FellBack()) out << texts.FallbackNote() << "\n";
  return worst == Severity::Error ? kErrorStatus : 0;
}

// ---- monitor --------------------------------------------------------------------------------------

volatile std::sig_atomic_t stop_monitor = 0;
// Only sets the flag; the sampling loop and WaitUntil poll it.
void OnStop(int) { stop_monitor = 1; }

// Wall-clock seconds since the epoch with a fractional part, used both for scheduling and as the
// sample's time.
double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Waits until `until` (seconds since the epoch) or Ctrl-C.
void WaitUntil(double until) {
  // Sleeps at most 0.1 s at a time, so Ctrl-C is noticed within about 100 ms.
  while (!stop_monitor) {
    double left = until - Now();
    if (left <= 0) return;
    double step = std::min(left, 0.1);
    // Splits the step into whole seconds and nanoseconds: 0.1 gives {0, 100000000}.
    timespec t{static_cast<time_t>(step), static_cast<long>((step - std::floor(step)) * 1e9)};
    nanosleep(&t, nullptr);
  }
}

// Resolves the names, builds the monitor and opens the CSV before sampling starts, so bad names or
// an unwritable file fail before the first sample.
int MonitorCommand(const Global& g, const Options& o) {
  if (o.interval < 0) throw UsageError("--interval must not be negative");
  if (o.count < 0) throw UsageError("--count must not be negative");
  hostkit::Language language = LanguageOption(o.lang);
  auto host = OpenHost(g);
  std::vector<std::string> names;
  // Typed names are resolved against the model before connecting, so a misspelled name fails
  // without opening the device link.
  for (const auto& typed : o.names) names.push_back(ResolveItem(*host, Kind::Variable, typed));
  auto connection = ConnectIfAsked(host, o.device);
  std::unique_ptr<hostkit::Monitor> monitor;
  try {
    monitor = std::make_unique<hostkit::Monitor>(connection->Link(), names, language);
  } catch (const hostkit::EntryRefused& e) {
    throw UsageError(e.what());
  }
  auto labels = monitor->Labels();

  std::ofstream csv;
  if (!o.csv.empty()) {
    csv.open(o.csv);
    if (!csv) throw UsageError("--csv: cannot write " + o.csv);
    csv << MonitorCsvHeader(monitor->Variables());
  }

  bool live = isatty(STDOUT_FILENO) != 0;
  struct sigaction action = {}, previous = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  // The previous SIGINT handler is saved and put back after the loop, so Ctrl-C ends only the
  // sampling, not the whole process.
  sigaction(SIGINT, &action, &previous);
  // Cleared here in case an earlier run left the flag set.
  stop_monitor = 0;

  // Columns: time, then each value with its unit, then the status; widths grow as values come.
  std::vector<std::size_t> widths(labels.size() + 1);
  for (std::size_t i = 0; i < labels.size(); ++i) widths[i] = hostkit::DisplayWidth(labels[i]);
  // The status column starts 6 wide, the width of its "STATUS" heading.
  widths.back() = 6;
  // The time column is padded to 12; the last cell is left unpadded to avoid trailing blanks.
  // Widths only grow, so later rows can push columns wider but never narrower.
  auto row = [&](const std::string& first, const std::vector<std::string>& cells) {
    std::string line = Padded(first, 12);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      widths[i] = std::max(widths[i], hostkit::DisplayWidth(cells[i]));
      line += "  " + (i + 1 == cells.size() ? cells[i] : Padded(cells[i], widths[i]));
    }
    return line;
  };
  std::vector<std::string> heading = labels;
  heading.push_back("STATUS");
  // Prime the widths with one pass over the heading, then print it.
  if (!live) std::cout << row("TIME", heading) << "\n";
  std::size_t drawn = 0;  // lines of the live view on screen
  int errors = 0;
  // Each deadline is the previous one plus the interval, so slow samples do not shift later ones;
  // an interval of 0 samples back to back, and count 0 never ends the loop.
  double next = Now();
  for (int n = 0; !stop_monitor && (o.count == 0 || n < o.count); ++n) {
    if (n > 0) {
      next += o.interval;
      WaitUntil(next);
      if (stop_monitor) break;
    }
    double now = Now();
    auto sample = monitor->Take(now);
    if (!sample.error.empty()) ++errors;
    std::vector<std::string> cells;
    for (const auto& v : sample.values) cells.push_back(v.Shown());
    cells.push_back(MonitorSummary(sample));
    // Keeps the 12 characters from index 11, the time of day after the date part of the ISO 8601
    // stamp.
    std::string clock = hostkit::IsoTime(now).substr(11, 12);
    if (live) {
      // One block redrawn in place: a line per value, the status and its conditions.
      if (drawn) std::cout << "\033[" << drawn << "A";
      std::vector<std::string> lines;
      lines.push_back("monitor " + clock + "  (Ctrl-C to stop)");
      std::size_t w = 0;
      for (const auto& l : labels) w = std::max(w, hostkit::DisplayWidth(l));
      for (std::size_t i = 0; i < labels.size(); ++i) lines.push_back("  " + Padded(labels[i], w) + "  " + cells[i]);
      lines.push_back("  " + Padded("STATUS", w) + "  " + cells.back());
      for (const auto& c : sample.conditions) lines.push_back("    " + c);
      if (!sample.error.empty()) lines.push_back("  " + sample.error);
      for (const auto& l : lines) std::cout << "\033[2K" << l << "\n";
      // When the block shrinks, for example when a condition clears, the leftover lines are
      // blanked; drawn keeps the largest height so the next redraw starts at the top.
      for (std::size_t i = lines.size(); i < drawn; ++i) std::cout << "\033[2K\n";
      drawn = std::max(drawn, lines.size());
      std::cout << std::flush;
    } else {
      std::cout << row(clock, cells) << "\n" << std::flush;
      if (!sample.error.empty()) std::cerr << "ddhost: " << sample.error << "\n";
    }
    if (csv.is_open()) {
      // Flushed after every row, so the file holds every sample taken even if the process is
      // killed.
      csv << MonitorCsvRow(sample) << std::flush;
    }
  }
  sigaction(SIGINT, &previous, nullptr);
  if (monitor->Texts().FellBack()) std::cout << monitor->Texts().FallbackNote() << "\n";
  connection->Close();
  if (csv.is_open()) {
    csv.close();
    // A write error is only known once the file closes; it turns into a failure after the link is
    // already closed.
    if (!csv) throw HostFailure("--csv: writing " + o.csv + " failed");
  }
  // Exit 1 if any sample reported an error, even if later samples succeeded.
  return errors ? 1 : 0;
}

}  // namespace

// status and monitor share one Options object, which works because only one subcommand runs per
// invocation.
void AddStatusCommands(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<Options>();
  auto* status = app.add_subcommand(
      "status", "the device's status in words: status bits, device-specific status, diagnostic code (exit 3: an error)");
  status->add_flag("--json", o->json, "print JSON");
  AddLanguageOption(status, o->lang);
  AddDeviceChoice(status, o->device, kLinkDeviceHelp);
  out.push_back({status, [&g, o] { return Status(g, *o); }});

  auto* monitor = app.add_subcommand(
      "monitor", "watch the primary value, percent of range, loop current, status (and NAMEs) until Ctrl-C");
  monitor->add_option("names", o->names, "more variables to watch");
  monitor->add_option("--interval", o->interval, "seconds between samples (default 1)");
  monitor->add_option("--count", o->count, "stop after N samples (default: until Ctrl-C)");
  monitor->add_option("--csv", o->csv, "also write every sample to FILE as CSV (ISO 8601 UTC times)");
  AddLanguageOption(monitor, o->lang);
  AddDeviceChoice(monitor, o->device, kLinkDeviceHelp);
  out.push_back({monitor, [&g, o] { return MonitorCommand(g, *o); }});
}

}  // namespace ddhost
