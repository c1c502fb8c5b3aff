// Opening the device for a ddhost call: always for the device commands, on request (--device)
// for the model commands and tree.
#include <algorithm>
#include <csignal>
#include <iostream>

#include "hostkit/wire/psk.hpp"
#include "hostkit/link/byte_stream.hpp"

#include "ddhost.hpp"

namespace ddhost {

// Open errors are sorted by exit status. LinkError and DeviceBusy are caught ahead of HostFailure
// and rethrown unchanged, so they never become a UsageError. Any other HostFailure turns into a
// UsageError, which main reports with exit 2.
std::unique_ptr<hostkit::device::Connection> Connect(std::shared_ptr<hostkit::Host> host,
                                                     const hostkit::device::ConnectOptions& options) {
  std::unique_ptr<hostkit::device::Connection> connection;
  try {
    auto name = hostkit::device::ParseDeviceName(options.device);
    // Only a real link gets the signal handlers. They only set the link's stop flag, so the work
    // already running can end with the session closed instead of the process dying at once.
    if (name.kind != hostkit::device::DeviceName::Kind::Simulated) {
      struct sigaction action = {};
      action.sa_handler = [](int) { hostkit::link::StopRequested() = true; };
      sigemptyset(&action.sa_mask);
      sigaction(SIGINT, &action, nullptr);
      sigaction(SIGTERM, &action, nullptr);
    }
    connection = hostkit::device::Connection::Open(std::move(host), options);
  } catch (const hostkit::link::LinkError&) {
    throw;  // the device's side: exit 1
  } catch (const hostkit::device::DeviceBusy&) {
    throw;  // another process holds the device: not the user's input
  } catch (const HostFailure& e) {
    throw UsageError(e.what());  // a bad device name or option, state file or capture path
  }
  // The path goes to stderr, and only when a simulated device's state file was just created and
  // the name is not the bare "sim". This keeps stdout free for the command's output.
  if (auto* simulated = connection->Simulated(); simulated && simulated->Created() && options.device != "sim")
    std::cerr << "new simulated device: " << simulated->StatePath() << "\n";
  return connection;
}

// The CLI::Range checks reject out-of-range values while parsing, so ToConnectOptions only sees
// values inside those bounds. --psk-key-hex excludes --psk-key-file, so at most one key source is
// given.
void AddDeviceChoice(CLI::App* app, DeviceChoice& choice, const std::string& device_help) {
  app->add_option("--device", choice.device, device_help);
  app->add_flag("--frames", choice.frames, "log every HART frame (ms since the start, link, hex and summary) on stderr");
  app->add_option("--pcap", choice.pcap, "write the traffic as HART-IP into this pcap file (the real messages on HART-IP)");
  app->add_option("--baud", choice.baud, "serial: bit rate (default 1200)");
  app->add_flag("--rts", choice.rts, "serial: key the modem's carrier with RTS while sending (default off)");
  app->add_option("--preambles", choice.preambles, "preambles before each request (default 5, then as many as the device asks)")
      ->check(CLI::Range(2, 20));
  app->add_option("--timeout-ms", choice.timeout_ms, "wait this long for a reply (default 2000 on HART-IP, 500 on serial)")
      ->check(CLI::Range(1, 600000));
  app->add_option("--inactivity", choice.inactivity_s,
                  "HART-IP: ask the server to close the session after this many seconds without a message (default 60; "
                  "kept alive while the link is open)")
      ->check(CLI::Range(1, 3600));
  app->add_option("--retries", choice.retries, "tries again this often after a timeout (default 2)")->check(CLI::Range(0, 10));
  app->add_option("--psk-identity", choice.psk_identity, "hart-ips: the client's PSK identity");
  auto* key_file = app->add_option("--psk-key-file", choice.psk_key_file,
                                   "hart-ips: the key, the file's bytes exactly as stored (see docs/secure-hart-ip.md)");
  app->add_option("--psk-key-hex", choice.psk_key_hex,
                  "hart-ips: the key as hex digits; '-' reads them from standard input (a command line is visible to others)")
      ->excludes(key_file);
}

namespace {

// The key as the options give it; never echoed in a message.
hostkit::comm::SecretKey PskKey(const DeviceChoice& choice) {
  namespace comm = hostkit::comm;
  // Sources are tried in this order: key file, then "-" for one line from standard input, then
  // literal hex. With none of them, a default-constructed key is returned. A PskError from any
  // source becomes a UsageError.
  try {
    if (!choice.psk_key_file.empty()) return comm::ReadKeyFile(choice.psk_key_file);
    if (choice.psk_key_hex == "-") {
      std::string hex;
      std::getline(std::cin, hex);
      while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
      auto key = comm::ParseKeyHex(hex, "--psk-key-hex (standard input)");
      // The hex text is overwritten once the key is parsed, so that copy of the digits does not
      // stay in the string's buffer.
      std::fill(hex.begin(), hex.end(), '\0');
      return key;
    }
    if (!choice.psk_key_hex.empty()) return comm::ParseKeyHex(choice.psk_key_hex, "--psk-key-hex");
  } catch (const comm::PskError& e) {
    throw UsageError(e.what());
  }
  return {};
}

}  // namespace

hostkit::device::ConnectOptions ToConnectOptions(const DeviceChoice& choice, std::uint8_t polling_address) {
  hostkit::device::ConnectOptions options;
  // No --device means the simulator. Preambles and timeout keep the ConnectOptions defaults when
  // left at 0.
  options.device = choice.device.empty() ? "sim" : choice.device;
  options.frame_log = choice.frames ? &std::cerr : nullptr;
  options.capture_path = choice.pcap;
  options.polling_address = polling_address;
  options.baud = choice.baud;
  options.rts = choice.rts;
  if (choice.preambles > 0) options.preambles = static_cast<std::size_t>(choice.preambles);
  if (choice.timeout_ms > 0) options.timeout_ms = choice.timeout_ms;
  options.retries = choice.retries;
  // Seconds become milliseconds: 60 gives 60000. The parse-time cap of 3600 gives at most 3600000,
  // which fits in uint32.
  options.inactivity_ms = static_cast<std::uint32_t>(choice.inactivity_s) * 1000;
  options.notices = &std::cerr;
  options.psk_identity = choice.psk_identity;
  options.psk_key = PskKey(choice);
  return options;
}

std::unique_ptr<hostkit::device::Connection> ConnectIfAsked(std::shared_ptr<hostkit::Host> host,
                                                            const DeviceChoice& choice) {
  // An empty device means offline, and callers take the nullptr as "no device". Otherwise the
  // device is polled at address 0.
  if (choice.device.empty()) return nullptr;
  return Connect(std::move(host), ToConnectOptions(choice, 0));
}

void AddLanguageOption(CLI::App* app, std::string& code) {
  app->add_option("--lang", code,
                  "language of labels and texts: en, de, fr, it or ja (default: the locale's, else en)");
}

hostkit::Language LanguageOption(const std::string& code) {
  // An empty code falls back to the environment's locale. An unknown code is a UsageError, so main
  // exits with 2.
  if (code.empty()) return hostkit::LanguageFromEnvironment();
  auto language = hostkit::ParseLanguage(code);
  if (!language) throw UsageError("--lang: unknown language '" + code + "' (expected en, de, fr, it or ja)");
  return *language;
}

}  // namespace ddhost
