// The host's variables and a device: reading and writing them through the commands that carry
// them (hostkit/routes.hpp), checking values before they are sent, and the device as the source
// of every value the host does not hold yet.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostkit/entries.hpp"
#include "hostkit/hart/hart_channel.hpp"
#include "hostkit/routes.hpp"

namespace hostkit::comm {

// A value the variable does not take (type, entries, limits, handling), a variable the device
// cannot take it for: bad input, nothing sent.
using ValueError = EntryRefused;

// The device refused, did not answer or answered badly.
using DeviceError = hostkit::DeviceError;

class DeviceLink {
 public:
  // Makes the device the value source of every variable of the host.
  static std::shared_ptr<DeviceLink> Attach(std::shared_ptr<Host> host, std::shared_ptr<HartChannel> channel);
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  HartChannel& Channel() { return *channel_; }
  Host& HostObject() { return *host_; }

  std::optional<Route> ReadRoute(const std::string& variable);
  std::optional<Route> WriteRoute(const std::string& variable);
  // Every variable some read command carries, in catalog order.
  std::vector<std::string> ReadableVariables();

  // Reads the variable from the device into the host and returns it. ValueError when no read
  // command carries it, DeviceError when the device does not deliver it.
  hart::Variant Read(const std::string& variable);

  // The value converted to what the variable holds, after checking it against the variable's
  // type, entries, limits and handling as they are with the current values. ValueError naming the
  // variable and what is wrong.
  hart::Variant CheckValue(const std::string& variable, const hart::Variant& value);

  using Written = hostkit::Written;
  // WriteVariable (hostkit/routes.hpp) over this link's channel: checks, sends and returns what
  // the device confirmed. ValueError before anything is sent, DeviceError (with the response
  // code's text) when the device refuses; the host keeps its earlier value then.
  Written Write(const std::string& variable, const hart::Variant& value);

  // Sends the route's command with its index set; restores the index variable when asked.
  SendOutcome SendRoute(const Route& route, bool restore_index);

  // Called by the value source: reads a variable the host does not hold yet, filling in only
  // values the host does not hold. Nothing when it cannot.
  std::optional<hart::Variant> Fetch(const std::string& variable);

 private:
  DeviceLink(std::shared_ptr<Host> host, std::shared_ptr<HartChannel> channel)
      : host_(std::move(host)), channel_(std::move(channel)) {}

  std::shared_ptr<Host> host_;
  std::shared_ptr<HartChannel> channel_;
  std::shared_ptr<qvs::hart::IValueSource> source_;
  std::set<std::string> fetching_;
  std::set<std::string> unavailable_;  // fetches the device refused; tried again after a write
  std::uint64_t changes_seen_ = 0;     // the channel's Changes() when unavailable_ was last cleared
};

}  // namespace hostkit::comm
