/*
 * Samples the device on a worker thread while pages listen, and keeps a bounded history for the
 * chart and the CSV. Run waits on the event hub for listeners, takes one Sample, then sleeps until
 * kInterval has passed since the sample started, but at least kPause after it ended. Sample opens
 * a short device session, builds the Monitor on first use and appends to history_ under
 * history_mutex_. It then publishes the sample once per listening language; a busy device or any
 * failure is published as an error event instead. History and Csv read the kept samples under the
 * same mutex.
 */
#include "monitor_job.hpp"

#include <algorithm>

#include "hostkit/session/status.hpp"
#include "monitor_csv.hpp"

namespace ddhost::web {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSessionWait = 500ms;  // the monitor gives way to a method or a long request
constexpr auto kPause = 200ms;        // at least this between samples: other requests get the device

// Wall-clock seconds since the epoch, used as the sample time. steady_clock is used only for
// pacing.
double Now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

}  // namespace

void MonitorJob::Start(Language language) {
  std::lock_guard<std::mutex> guard(worker_mutex_);
  // Set before the thread starts, so Run reads it without a lock.
  language_ = language;
  worker_ = std::thread([this] { Run(); });
}

void MonitorJob::Shutdown() {
  std::lock_guard<std::mutex> guard(worker_mutex_);
  if (worker_.joinable()) worker_.join();
}

// Pacing example: a sample that took 300 ms gives max(start+1000, end+200) = start+1000, a 700 ms
// sleep. One that took 1100 ms gives end+200, a 200 ms sleep. The loop ends when waiting or
// sleeping returns false.
void MonitorJob::Run() {
  while (events_.WaitForListeners(60s)) {
    // Woke with nobody listening: back to waiting without touching the device.
    if (!events_.Listened()) continue;
    auto started = Clock::now();
    Sample();
    auto next = std::max(started + kInterval, Clock::now() + kPause);
    if (!events_.Sleep(std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()))) break;
  }
}

void MonitorJob::Sample() {
  // Taken before the session wait, so a busy event still carries the time of the attempt.
  double now = Now();
  try {
    WebDevice::Session session(device_, kSessionWait, "monitoring");
    // The Monitor is built under the session on the first sample that gets the device. variables_
    // is then replaced by the monitor's own list, so History and Csv name the columns the samples
    // actually hold.
    if (!monitor_) {
      monitor_ = std::make_unique<hostkit::Monitor>(device_.Connection().Link(), std::vector<std::string>{}, language_);
      std::lock_guard<std::mutex> guard(history_mutex_);
      variables_ = monitor_->Variables();
    }
    auto sample = monitor_->Take(now);
    {
      std::lock_guard<std::mutex> guard(history_mutex_);
      history_.push_back(sample);
      while (history_.size() > kHistory) history_.pop_front();
    }
    // One event per listening language, each built with that language's labels and status texts.
    for (Language language : events_.Languages())
      events_.Publish("monitor", SampleJson(monitor_->Variables(), sample, language), language);
  } catch (const ApiError& e) {
    // Busy: a method holds the device. No values this time.
    events_.Publish("monitor", {{"time", now}, {"busy", e.failure() == Failure::Busy}, {"error", e.what()}});
  } catch (const std::exception& e) {
    // A failure outside the device's answers (those are the sample's error): no values either.
    events_.Publish("monitor", {{"time", now}, {"busy", false}, {"error", e.what()}});
  }
}

// Each variable's entry is WebDevice::Value plus its label. The sample's time, device_status and
// error are laid over the decoded status words, and busy is false because the device answered.
Json MonitorJob::SampleJson(const std::vector<std::string>& variables, const hostkit::MonitorSample& sample,
                            Language language) {
  Json values = Json::array();
  for (const auto& name : variables) {
    Json value = device_.Value(name, language);
    value["label"] = device_.Label(name, language);
    values.push_back(value);
  }
  // The status in words in the page's language, decoded from what the monitor just read.
  hostkit::TextPicker texts(language);
  Json out = StatusWords(hostkit::DecodeDeviceStatus(device_.Host(), texts));
  out.update({{"time", sample.time},
              {"busy", false},
              {"values", values},
              {"device_status", sample.device_status},
              {"error", sample.error}});
  return out;
}

// Copies the names and samples under the lock, then builds the JSON outside it, so label lookups
// do not hold up the sampler. Values the sample did not hold become null. "latest" stays null when
// nothing has been sampled yet.
Json MonitorJob::History(Language language) {
  std::vector<std::string> variables;
  std::deque<hostkit::MonitorSample> history;
  {
    std::lock_guard<std::mutex> guard(history_mutex_);
    variables = variables_;
    history = history_;
  }
  Json out_variables = Json::array();
  for (const auto& name : variables) out_variables.push_back({{"name", name}, {"label", device_.Label(name, language)}});
  Json samples = Json::array();
  for (const auto& s : history) {
    Json numbers = Json::array(), units = Json::array();
    for (const auto& v : s.values) {
      numbers.push_back(v.held ? hostkit::VariantJson(v.value) : Json());
      units.push_back(v.unit);
    }
    samples.push_back({{"time", s.time},
                       {"values", numbers},
                       {"units", units},
                       {"device_status", s.device_status},
                       {"severity", std::string(hostkit::SeverityWord(s.severity))},
                       {"error", s.error}});
  }
  Json latest;
  if (!history.empty()) latest = SampleJson(variables, history.back(), language);
  return {{"interval", std::chrono::duration<double>(kInterval).count()},
          {"kept", kHistory},
          {"variables", out_variables},
          {"samples", samples},
          {"latest", latest}};
}

// Holds history_mutex_ for the whole build, so the header and rows come from one consistent state.
std::string MonitorJob::Csv() {
  std::lock_guard<std::mutex> guard(history_mutex_);
  std::string out = MonitorCsvHeader(variables_);
  for (const auto& s : history_) out += MonitorCsvRow(s);
  return out;
}

}  // namespace ddhost::web
