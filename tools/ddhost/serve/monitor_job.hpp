// The live monitor of the open pages: while at least one page listens to the events, the primary
// value, percent of range, loop current and status are sampled once a second (hostkit's Monitor,
// under the session lock like every other transaction) and published as "monitor" events in each
// listening page's language. Nothing is sent while no page listens. The last minutes are kept
// for the trend chart and the CSV download.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "events.hpp"
#include "hostkit/session/monitor.hpp"
#include "web_device.hpp"

namespace ddhost::web {

class MonitorJob {
 public:
  static constexpr std::chrono::milliseconds kInterval{1000};
  static constexpr std::size_t kHistory = 600;  // ten minutes of samples

  MonitorJob(WebDevice& device, EventHub& events) : device_(device), events_(events) {}
  ~MonitorJob() { Shutdown(); }
  MonitorJob(const MonitorJob&) = delete;
  MonitorJob& operator=(const MonitorJob&) = delete;

  // Starts sampling whenever a page listens; the CSV's texts are in `language`.
  void Start(Language language);
  // Ends the sampling (the event hub must be closed first, or it waits for the next sample).
  void Shutdown();

  // The kept samples for the chart: the variables with their labels in `language`, each sample's
  // time, numbers, units and status (needs a Session).
  Json History(Language language);
  // The kept samples as CSV (the format of ddhost monitor --csv).
  std::string Csv();

 private:
  void Run();
  void Sample();
  // A sample of `variables` as the page shows it, its texts in `language` (needs a Session).
  Json SampleJson(const std::vector<std::string>& variables, const hostkit::MonitorSample& sample, Language language);
  WebDevice& device_;
  EventHub& events_;
  Language language_ = Language::English;
  std::unique_ptr<hostkit::Monitor> monitor_;  // built at the first sample, under the session
  std::mutex worker_mutex_;  // Start and Shutdown come from different threads
  std::thread worker_;
  std::mutex history_mutex_;  // guards the two below
  std::vector<std::string> variables_{std::begin(hostkit::kMonitorVariables), std::end(hostkit::kMonitorVariables)};
  std::deque<hostkit::MonitorSample> history_;
};

}  // namespace ddhost::web
