// Which command reads or writes each of the host's variables, found in the driver's command
// descriptions together with the index value that selects a table element, what the commands'
// response codes mean, and writing a variable through the command that carries it. The method
// runtime and the device link look their commands up here alike, and write the same way.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/channel.hpp"
#include "hostkit/host.hpp"
#include "hostkit/language.hpp"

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

  // One text per command and index value: "144 variable_array_index=1", "13".
  std::string Key() const;
};

// A read transaction the device answers: a read command, the index value that selects its
// element, and every variable its reply carries.
struct ReadTransaction {
  Route route;
  std::vector<std::string> carries;
};

// A transaction of a cover and the wanted variables it was chosen for.
struct CoverStep {
  Route route;
  std::vector<std::string> wanted;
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
  // Every read command with each value of its index, in command order.
  const std::vector<ReadTransaction>& ReadTransactions();
  // What the reply of this route carries; nothing for a route that is no read transaction.
  const std::vector<std::string>* Carries(const Route& route);
  // The fewest read transactions whose replies together carry every wanted variable some read
  // command carries (greedy: the one that carries most of what is still missing, then the one
  // that carries fewest values in all, then the lowest command and index). In the order of the
  // first wanted variable each carries.
  std::vector<CoverStep> Cover(const std::vector<std::string>& wanted);
  // The driver's command of this number; empty when there is none.
  std::string CommandName(std::int16_t number);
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
  std::vector<ReadTransaction> read_transactions_;
  std::map<std::string, std::size_t> read_transaction_by_key_;
  std::map<std::int16_t, std::string> names_;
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

// How a command's description lists a response code.
struct ResponseCodeInfo {
  std::int32_t type = 0;  // 0 success, 1 and 2 warnings, 3, 4 and 6 errors
  std::string text;
};
// Nothing when the command does not list the code (or there is no such command).
std::optional<ResponseCodeInfo> ResponseCodeOf(Host& host, std::int16_t number, std::uint8_t code,
                                               Language language = Language::English);
// "response code 3 (Value was too high)"; bit 7 set: a communication error.
std::string DescribeCode(Host& host, std::int16_t number, std::uint8_t code, Language language = Language::English);
// A response code that leaves the reply's data valid: success or a warning.
bool Accepted(Host& host, std::int16_t number, std::uint8_t code);

// The device refused, did not answer or answered badly.
class DeviceError : public HostFailure {
 public:
  using HostFailure::HostFailure;
  DeviceError(const std::string& what, SendOutcome outcome) : HostFailure(what), outcome_(std::move(outcome)) {}
  // The exchange that failed, when there was one.
  const std::optional<SendOutcome>& Outcome() const { return outcome_; }

 private:
  std::optional<SendOutcome> outcome_;
};
// "tag: the device refused command 18 (...) with response code 7 (...)", or why nothing answered.
std::string Refusal(Host& host, const std::string& variable, std::int16_t command, const SendOutcome& outcome,
                    Language language = Language::English);

struct Written {
  hart::Variant value;             // as the device confirmed it
  std::int16_t command = 0;        // the command that carried it
  std::uint8_t response_code = 0;  // 0, or a warning
  std::string warning;             // the warning's text
};
// Writes a variable with the command that carries it, its index selecting it for the time of the
// send. EntryRefused before anything is sent (no write command, a value CheckWrite refuses);
// DeviceError with the response code's text when the device refuses, and the host keeps its
// earlier value then.
Written WriteVariable(Host& host, CommandChannel& channel, const std::string& variable, const hart::Variant& value,
                      Language language = Language::English);

}  // namespace hostkit
