// ddhost simulate, identify, scan: the simulated transmitter behind a real link, and what a
// device on a link says about itself.
#include <csignal>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "ddhost.hpp"
#include "hostkit/wire/psk.hpp"
#include "hostkit/session/described_device.hpp"
#include "hostkit/device/state_file.hpp"
#include "hostkit/wire/identity.hpp"
#include "hostkit/link/hart_ip_server.hpp"
#include "hostkit/link/serial_link.hpp"

namespace ddhost {

namespace {

namespace comm = hostkit::comm;
namespace link = hostkit::link;

// Implements the simulate, identify and scan subcommands. simulate opens the "sim" device session
// and wraps its simulator's frame handler as the answer function. It serves that function through
// a HART-IP server (optionally with a pre-shared key table and a version 1 policy) or on a serial
// line, until a caught SIGINT or SIGTERM sets the stop flag, and then it saves the state. identify
// and scan both use Identify, which sends command 0 to a short polling address and parses the
// identity. identify then reads the tag with command 13, and both commands build JSON with
// IdentityJson before printing JSON or text. AddLinkCommands registers the three commands with
// CLI11, and their callbacks capture option structs held in shared pointers.
struct SimulateOptions {
  std::string state;
  std::string hart_ip;  // [ADDR:]PORT
  std::string serial;
  int baud = 1200;
  int max_sessions = 8;
  std::string psk_file;
  // Read only when --psk-file is given. Any value other than "allow" or "refuse" maps to ReadOnly
  // in Simulate, and CLI11 admits only the three words.
  std::string v1 = "read-only";
};

// Only sets the flag returned by StopRequested. Everything else, including saving, happens after
// the serving call returns.
void OnStop(int) { link::StopRequested() = true; }

// SIGINT and SIGTERM end the serving; the state is saved on the way out.
void CatchStopSignals() {
  // Zero-initialised, so sa_flags is 0 and SA_RESTART is unset: a blocking system call cut short
  // by the signal fails with EINTR instead of resuming.
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Without a colon, only the port is parsed and the address keeps the ServerOptions default. With
// one, "[::1]:5094" gives address "::1" and port 5094.
link::ServerOptions ParseServe(const std::string& text) {
  link::ServerOptions o;
  std::string port = text;
  // Splitting at the last colon keeps the colons of an IPv6 address on the address side: "::1:80"
  // gives "::1" and 80.
  if (auto colon = text.rfind(':'); colon != std::string::npos) {
    o.address = text.substr(0, colon);
    if (o.address.size() > 2 && o.address.front() == '[' && o.address.back() == ']')
      o.address = o.address.substr(1, o.address.size() - 2);
    port = text.substr(colon + 1);
  }
  int number = -1;
  std::istringstream in(port);
  // The eof test rejects trailing text such as "80x". An empty port fails the read. ":80" is
  // refused because it leaves the address empty. Port 0 is accepted.
  if (!(in >> number) || !in.eof() || number < 0 || number > 65535 || o.address.empty())
    throw UsageError("--hart-ip '" + text + "' is not [ADDRESS:]PORT (a port from 0 to 65535)");
  o.port = static_cast<std::uint16_t>(number);
  return o;
}

int Simulate(const SimulateOptions& o) {
  // Equal emptiness means both options or neither were given, and exactly one is required.
  if (o.hart_ip.empty() == o.serial.empty()) throw UsageError("simulate needs either --hart-ip [ADDRESS:]PORT or --serial PATH");
  if (!o.psk_file.empty() && o.hart_ip.empty()) throw UsageError("--psk-file serves secure HART-IP: it needs --hart-ip");
  std::unique_ptr<hostkit::device::DeviceSession> device;
  try {
    // A bad state path fails inside OpenDevice and is reported as a usage error, not a host
    // failure.
    device = hostkit::device::OpenDevice(o.state.empty() ? "sim" : "sim:" + o.state);
  } catch (const HostFailure& e) {
    throw UsageError(e.what());
  }
  auto simulator = device->Simulator();
  auto log = [](const std::string& line) { std::cerr << "ddhost simulate: " << line << std::endl; };
  // Captures the simulator by value, so the lambda handed to the server or serial loop holds its
  // own handle to it.
  auto answer = [simulator](comm::ByteView request) { return simulator->HandleFrame(request); };
  // Installed before the server or serial line is opened, so from here on SIGINT no longer kills
  // the process. It only sets the stop flag.
  CatchStopSignals();
  if (!o.hart_ip.empty()) {
    auto options = ParseServe(o.hart_ip);
    // CLI11 checks --max-sessions to 1 to 64, so the cast never sees a negative number.
    options.limits.max_sessions = static_cast<std::size_t>(o.max_sessions);
    if (!o.psk_file.empty()) {
      try {
        options.security.keys = std::make_shared<const comm::PskTable>(comm::PskTable::Load(o.psk_file));
      } catch (const comm::PskError& e) {
        throw UsageError("--psk-file: " + std::string(e.what()));
      }
      options.security.v1 = o.v1 == "allow" ? link::V1Policy::Allow
                            : o.v1 == "refuse" ? link::V1Policy::Refuse
                                               : link::V1Policy::ReadOnly;
      // A second handler for the server alongside answer, used for version 1 clients under the
      // read-only policy. Per the --v1 help, commands that change the device are answered with
      // write protect.
      options.security.read_only_device = [simulator](comm::ByteView request) {
        return simulator->HandleFrameReadOnly(request);
      };
    }
    std::unique_ptr<link::HartIpServer> server;
    try {
      server = std::make_unique<link::HartIpServer>(options, answer, log);
    } catch (const link::LinkError& e) {
      throw UsageError(e.what());
    }
    // An IPv6 address is rebracketed for the log, so "::1" with port 8 prints as "[::1]:8".
    std::string where = options.address.find(':') != std::string::npos ? "[" + options.address + "]" : options.address;
    // Port() comes from the running server, not from options.port, so with port 0 the log shows
    // the port that was actually picked.
    log("serving the simulated transmitter (state in " + device->StatePath() + ") on HART-IP " + where + ":" +
        std::to_string(server->Port()) + " (UDP and TCP)" +
        (options.security.keys ? "; secure HART-IP over TCP for the " + std::to_string(options.security.keys->Size()) +
                                     " identities of " + o.psk_file + "; version 1 clients: " + o.v1
                               : ""));
    // Blocks while serving. The save below runs only when this returns normally; an exception
    // skips it.
    server->Run();
  } else {
    std::unique_ptr<link::FileStream> line;
    try {
      line = link::OpenSerialLine(o.serial, o.baud);
    } catch (const link::LinkError& e) {
      throw UsageError(e.what());
    }
    log("serving the simulated transmitter (state in " + device->StatePath() + ") on serial line " + o.serial);
    link::ServeSerial(*line, answer);
  }
  device->Save();
  log("stopped; state saved in " + device->StatePath());
  return 0;
}

// Shared by identify and scan: identify reads only polling_address and scan reads only addresses.
struct IdentifyOptions {
  DeviceChoice device;
  int polling_address = 0;
  std::string addresses = "0-15";
  bool json = false;
};

// HexNumber(0x1A, 4) gives "0x001A". setw only pads, so a value wider than digits prints in full.
std::string HexNumber(std::uint32_t value, int digits) {
  std::ostringstream out;
  out << "0x" << std::uppercase << std::hex << std::setw(digits) << std::setfill('0') << value;
  return out.str();
}

// Command 0 at a polling address: the identity, or nothing when no device answered there.
std::optional<comm::DeviceIdentity> Identify(hostkit::comm::HartChannel& channel, std::uint8_t polling_address,
                                             std::string* why) {
  comm::Frame request;
  request.address = comm::ShortAddress(polling_address);
  request.command = 0;
  auto reply = channel.Transact(request);
  // Silence returns without setting why. Callers use an empty why to tell "nothing answered" from
  // a refusal or a bad reply.
  if (!reply) return std::nullopt;
  // The first reply byte is the response code, and two bytes precede the identity. An empty reply
  // reports code 0 in the message.
  if (reply->data.size() < 2 || reply->data[0] != 0) {
    *why = "command 0 at polling address " + std::to_string(polling_address) + " refused (response code " +
           std::to_string(reply->data.empty() ? 0 : reply->data[0]) + ")";
    return std::nullopt;
  }
  // A failed parse sets why just below, and Identify still returns the empty optional.
  auto identity = comm::ParseIdentity(comm::ByteView(reply->data).subspan(2));
  if (!identity) *why = "the reply to command 0 at polling address " + std::to_string(polling_address) + " is not an identity";
  return identity;
}

// response_preambles is added only when the identity carries it. The other fields are always
// present, and described records whether this driver's description matches the identity.
Json IdentityJson(hostkit::Host& host, const comm::DeviceIdentity& id, const hostkit::device::DescribedDevice& described) {
  Json j{{"manufacturer", id.manufacturer},
         {"manufacturer_name", hostkit::device::ManufacturerName(host, id.manufacturer)},
         {"device_type", id.device_type},
         {"device_id", id.device_id},
         {"universal_revision", id.universal_revision},
         {"device_revision", id.device_revision},
         {"software_revision", id.software_revision},
         {"hardware_revision", id.hardware_revision},
         {"request_preambles", id.request_preambles},
         {"long_address", comm::Hex(id.address)},
         {"described", hostkit::device::Describes(described, id)}};
  if (id.response_preambles) j["response_preambles"] = *id.response_preambles;
  return j;
}

int IdentifyCommand(const Global& g, const IdentifyOptions& o) {
  auto host = OpenHost(g);
  auto described = hostkit::device::DriverDescribes(*host);
  // Both the connection and the command 0 frame use the chosen polling address.
  auto connection = Connect(host, ToConnectOptions(o.device, static_cast<std::uint8_t>(o.polling_address)));
  auto& channel = connection->Channel();
  std::string why;
  auto id = Identify(channel, static_cast<std::uint8_t>(o.polling_address), &why);
  // The connection is closed before throwing. When no device answered, why is empty and the
  // message names the transport instead.
  if (!id) {
    connection->Close();
    throw HostFailure(why.empty() ? "no device answered command 0 at polling address " + std::to_string(o.polling_address) +
                                        " on " + connection->DeviceTransport().Describe()
                                  : why);
  }
  // The tag comes with command 13, sent to the long address.
  std::string tag;
  comm::Frame read_tag;
  read_tag.long_address = true;
  // Command 13 uses the long address taken from the command 0 reply, with WithMaster applied.
  read_tag.address = comm::WithMaster(id->address);
  read_tag.command = 13;
  // The tag is kept only for a successful reply of at least 8 bytes: the 6 packed bytes after the
  // two leading bytes. Otherwise the tag stays empty and no error is raised.
  if (auto reply = channel.Transact(read_tag); reply && reply->data.size() >= 8 && reply->data[0] == 0)
    tag = comm::UnpackAscii(comm::ByteView(reply->data).subspan(2, 6));
  // Closed before any printing, so the output is the same whether the device is still there or
  // not.
  connection->Close();
  Json j = IdentityJson(*host, *id, described);
  j["tag"] = tag;
  if (o.json) {
    std::cout << j.dump(2) << "\n";
    return 0;
  }
  std::string maker = j["manufacturer_name"];
  // The device type is shown with 2 hex digits below universal revision 6 and with 4 from then on:
  // type 0x26 prints "0x26" at revision 5 and "0x0026" at revision 7.
  std::cout << "manufacturer:       " << id->manufacturer << (maker.empty() ? "" : " (" + maker + ")") << "\n"
            << "device type:        " << id->device_type << " (" << HexNumber(id->device_type, id->universal_revision < 6 ? 2 : 4)
            << ")\n"
            << "device id:          " << id->device_id << " (" << HexNumber(id->device_id, 6) << ")\n"
            << "universal revision: " << int(id->universal_revision) << "\n"
            << "device revision:    " << int(id->device_revision) << "\n"
            << "software revision:  " << int(id->software_revision) << "\n"
            << "hardware revision:  " << int(id->hardware_revision) << "\n"
            << "preambles:          " << int(id->request_preambles) << " (master to device)";
  if (id->response_preambles) std::cout << ", " << int(*id->response_preambles) << " (device to master)";
  std::cout << "\n"
            << "long address:       " << comm::Hex(id->address) << "\n"
            << "tag:                " << tag << "\n";
  if (hostkit::device::Describes(described, *id)) {
    std::cout << "described by this driver: yes, " << hostkit::device::DescribedText(described) << "\n";
  } else {
    // When the driver does not describe this device, the text notes that only universal commands
    // up to kLastUniversalCommand are sent.
    std::cout << "described by this driver: no (it describes " << hostkit::device::DescribedText(described)
              << "); only universal commands 0 to " << hostkit::device::kLastUniversalCommand << " are sent\n";
  }
  return 0;
}

// "5" gives (5, 5) and "3-9" gives (3, 9). "9-3", "3-", "3-9x" and anything above 63 are refused.
std::pair<int, int> ParseRange(const std::string& text) {
  int low = -1, high = -1;
  char dash = 0;
  std::istringstream in(text);
  bool ok = static_cast<bool>(in >> low);
  // eof right after the first number means the whole text was one number, so the single-address
  // branch sets high equal to low.
  if (ok && !in.eof()) {
    ok = static_cast<bool>(in >> dash >> high) && dash == '-' && in.eof();
  } else {
    high = low;
  }
  if (!ok || low < 0 || high > 63 || low > high) throw UsageError("--addresses '" + text + "' is not N or N-M (0 to 63)");
  return {low, high};
}

int Scan(const Global& g, const IdentifyOptions& o) {
  auto [low, high] = ParseRange(o.addresses);
  auto host = OpenHost(g);
  auto described = hostkit::device::DriverDescribes(*host);
  // Connects at polling address 0 whatever the range is, because each command 0 frame carries its
  // own short address.
  auto connection = Connect(host, ToConnectOptions(o.device, 0));
  Json found = Json::array();
  for (int address = low; address <= high; ++address) {
    std::string why;
    std::optional<comm::DeviceIdentity> id;
    try {
      // A link error at one address is reported and the scan moves on. Only "interrupted" is
      // rethrown, which ends the whole scan.
      id = Identify(connection->Channel(), static_cast<std::uint8_t>(address), &why);
    } catch (const hostkit::link::LinkError& e) {
      why = e.what();
      if (why == "interrupted") throw;
    }
    // why is set by a refusal, an unparseable identity or a link error. An address where nothing
    // answered prints nothing.
    if (!why.empty()) std::cerr << "ddhost: polling address " << address << ": " << why << "\n";
    if (!id) continue;
    Json j = IdentityJson(*host, *id, described);
    j["polling_address"] = address;
    found.push_back(j);
    if (!o.json) {
      std::string maker = j["manufacturer_name"];
      std::cout << address << ": manufacturer " << id->manufacturer << (maker.empty() ? "" : " (" + maker + ")")
                << ", device type " << id->device_type << ", device id " << HexNumber(id->device_id, 6)
                << ", universal revision " << int(id->universal_revision) << ", device revision "
                << int(id->device_revision) << ", long address " << comm::Hex(id->address)
                << (j["described"].get<bool>() ? " (described by this driver)" : "") << "\n";
    }
  }
  connection->Close();
  // In JSON mode, the array is printed only after every address has been polled.
  if (o.json) std::cout << found.dump(2) << "\n";
  // The text summary goes to stderr, so stdout holds only the per-device lines.
  if (!o.json) std::cerr << found.size() << " device(s) answered at polling addresses " << low << " to " << high << "\n";
  return 0;
}

}  // namespace

// The option structs live in shared pointers captured by the callbacks, so they outlive this
// function. g is captured by reference and must stay alive until the chosen callback runs.
void AddLinkCommands(CLI::App& app, const Global& g, Commands& out) {
  auto s = std::make_shared<SimulateOptions>();
  auto* simulate = app.add_subcommand(
      "simulate", "serve the simulated transmitter over HART-IP (UDP and TCP) or on a serial line, until SIGINT/SIGTERM");
  simulate->add_option("--state", s->state, "state file of the simulated transmitter (default: the one of 'sim')");
  simulate->add_option("--hart-ip", s->hart_ip,
                       "serve HART-IP on [ADDRESS:]PORT, UDP and TCP (address 127.0.0.1 unless given; port 0 picks a free one)");
  simulate->add_option("--serial", s->serial, "answer on this serial line (a modem port, or one end of a pseudo-terminal pair)");
  simulate->add_option("--baud", s->baud, "with --serial: bit rate (default 1200)");
  simulate->add_option("--max-sessions", s->max_sessions, "HART-IP sessions served at once (default 8)")
      ->check(CLI::Range(1, 64));
  auto* psk_file = simulate->add_option(
      "--psk-file", s->psk_file,
      "with --hart-ip: accept secure HART-IP (version 2, TLS with the pre-shared keys of FILE: IDENTITY:HEXKEY lines, owner-only)");
  simulate
      ->add_option("--v1", s->v1,
                   "with --psk-file: what plaintext (version 1) clients may do: allow, read-only (default: commands that "
                   "change the device are answered with write protect) or refuse")
      ->check(CLI::IsMember({"allow", "read-only", "refuse"}))
      ->needs(psk_file);
  out.push_back({simulate, [s] { return Simulate(*s); }});

  // One IdentifyOptions object is bound to both identify and scan, and only the subcommand that
  // runs reads it.
  auto o = std::make_shared<IdentifyOptions>();
  auto* identify = app.add_subcommand("identify", "ask a device who it is (command 0, and 13 for its tag)");
  AddDeviceChoice(identify, o->device, kLinkDeviceHelp);
  identify->add_option("--polling-address", o->polling_address, "polling address (default 0)")->check(CLI::Range(0, 63));
  identify->add_flag("--json", o->json, "print JSON");
  out.push_back({identify, [&g, o] { return IdentifyCommand(g, *o); }});

  auto* scan = app.add_subcommand("scan", "poll addresses with command 0 and list the devices that answer");
  AddDeviceChoice(scan, o->device, kLinkDeviceHelp);
  scan->add_option("--addresses", o->addresses, "polling addresses N or N-M (default 0-15)");
  scan->add_flag("--json", o->json, "print JSON");
  out.push_back({scan, [&g, o] { return Scan(g, *o); }});
}

}  // namespace ddhost
