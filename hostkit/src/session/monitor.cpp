/*
 * Watches a device by sampling a fixed list of variables. The constructor settles the list and the
 * plan of read commands that carries it. Labels gives a display name for each variable. Take sends
 * the plan, decodes the status byte and, when the device flags more status, reads the
 * device-specific bytes before summarising. Values are then taken from what the host holds after
 * the sends. IsoTime formats a sample's time as UTC with milliseconds.
 */
#include "hostkit/session/monitor.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "hostkit/entries.hpp"
#include "hostkit/session/device_link.hpp"

namespace hostkit {

// The default variables come first, then each extra name not already listed, in the given order. A
// name that no read command carries throws here, before any sampling starts.
Monitor::Monitor(comm::DeviceLink& link, const std::vector<std::string>& extra, Language language)
    : link_(link), texts_(language) {
  Host& host = link.HostObject();
  variables_.assign(std::begin(kMonitorVariables), std::end(kMonitorVariables));
  for (const auto& name : extra) {
    host.Variable(name);  // HostFailure for an unknown name
    // An extra that duplicates a default or an earlier extra is dropped, so each variable is read
    // and shown once.
    if (std::find(variables_.begin(), variables_.end(), name) == variables_.end()) variables_.push_back(name);
  }
  for (const auto& name : variables_)
    if (!link.ReadRoute(name)) throw EntryRefused(name + " cannot be read from the device: no read command carries it");
  // Only the route of each step of the cover is kept; Take sends them in this order.
  for (auto& step : host.Routes().Cover(variables_)) plan_.push_back(std::move(step.route));
}

std::vector<std::string> Monitor::Labels() {
  Host& host = link_.HostObject();
  std::vector<std::string> labels;
  for (const auto& name : variables_) {
    // The variable is rebuilt first, so its label is taken as the variable is built from the
    // values held now.
    host.Rebuild(Kind::Variable, name);
    auto label = host.Variable(name)->Label();
    std::string text = label ? Trimmed(texts_(*label)) : std::string();
    // A missing label, or one that trims to nothing, falls back to the variable's own name.
    labels.push_back(text.empty() ? name : text);
  }
  return labels;
}

MonitorSample Monitor::Take(double time) {
  Host& host = link_.HostObject();
  MonitorSample sample;
  sample.time = time;
  // Only the first refusal is kept as the sample's error. Later failures return false but leave
  // that message in place.
  auto send = [&](const Route& route) {
    SendOutcome outcome = link_.SendRoute(route, true);
    if (!outcome.answered || !Accepted(host, route.command, outcome.response_code)) {
      if (sample.error.empty()) sample.error = Refusal(host, "monitor", route.command, outcome);
      return false;
    }
    return true;
  };
  // A failed route does not stop the loop; the remaining routes are still sent.
  for (const auto& route : plan_) send(route);
  DeviceStatus status = DecodeDeviceStatus(host, texts_);
  // The extra read happens only when every planned route succeeded and the status byte sets
  // kMoreStatusAvailable. The status is decoded again only if that read succeeded.
  if (sample.error.empty() && (status.device_status.value & kMoreStatusAvailable)) {
    if (auto route = link_.ReadRoute("xmtr_specific_status_0"); route && send(*route))
      status = DecodeDeviceStatus(host, texts_);
  }
  sample.device_status = status.device_status.value;
  StatusSummary summary = SummaryWhileMoreStatus(status);
  sample.severity = summary.severity;
  sample.conditions = std::move(summary.conditions);
  // The values follow the order of variables_, which is the same order as Labels.
  for (const auto& name : variables_) sample.values.push_back(DisplayValue(host, name, texts_));
  return sample;
}

std::string IsoTime(double seconds) {
  double whole = std::floor(seconds);
  auto t = static_cast<std::time_t>(whole);
  // The fraction is rounded to milliseconds and may reach 1000. For example, 12.9996 s gives whole
  // 12 and lround(999.6) = 1000, which is carried to 13 s and .000.
  int millis = static_cast<int>(std::lround((seconds - whole) * 1000));
  if (millis == 1000) {
    ++t;
    millis = 0;
  }
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[40];
  std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  // The milliseconds and "Z" are written right after the n characters that strftime put in the
  // buffer.
  std::snprintf(buffer + n, sizeof buffer - n, ".%03dZ", millis);
  return buffer;
}

}  // namespace hostkit
