/*
 * Samples a fixed list of device variables using as few read commands as it can find. The
 * constructor fixes the variable list (the built-in ones, then extra names not already present)
 * and a plan: plain reads chosen greedily by how many still-missing variables they carry, then one
 * indexed route per variable that no plain read covers. Take sends the whole plan, decodes device
 * status and reads values back in the same order Labels uses, so the two lists line up by
 * position. IsoTime formats a sample time as UTC with milliseconds.
 */
#include "hostkit/monitor.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "hostkit/entries.hpp"
#include "hostkit/hart/device_link.hpp"
#include "qvs/hart/trace.hpp"

namespace hostkit {

namespace {

constexpr std::int32_t kReadOperation = 0;
constexpr std::int32_t kVariableItem = 1;
constexpr std::int64_t kMoreStatusAvailable = 0x10;

// The variables each read command without an index carries in its reply.
std::map<std::int16_t, std::set<std::string>> PlainReads(Host& host) {
  std::map<std::int16_t, std::set<std::string>> reads;
  for (const auto& name : host.Names(Kind::Command)) {
    auto command = ProbeCommand(host, name);
    // Tracing stays paused for the rest of this iteration, while the probed command's attributes
    // are read.
    hart::Trace::Pause quiet;
    auto number = command->Number();
    auto transactions = command->Transactions();
    // Only the first transaction is examined, and commands without a number or not of the read
    // operation contribute nothing.
    if (!number || command->Operation() != kReadOperation || !transactions || transactions->Count() == 0) continue;
    auto transaction = transactions->Item(0);
    auto request = transaction->Request();
    if (request && request->Count() > 0) continue;  // addresses an element: taken from the routes
    auto reply = transaction->Reply();
    std::set<std::string> carried;
    for (std::int32_t i = 0, n = reply ? reply->Count() : 0; i < n; ++i) {
      auto item = reply->Item(i);
      // Only variable items that resolve to a reference count, and the set drops repeats within
      // one reply.
      if (item->Kind() == kVariableItem && item->Reference()) carried.insert(item->Reference()->Name());
    }
    reads[*number] = std::move(carried);
  }
  return reads;
}

}  // namespace

Monitor::Monitor(comm::DeviceLink& link, const std::vector<std::string>& extra, Language language)
    : link_(link), texts_(language) {
  Host& host = link.HostObject();
  variables_.assign(std::begin(kMonitorVariables), std::end(kMonitorVariables));
  for (const auto& name : extra) {
    host.Variable(name);  // HostFailure for an unknown name
    // A repeated name is kept once, at the position where it first appears.
    if (std::find(variables_.begin(), variables_.end(), name) == variables_.end()) variables_.push_back(name);
  }
  // Greedy cover: the command that carries most of what is still missing, then the lowest number.
  auto reads = PlainReads(host);
  std::set<std::string> missing(variables_.begin(), variables_.end());
  for (;;) {
    std::int16_t best = -1;
    std::size_t best_count = 0;
    for (const auto& [number, carried] : reads) {
      std::size_t count = static_cast<std::size_t>(
          std::count_if(carried.begin(), carried.end(), [&](const std::string& v) { return missing.count(v) > 0; }));
      // Strict comparison is what gives the lowest number on a tie, because the map is walked in
      // ascending order.
      if (count > best_count) {
        best = number;
        best_count = count;
      }
    }
    // Stops when no command adds anything, and whatever is left in missing can only be reached
    // through indexed routes.
    if (best_count == 0) break;
    plan_.push_back(Route{best, {}, {}});
    for (const auto& v : reads[best]) missing.erase(v);
  }
  // What no plain read carries: each by its own route, one send per element.
  for (const auto& name : variables_) {
    if (!missing.count(name)) continue;
    auto route = link.ReadRoute(name);
    if (!route) throw EntryRefused(name + " cannot be read from the device: no read command carries it");
    // Routes are compared on command and index, so two variables carried by the same element share
    // one send.
    bool same = std::any_of(plan_.begin(), plan_.end(), [&](const Route& r) {
      return r.command == route->command && r.index_variable == route->index_variable &&
             r.index_value == route->index_value;
    });
    if (!same) plan_.push_back(*route);
  }
}

std::vector<std::string> Monitor::Labels() {
  Host& host = link_.HostObject();
  std::vector<std::string> labels;
  hart::Trace::Pause quiet;
  for (const auto& name : variables_) {
    host.Rebuild(Kind::Variable, name);
    auto label = host.Variable(name)->Label();
    std::string text = label ? Trimmed(texts_(*label)) : std::string();
    labels.push_back(text.empty() ? name : text);
  }
  return labels;
}

MonitorSample Monitor::Take(double time) {
  Host& host = link_.HostObject();
  MonitorSample sample;
  sample.time = time;
  // Returns false on failure and records only the first refusal text, so later failures don't
  // overwrite it.
  auto send = [&](const Route& route) {
    SendOutcome outcome = link_.SendRoute(route, true);
    if (!outcome.answered || !Accepted(host, route.command, outcome.response_code)) {
      if (sample.error.empty()) sample.error = Refusal(host, "monitor", route.command, outcome);
      return false;
    }
    return true;
  };
  // Each route is sent even after an earlier one fails.
  for (const auto& route : plan_) send(route);
  DeviceStatus status = DecodeDeviceStatus(host, texts_);
  // The extra status read happens only when every planned send succeeded and bit 0x10 of the
  // device status is set; if that read fails, its refusal becomes the sample's error.
  if (sample.error.empty() && (status.device_status.value & kMoreStatusAvailable)) {
    if (auto route = link_.ReadRoute("xmtr_specific_status_0"); route && send(*route))
      status = DecodeDeviceStatus(host, texts_);
  }
  sample.device_status = status.device_status.value;
  sample.severity = status.Worst();
  for (const auto& bit : status.device_status.set) sample.conditions.push_back(bit.text);
  // Device-specific conditions are listed whenever that bit is set, whether or not the extra read
  // succeeded.
  if (status.device_status.value & kMoreStatusAvailable)
    for (const auto& byte : status.device_specific)
      for (const auto& bit : byte.set) sample.conditions.push_back(bit.text);
  for (const auto& name : variables_) sample.values.push_back(DisplayValue(host, name, texts_));
  return sample;
}

std::string IsoTime(double seconds) {
  double whole = std::floor(seconds);
  auto t = static_cast<std::time_t>(whole);
  // A fraction that rounds up to 1000 carries into the next second: 12.9996 gives t 12 and millis
  // 1000, which become t 13 and millis 0.
  int millis = static_cast<int>(std::lround((seconds - whole) * 1000));
  if (millis == 1000) {
    ++t;
    millis = 0;
  }
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[40];
  // strftime returns the count it wrote, so the millisecond suffix is appended right after the
  // seconds.
  std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(buffer + n, sizeof buffer - n, ".%03dZ", millis);
  return buffer;
}

}  // namespace hostkit
