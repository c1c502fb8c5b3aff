// Shared parts of ddhost's commands.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostkit/session/connection.hpp"
#include "hostkit/host.hpp"
#include "hostkit/language.hpp"
#include "hostkit/model_json.hpp"

namespace ddhost {

namespace hart = qvs::hart;
using hostkit::HostFailure;
using hostkit::Json;
using hostkit::Kind;

// Bad input from the user: reported on stderr with exit status 2, nothing on stdout.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options every command shares.
struct Global {
  std::string driver;  // --driver
};

// A subcommand and what runs it once parsed.
struct Command {
  CLI::App* app;
  std::function<int()> run;
};
using Commands = std::vector<Command>;

std::shared_ptr<hostkit::Host> OpenHost(const Global& g);
Kind ParseKindOrFail(const std::string& word);
// UsageError for a name no item of the kind bears, with the nearest names as suggestions.
void RequireItem(hostkit::Host& host, Kind kind, const std::string& name);
// The item's name for what a user typed: its name, or a label (any language, case aside) that
// one item of the kind bears. UsageError with suggestions otherwise.
std::string ResolveItem(hostkit::Host& host, Kind kind, const std::string& typed);
void RequireVariable(hostkit::Host& host, const std::string& name);
// Applies NAME=VALUE settings as current values; returns them as JSON. UsageError for bad ones.
Json ApplySettings(hostkit::Host& host, const std::vector<std::string>& settings);

// Connection::Open, with a bad device name or option, state file or capture path as a UsageError
// (nothing sent); a link that cannot be opened stays a failure of the device (exit 1). On a real
// link, Ctrl-C and SIGTERM end the work with the session closed.
std::unique_ptr<hostkit::device::Connection> Connect(std::shared_ptr<hostkit::Host> host,
                                                     const hostkit::device::ConnectOptions& options);

// The device and its link options, as every command that talks to a device takes them.
struct DeviceChoice {
  std::string device;  // empty: offline for commands that work offline unless asked, else sim
  bool frames = false;
  std::string pcap;
  int baud = 1200;
  bool rts = false;
  int preambles = 0;   // 0: 5, then as many as the device asks for
  int timeout_ms = 0;  // 0: the link's default
  int inactivity_s = 60;  // HART-IP session inactivity close timer
  int retries = 2;
  std::string psk_identity;  // hart-ips:
  std::string psk_key_file;
  std::string psk_key_hex;   // "-": read from standard input
};
inline constexpr const char* kDeviceForms =
    "sim, sim:FILE, hart-ip:HOST[:PORT], hart-ip+tcp:HOST[:PORT], hart-ips:HOST[:PORT] or serial:PATH";
inline const std::string kLinkDeviceHelp =
    std::string("the device: ") + kDeviceForms + " (default sim; see docs/device.md)";
// --device, --frames, --pcap and the link options (--baud, --rts, --preambles, --timeout-ms,
// --retries, --psk-identity, --psk-key-file, --psk-key-hex).
void AddDeviceChoice(CLI::App* app, DeviceChoice& choice, const std::string& device_help);
// UsageError for a key file or hex key that cannot be read.
hostkit::device::ConnectOptions ToConnectOptions(const DeviceChoice& choice, std::uint8_t polling_address);
// With --device, the device attached to the host: from then on every value the driver reads that
// the host does not hold (--set values it does) comes from the device. Offline: nothing.
std::unique_ptr<hostkit::device::Connection> ConnectIfAsked(std::shared_ptr<hostkit::Host> host,
                                                            const DeviceChoice& choice);

// --lang of a command that prints labels and texts: en, de, fr, it or ja; empty (the default)
// takes the language of the environment's locale, else English. UsageError for another code.
void AddLanguageOption(CLI::App* app, std::string& code);
hostkit::Language LanguageOption(const std::string& code);

// Command groups, each in its own file.
void AddModelCommands(CLI::App& app, const Global& g, Commands& out);   // info, items, show, dump, trace
void AddTreeCommand(CLI::App& app, const Global& g, Commands& out);     // tree
void AddDeviceCommands(CLI::App& app, const Global& g, Commands& out);  // read, write, upload, download
void AddRunCommand(CLI::App& app, const Global& g, Commands& out);      // run
void AddServeCommand(CLI::App& app, const Global& g, Commands& out);    // serve
void AddPskCommands(CLI::App& app, Commands& out);                       // psk new
void AddLinkCommands(CLI::App& app, const Global& g, Commands& out);     // simulate, identify, scan
void AddStatusCommands(CLI::App& app, const Global& g, Commands& out);  // status, monitor
void AddNameCommands(CLI::App& app, const Global& g, Commands& out);    // find, completion
// Before parsing: a first word that is no subcommand is bad input, with the nearest subcommand
// suggested. Returns the message, or empty when the command line names a subcommand.
std::string CheckSubcommand(const CLI::App& app, int argc, char** argv);
// The version line: ddhost's and the driver's.
std::string VersionText();

}  // namespace ddhost
