// A host connected to a device: the device opened from its name (sim, sim:FILE, hart-ip:HOST,
// hart-ip+tcp:HOST, hart-ips:HOST, serial:PATH), the HART channel over its transport, the frame log and capture
// file, and the device attached as the source of the host's values. Any host command that wants
// device values can open one.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "hostkit/device/state_file.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/wire/psk.hpp"

namespace hostkit::device {

// A device as named on the command line.
struct DeviceName {
  enum class Kind { Simulated, HartIpUdp, HartIpTcp, HartIpSecure, Serial };
  Kind kind = Kind::Simulated;
  std::string target;  // the state file (empty: the default one), the host, or the serial line
  std::uint16_t port = comm::kHartIpPort;
};
// HostFailure with one line naming what is wrong: an unknown form, an empty host or path, a bad
// port.
DeviceName ParseDeviceName(std::string_view text);

struct ConnectOptions {
  std::string device = "sim";         // as ParseDeviceName reads it
  std::ostream* frame_log = nullptr;  // --frames
  std::string capture_path;           // --pcap FILE
  // Every frame as it passes (ChannelOptions::frame_observer).
  decltype(comm::ChannelOptions::frame_observer) frame_observer;
  std::uint8_t polling_address = 0;
  Clock clock;                        // device and capture time; the system clock when empty
  // Links to real devices.
  int baud = 1200;
  bool rts = false;
  std::optional<std::size_t> preambles;  // default: 5, then as many as command 0 asks for
  std::optional<int> timeout_ms;         // for each reply: 2000 on HART-IP, 500 on a serial line
  int retries = 2;                       // further tries after a timeout
  std::uint32_t inactivity_ms = 60000;   // HART-IP session inactivity close timer
  std::ostream* notices = nullptr;       // told when the device is not the one the driver describes
  // Secure HART-IP (hart-ips:): the client's PSK identity and key.
  std::string psk_identity;
  comm::SecretKey psk_key;
};

class Connection {
 public:
  // HostFailure for a bad device name or option, StateError for a bad state file, HostFailure
  // for a capture file that cannot be written, link::LinkError for a device link that cannot be
  // opened (a server that cannot be reached or refuses the session, a serial line that cannot
  // be opened).
  static std::unique_ptr<Connection> Open(std::shared_ptr<Host> host, const ConnectOptions& options);
  ~Connection();

  comm::DeviceLink& Link() { return *link_; }
  comm::HartChannel& Channel() { return *channel_; }
  const std::shared_ptr<comm::HartChannel>& ChannelPtr() const { return channel_; }
  Transport& DeviceTransport() { return *transport_; }
  // The simulated transmitter's session; nullptr on a real link.
  DeviceSession* Simulated() { return device_.get(); }

  // Ends the link (a HART-IP session is closed), saves what the simulated device keeps and closes
  // the capture file; HostFailure when saving or capturing fails. With a frame log, ends it with
  // the wire summary (WireSummary) of the whole connection.
  void Close();

 private:
  Connection() = default;
  Clock clock_;
  std::ostream* frame_log_ = nullptr;
  std::unique_ptr<comm::CaptureWriter> capture_;
  std::unique_ptr<DeviceSession> device_;
  std::shared_ptr<Transport> transport_;
  std::shared_ptr<comm::HartChannel> channel_;
  std::shared_ptr<comm::DeviceLink> link_;
  bool closed_ = false;
};

}  // namespace hostkit::device
