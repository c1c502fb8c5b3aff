/*
 * Parses a device name into a DeviceName and opens a Connection over it: a simulated device,
 * HART-IP over UDP, over TCP or secured with a pre-shared key, or a serial line. Open checks the
 * options before building anything. It then sets up the clock, the optional capture, the transport
 * for the chosen kind, a HartChannel over that transport and finally a DeviceLink attached to the
 * host. Close tears these down once, in a fixed order, and writes the wire summary to the frame
 * log. The destructor calls Close and swallows its exceptions.
 */
#include "hostkit/session/connection.hpp"

#include <charconv>

#include "hostkit/link/hart_ip_link.hpp"
#include "hostkit/link/serial_link.hpp"

namespace hostkit::device {

namespace {

// Every parse error quotes this list, so it must stay in step with the prefixes ParseDeviceName
// accepts.
constexpr std::string_view kForms =
    "sim, sim:FILE, hart-ip:HOST[:PORT], hart-ip+tcp:HOST[:PORT], hart-ips:HOST[:PORT] or serial:PATH";

HostFailure BadName(std::string_view text, const std::string& why) {
  return HostFailure("device '" + std::string(text) + "' " + why + " (expected " + std::string(kForms) + ")");
}

// HOST, HOST:PORT, [IPV6] or [IPV6]:PORT.
void ParseHostPort(std::string_view text, std::string_view rest, DeviceName& name) {
  // With no bracket and no colon, the whole rest is the host, and name.port is left as it was.
  std::string_view host = rest, port;
  if (rest.starts_with("[")) {
    auto close = rest.find(']');
    if (close == std::string_view::npos) throw BadName(text, "has no ']' after its IPv6 address");
    // For example, '[::1]:5094' gives host '::1', after ':5094' and port '5094'.
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty() && !after.starts_with(":")) throw BadName(text, "has something after its IPv6 address");
    if (!after.empty()) port = after.substr(1);
    // A lone ':' after ']' leaves port empty, which would slip past the early return below, so it
    // is rejected here.
    if (after == ":") throw BadName(text, "names no port after ':'");
  } else if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) throw BadName(text, "names no port after ':'");
  }
  if (host.empty()) throw BadName(text, "names no host");
  name.target = std::string(host);
  if (port.empty()) return;
  unsigned number = 0;
  // The whole port must be digits: '80x' stops early and fails the end check, and '0' and '70000'
  // fail the range.
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (ec != std::errc() || end != port.data() + port.size() || number == 0 || number > 65535)
    throw BadName(text, "has port '" + std::string(port) + "' (1 to 65535)");
  name.port = static_cast<std::uint16_t>(number);
}

}  // namespace

DeviceName ParseDeviceName(std::string_view text) {
  DeviceName name;
  // Both 'sim' and 'sim:FILE' leave kind at its default; the file form only sets target.
  if (text == "sim") return name;
  if (text.starts_with("sim:")) {
    name.target = std::string(text.substr(4));
    if (name.target.empty()) throw BadName(text, "names no state file");
    return name;
  }
  // 'hart-ip+tcp:' needs its own test because it does not start with 'hart-ip:'. The offsets 12
  // and 8 strip exactly these two prefixes.
  if (text.starts_with("hart-ip:") || text.starts_with("hart-ip+tcp:")) {
    bool tcp = text.starts_with("hart-ip+tcp:");
    name.kind = tcp ? DeviceName::Kind::HartIpTcp : DeviceName::Kind::HartIpUdp;
    ParseHostPort(text, text.substr(tcp ? 12 : 8), name);
    return name;
  }
  if (text.starts_with("hart-ips:")) {
    name.kind = DeviceName::Kind::HartIpSecure;
    ParseHostPort(text, text.substr(9), name);
    return name;
  }
  if (text.starts_with("serial:")) {
    name.kind = DeviceName::Kind::Serial;
    name.target = std::string(text.substr(7));
    if (name.target.empty()) throw BadName(text, "names no serial line");
    return name;
  }
  throw HostFailure("unknown device '" + std::string(text) + "' (expected " + std::string(kForms) + ")");
}

std::unique_ptr<Connection> Connection::Open(std::shared_ptr<Host> host, const ConnectOptions& options) {
  DeviceName name = ParseDeviceName(options.device);
  const bool secure = name.kind == DeviceName::Kind::HartIpSecure;
  bool hart_ip = name.kind == DeviceName::Kind::HartIpUdp || name.kind == DeviceName::Kind::HartIpTcp || secure;
  // A secure link needs both identity and key, and other links must have neither, so a stray key
  // is reported rather than silently ignored.
  if (secure && (options.psk_identity.empty() || options.psk_key.Empty()))
    throw HostFailure("hart-ips: needs --psk-identity and a key (--psk-key-file or --psk-key-hex)");
  if (!secure && (!options.psk_identity.empty() || !options.psk_key.Empty()))
    throw HostFailure("--psk-identity and the key are for secure HART-IP (hart-ips:HOST[:PORT]) only");
  if (secure) {
    try {
      comm::CheckPskIdentity(options.psk_identity);
    } catch (const comm::PskError& e) {
      throw HostFailure(std::string("--psk-identity: ") + e.what());
    }
  }
  // timeout_ms and preambles are optional: only a given value is range-checked, and absent ones
  // take the per-kind defaults below (2000 ms for HART-IP, 500 ms for serial, 5 preambles).
  if (options.timeout_ms && (*options.timeout_ms < 1 || *options.timeout_ms > 600000))
    throw HostFailure("--timeout-ms " + std::to_string(*options.timeout_ms) + " is not 1 to 600000");
  if (options.retries < 0 || options.retries > 10)
    throw HostFailure("--retries " + std::to_string(options.retries) + " is not 0 to 10");
  if (options.preambles && (*options.preambles < 2 || *options.preambles > 20))
    throw HostFailure("--preambles " + std::to_string(*options.preambles) + " is not 2 to 20");
  // The bit rate is only checked for serial links; other kinds ignore it.
  if (name.kind == DeviceName::Kind::Serial && !link::KnownBaud(options.baud))
    throw HostFailure("--baud " + std::to_string(options.baud) + " is not a bit rate of a serial line");

  std::unique_ptr<Connection> c(new Connection());
  c->clock_ = options.clock ? options.clock : SystemClock();
  c->frame_log_ = options.frame_log;
  // A secure link's capture holds what went inside TLS: the file says so itself (pcapng comment).
  if (!options.capture_path.empty())
    c->capture_ = comm::CaptureWriter::Create(
        options.capture_path, c->clock_(), hart_ip,
        secure ? "secure HART-IP (version 2): the messages as they were before encryption (decrypted); "
                 "no TLS records are recorded"
               : "");
  switch (name.kind) {
    case DeviceName::Kind::Simulated:
      // A simulated device supplies its own link. The device is kept so that Close can save its
      // state.
      c->device_ = OpenDevice(options.device, c->clock_);
      c->transport_ = c->device_->Link();
      break;
    case DeviceName::Kind::HartIpUdp:
    case DeviceName::Kind::HartIpTcp:
    case DeviceName::Kind::HartIpSecure: {
      link::HartIpOptions h;
      h.timeout = link::Millis(options.timeout_ms.value_or(2000));
      h.retries = options.retries;
      h.inactivity_ms = options.inactivity_ms;
      if (auto* capture = c->capture_.get()) {
        Clock clock = c->clock_;
        // The tap records each HART-IP message in either direction as it passes, timestamped with
        // the connection's clock.
        h.tap = [capture, clock](bool to_server, ByteView message) { capture->Message(to_server, message, clock()); };
      }
      if (secure) {
        h.secure = link::HartIpOptions::Secure{options.psk_identity, options.psk_key};
        if (c->capture_ && options.notices)
          *options.notices << "capture " << options.capture_path
                           << ": the secure HART-IP messages are recorded as they were before encryption (decrypted)\n";
      }
      // The third field chooses a stream connection for both hart-ip+tcp and hart-ips; only plain
      // hart-ip uses UDP.
      auto messages = link::ConnectHartIp({name.target, name.port, name.kind != DeviceName::Kind::HartIpUdp}, h.timeout);
      auto session = std::make_shared<link::HartIpSession>(std::move(messages), h);
      c->transport_ = std::make_shared<link::HartIpTransport>(
          session, (secure ? "secure HART-IP server " : "HART-IP server ") + session->Peer());
      break;
    }
    case DeviceName::Kind::Serial: {
      link::SerialOptions s;
      s.path = name.target;
      s.baud = options.baud;
      s.rts = options.rts;
      s.timeout = link::Millis(options.timeout_ms.value_or(500));
      s.retries = options.retries;
      c->transport_ = std::make_shared<link::SerialTransport>(s);
      break;
    }
  }
  comm::ChannelOptions channel;
  channel.polling_address = options.polling_address;
  // Without --preambles the channel starts at 5 and adopts the count the device asks for in its
  // identity reply.
  channel.preambles = options.preambles.value_or(5);
  channel.preambles_from_device = !options.preambles;
  channel.frame_log = options.frame_log;
  channel.frame_observer = options.frame_observer;
  channel.link_name = options.device;
  channel.capture = hart_ip ? nullptr : c->capture_.get();  // HART-IP links capture their real messages
  channel.clock = c->clock_;
  channel.notices = options.notices;
  // The channel is built before the link because Attach needs it. The host is moved into the link
  // last, after the channel has taken its own copy.
  c->channel_ = std::make_shared<comm::HartChannel>(host, c->transport_, channel);
  c->link_ = comm::DeviceLink::Attach(std::move(host), c->channel_);
  return c;
}

Connection::~Connection() {
  try {
    Close();
  } catch (const std::exception&) {
    // Close() reports failures to callers that ask; a destructor cannot.
  }
}

void Connection::Close() {
  // closed_ makes Close run once, so the destructor's call after an explicit Close does nothing.
  if (closed_) return;
  closed_ = true;
  // Dropping the link first lets it detach its value source from the host's variables (when this
  // is its last owner) before the transport under it closes.
  link_.reset();
  if (frame_log_) *frame_log_ << comm::WireSummary(channel_->Tally()) << "\n";
  if (transport_) transport_->Close();
  if (device_) device_->Save();
  // The capture is closed last, stamped with the clock's time at close.
  if (capture_) capture_->Close(clock_());
}

}  // namespace hostkit::device
