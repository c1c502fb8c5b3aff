// Which command reads or writes each of the host's variables, found in the driver's command
// descriptions together with the index value that selects a table element. It needs no device:
// the method runtime and the device link look their commands up here alike.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/host.hpp"

namespace hostkit {

// Builds a command through the driver with the current values, logging resolution failures to
// a log of its own (for looking at a command without reporting on the host's log).
hart::Ref<hart::ICommand> ProbeCommand(Host& host, const std::string& name);

// The command that carries a variable, and the index value that selects it where the command
// moves one element of a table.
struct Route {
  std::int16_t command = 0;
  std::string index_variable;  // empty when the command has no index
  hart::Variant index_value;
};

// The host keeps one (Host::Routes()); the routes are found on first use.
class CommandRoutes {
 public:
  explicit CommandRoutes(Host& host) : host_(host) {}
  CommandRoutes(const CommandRoutes&) = delete;
  CommandRoutes& operator=(const CommandRoutes&) = delete;

  // The read command whose reply carries the variable, the write command whose request carries
  // it (index and info items carry nothing). Where several do, the one that carries the fewest
  // other values, then the lowest number: it disturbs least.
  std::optional<Route> Read(const std::string& variable);
  std::optional<Route> Write(const std::string& variable);
  // Every variable some read command carries, in catalog order.
  std::vector<std::string> Readable();
  // While true, commands are being built for a look only: nothing should be fetched for them.
  bool Building() const { return building_; }

 private:
  struct Candidate {
    Route route;
    std::size_t others = 0;  // other values the command carries along
  };
  void Build();
  void Collect(const hart::Ref<hart::ICommand>& command, const std::string& index_variable,
               const hart::Variant& index_value);

  Host& host_;
  bool built_ = false;
  bool building_ = false;
  std::map<std::string, Candidate> reads_;
  std::map<std::string, Candidate> writes_;
};

// A variable's held value (or its absence), to be put back.
class HeldValue {
 public:
  explicit HeldValue(hart::Ref<hart::IVariable> variable);
  void Restore();

 private:
  hart::Ref<hart::IVariable> variable_;
  bool held_ = false;
  hart::Variant value_;
};

// Sets the route's index variable, so that building its command addresses the variable; returns
// what the index held before (nothing for a route without index).
std::optional<HeldValue> SelectElement(Host& host, const Route& route);

}  // namespace hostkit
