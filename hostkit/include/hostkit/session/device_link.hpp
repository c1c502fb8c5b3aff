// The host's variables and a device: reading and writing them through the commands that carry
// them (hostkit/routes.hpp), checking values before they are sent, and the device as the source
// of every value the host does not hold yet.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostkit/entries.hpp"
#include "hostkit/session/hart_channel.hpp"
#include "hostkit/routes.hpp"

namespace hostkit::comm {

// A value the variable does not take (type, entries, limits, handling), a variable the device
// cannot take it for: bad input, nothing sent.
using ValueError = EntryRefused;

// The device refused, did not answer or answered badly.
using DeviceError = hostkit::DeviceError;

// How DeviceLink::ReadMany reads, and what it found.
struct ReadOptions {
  bool skip_not_valid = false;  // leave out what the model reports as not valid now
  bool fill_only = false;       // only values the host does not hold; no reply overwrites one
  std::function<void(std::size_t done, std::size_t total)> progress;  // after each transaction
};
struct ReadReport {
  std::map<std::string, std::string> unavailable;  // why the device did not deliver it
  std::vector<std::string> not_valid;              // left out: not valid now (skip_not_valid)
};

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

  // One call of a host (an upload, a tree, a page's request): while one is open, each read
  // transaction (command and index value) goes to the device at most once and a value a reply of
  // the call delivered is not read again, until an accepted command other than a read may have
  // changed what the device gives. Calls nest; outside one, every read goes to the device.
  class Call {
   public:
    explicit Call(DeviceLink& link);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    DeviceLink& link_;
  };

  // Reads the variable from the device into the host and returns it. ValueError when no read
  // command carries it, DeviceError when the device does not deliver it.
  hart::Variant Read(const std::string& variable);

  // Reads the variables with the fewest transactions that carry them (CommandRoutes::Cover), in
  // a call of its own. Validity is judged with the variable's element selected.
  ReadReport ReadMany(const std::vector<std::string>& variables, const ReadOptions& options = {});
  // Whether the model reports the variable as valid now, its route's element selected.
  bool ValidNow(const std::string& variable, const Route& route);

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

  // Sends a read transaction, at most once in a call.
  SendOutcome SendRead(const Route& route);
  // Forgets the call's transactions when a command may have changed what the device gives.
  void ForgetIfChanged();

  std::shared_ptr<Host> host_;
  std::shared_ptr<HartChannel> channel_;
  std::shared_ptr<qvs::hart::IValueSource> source_;
  std::set<std::string> fetching_;
  std::set<std::string> unavailable_;  // fetches the device refused; tried again after a write
  std::uint64_t changes_seen_ = 0;     // the channel's Changes() when unavailable_ was last cleared
  // The open call: its transactions by Route::Key, the values their replies delivered.
  int calls_ = 0;
  std::uint64_t call_changes_ = 0;
  std::map<std::string, SendOutcome> sent_;
  std::set<std::string> delivered_;
};

}  // namespace hostkit::comm
