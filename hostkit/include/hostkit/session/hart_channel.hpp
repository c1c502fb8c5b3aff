// The host's command channel over HART frames: builds a command through the driver with the
// current values, encodes its request, frames it (command 0 in a short frame by polling
// address, every later command in a long frame to the unique address command 0 reported),
// exchanges it over a transport, checks and decodes the reply and stores its values.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hostkit/channel.hpp"
#include "hostkit/link/transport.hpp"
#include "hostkit/session/described_device.hpp"
#include "hostkit/wire/frame.hpp"
#include "hostkit/wire/identity.hpp"
#include "hostkit/wire/hart_ip.hpp"
#include "hostkit/host.hpp"
#include "hostkit/routes.hpp"

namespace hostkit::comm {

struct ChannelOptions {
  std::uint8_t polling_address = 0;
  std::size_t preambles = 5;
  bool preambles_from_device = true;  // after command 0: as many as the device asks for
  std::ostream* frame_log = nullptr;  // every request and reply: ms since the start, link, hex, summary
  std::string link_name = "sim";      // the link in the frame log
  CaptureWriter* capture = nullptr;   // every exchange as HART-IP (links that are not HART-IP themselves)
  std::function<double()> clock;      // capture times; the system clock when empty
  // Every frame as it passes, for a host that keeps its own log: the direction, the frame as on
  // the wire (empty: no reply came), the log's summary and the time.
  std::function<void(bool to_device, ByteView frame, const std::string& summary, double time)> frame_observer;
  // Whether the driver describes the device found by command 0: another device gets the
  // universal commands only. Told once on `notices`.
  bool check_device = true;
  std::ostream* notices = nullptr;
};

// What went over the wire: transactions sent and the bytes of their request and reply frames,
// preambles included.
struct WireTally {
  std::uint64_t transactions = 0;
  std::uint64_t bytes = 0;
  // The time this takes on a HART loop: 11 bits a byte (start, 8 data, odd parity, stop) at
  // `bit_rate`, and `turnaround` seconds between request and reply.
  double Seconds(double bit_rate = 1200, double turnaround = 0.02) const {
    return static_cast<double>(bytes) * 11 / bit_rate + static_cast<double>(transactions) * turnaround;
  }
};

// "166 transactions, 5,864 bytes, 57 s at 1200 bit/s" (20 ms turnaround).
std::string WireSummary(const WireTally& tally);

class HartChannel final : public CommandChannel {
 public:
  HartChannel(std::shared_ptr<Host> host, std::shared_ptr<link::Transport> transport, ChannelOptions options = {});

  // Once command 0 (or 11) reported another manufacturer or device type than the session began
  // with, the session has ended: that reply and every later send fail with the reason.
  SendOutcome Send(std::int16_t number) override;

  // Command 0's first accepted reply, kept for the connection: its values are stored again as if
  // it had been sent, while no accepted command other than a read came since. Nothing when there
  // is no such reply (then command 0 must be sent).
  std::optional<SendOutcome> KeptIdentity();

  // While set, a reply stores only values the host does not hold yet (fetching a missing value
  // never overwrites one the host was given).
  void SetFillOnly(bool on) { fill_only_ = on; }
  bool FillOnly() const { return fill_only_; }

  // The command descriptions' view (hostkit/routes.hpp), for this channel's host.
  std::string CommandName(std::int16_t number) { return host_->Routes().CommandName(number); }
  using CodeInfo = ResponseCodeInfo;  // English
  std::optional<CodeInfo> ResponseCode(std::int16_t number, std::uint8_t code) {
    return ResponseCodeOf(*host_, number, code);
  }
  std::string DescribeCode(std::int16_t number, std::uint8_t code) { return hostkit::DescribeCode(*host_, number, code); }
  bool Accepted(std::int16_t number, std::uint8_t code) { return hostkit::Accepted(*host_, number, code); }

  // Accepted commands other than plain reads so far: each may have changed what the device
  // gives (service access, modes).
  std::uint64_t Changes() const { return changes_; }

  // One frame built by the caller, not from the driver (identify, scan), logged and captured like
  // the others. Nothing when no device answered; link::LinkError for a reply that cannot be read
  // or does not answer it.
  std::optional<Frame> Transact(Frame request);
  // What command 0 reported, once it was sent.
  const std::optional<DeviceIdentity>& Identity() const { return found_; }
  // Everything this channel sent and received so far.
  const WireTally& Tally() const { return tally_; }

  std::optional<LongAddress> Address() const { return address_; }
  Host& HostObject() { return *host_; }
  link::Transport& Link() { return *transport_; }

 private:
  // `kept`: a reply received before, taken instead of sending.
  SendOutcome Exchange(std::int16_t number, const std::string& name, const Frame* kept = nullptr);
  void RefreshInformation(std::int16_t number, const std::string& name);
  Bytes Target(std::int16_t number) const;
  void Log(const char* arrow, ByteView frame, const std::string& note);
  std::optional<Bytes> Transfer(ByteView wire, const std::string& note);
  void Identified(ByteView data);
  double Now() const;

  std::shared_ptr<Host> host_;
  std::shared_ptr<link::Transport> transport_;
  ChannelOptions options_;
  std::optional<LongAddress> address_;
  std::optional<std::array<std::uint8_t, 2>> identity_;  // manufacturer and device type command 0 gave
  std::string ended_;  // why the session ended (another device answered): every later send fails
  std::optional<DeviceIdentity> found_;  // all command 0 told
  std::optional<Frame> identity_reply_;   // command 0's accepted reply, while changes_ is identity_changes_
  std::uint64_t identity_changes_ = 0;
  std::optional<device::DescribedDevice> described_;
  bool foreign_ = false;
  double start_ = 0;
  bool fill_only_ = false;
  std::uint64_t changes_ = 0;
  // By command: its request's information items, and the read command that reports them for the
  // element the request addresses (-1: none).
  struct Information {
    std::vector<std::string> items;
    std::int16_t read = -1;
  };
  std::map<std::int16_t, Information> information_;
  WireTally tally_;
};

}  // namespace hostkit::comm
