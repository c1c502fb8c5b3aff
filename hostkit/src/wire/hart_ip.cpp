/*
 * Wraps HART frames in HART-IP messages, records them as pcap or pcapng captures and reads such
 * captures back. HartIpMessage and ParseHartIpHeader build and check the 8-byte header.
 * CaptureWriter writes a file header on Create, then logs each Request and Reply as a UDP datagram
 * between fixed loopback addresses, with the headers built in Packet. Request advances the
 * sequence number and Reply reuses it, so calls pair as request then reply. ReadCapture and
 * CaptureComment parse files in both formats.
 */
#include "hostkit/wire/hart_ip.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "hostkit/base/failure.hpp"
#include "hostkit/wire/frame.hpp"

namespace hostkit::comm {

namespace {

constexpr std::uint32_t kPcapMagic = 0xA1B2C3D4;
constexpr std::uint32_t kLinkEthernet = 1;
// pcapng: section header, interface description and enhanced packet blocks.
constexpr std::uint32_t kSectionHeader = 0x0A0D0D0A;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr std::uint32_t kInterfaceBlock = 1;
constexpr std::uint32_t kPacketBlock = 6;
constexpr std::uint16_t kCommentOption = 1;
constexpr std::size_t kEthernetSize = 14;
constexpr std::size_t kIpSize = 20;
constexpr std::size_t kUdpSize = 8;
constexpr std::size_t kHeadersSize = kEthernetSize + kIpSize + kUdpSize;
// Both ends on the loopback network: the capture shows a host and a device, not a real network.
constexpr std::uint8_t kHostIp[4] = {127, 0, 0, 1};
constexpr std::uint8_t kDeviceIp[4] = {127, 0, 0, 2};
constexpr std::uint16_t kHostPort = 49152;
constexpr std::uint8_t kHostMac[6] = {0x02, 0, 0, 0, 0, 0x01};
constexpr std::uint8_t kDeviceMac[6] = {0x02, 0, 0, 0, 0, 0x02};
// Sent as a 4-byte value in the synthetic session-initiate body.
constexpr std::uint32_t kInactivityTimerMs = 60000;

void PutLe32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutLe16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
std::uint32_t GetLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t IpChecksum(ByteView header) {
  std::uint32_t sum = 0;
  // Sums big-endian 16-bit words and folds carries back into the ones' complement sum the IPv4
  // header uses; the checksum field must be zero while summing.
  for (std::size_t i = 0; i + 1 < header.size(); i += 2) sum += static_cast<std::uint32_t>(header[i] << 8 | header[i + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

void Pad4(Bytes& out) {
  while (out.size() % 4) out.push_back(0);
}

// A pcapng block: type, total length, body (padded to 4 bytes), total length again.
Bytes Block(std::uint32_t type, Bytes body) {
  Pad4(body);
  Bytes out;
  PutLe32(out, type);
  // The total length counts the type, both length fields and the padded body: a 5-byte body pads
  // to 8 and gives 20.
  PutLe32(out, static_cast<std::uint32_t>(12 + body.size()));
  out.insert(out.end(), body.begin(), body.end());
  PutLe32(out, static_cast<std::uint32_t>(12 + body.size()));
  return out;
}

Bytes WithoutPreambles(ByteView frame) {
  std::size_t i = 0;
  while (i < frame.size() && frame[i] == 0xFF) ++i;
  // A HART-IP PDU carries the frame from its delimiter on.
  return Bytes(frame.begin() + static_cast<std::ptrdiff_t>(i), frame.end());
}

}  // namespace

std::string_view HartIpStatusText(std::uint8_t status) {
  switch (status) {
#define HOSTKIT_HART_IP_STATUS_CASE(ENUMERATOR, NUMBER, TEXT) \
  case NUMBER: return TEXT;
    HOSTKIT_HART_IP_STATUSES(HOSTKIT_HART_IP_STATUS_CASE)
#undef HOSTKIT_HART_IP_STATUS_CASE
    default: return "error";
  }
}

Bytes HartIpMessage(HartIpHeader header, ByteView body) {
  Bytes out;
  out.reserve(8 + body.size());
  // The length field is recomputed from the body, whatever the caller set.
  header.length = static_cast<std::uint16_t>(8 + body.size());
  out.push_back(header.version);
  out.push_back(static_cast<std::uint8_t>(header.type));
  out.push_back(static_cast<std::uint8_t>(header.id));
  out.push_back(header.status);
  PutUnsigned(out, header.sequence, 2);
  PutUnsigned(out, header.length, 2);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<HartIpHeader> ParseHartIpHeader(ByteView message) {
  if (message.size() < 8) return std::nullopt;
  HartIpHeader h;
  h.version = message[0];
  h.type = static_cast<HartIpType>(message[1]);
  h.id = static_cast<HartIpId>(message[2]);
  h.status = message[3];
  h.sequence = static_cast<std::uint16_t>(GetUnsigned(message.subspan(4, 2)));
  h.length = static_cast<std::uint16_t>(GetUnsigned(message.subspan(6, 2)));
  // The length field must equal the whole buffer, so a message with missing or trailing bytes is
  // rejected.
  if (h.length != message.size()) return std::nullopt;
  return h;
}

std::unique_ptr<CaptureWriter> CaptureWriter::Create(const std::string& path, double time, bool real_session,
                                                    const std::string& comment) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw HostFailure("cannot write capture file " + path + ": " + std::strerror(errno));
  std::unique_ptr<CaptureWriter> writer(new CaptureWriter(path, file));
  Bytes header;
  // An empty comment selects classic pcap, version 2.4; any comment switches to pcapng, whose
  // section header can carry it.
  if (comment.empty()) {
    PutLe32(header, kPcapMagic);
    PutLe16(header, 2);
    PutLe16(header, 4);
    PutLe32(header, 0);       // time zone
    PutLe32(header, 0);       // accuracy
    PutLe32(header, 65535);   // snapshot length
    PutLe32(header, kLinkEthernet);
  } else {
    writer->pcapng_ = true;
    Bytes section;
    PutLe32(section, kByteOrderMagic);
    PutLe16(section, 1);  // version 1.0
    PutLe16(section, 0);
    PutLe32(section, 0xFFFFFFFF);  // section length not given
    PutLe32(section, 0xFFFFFFFF);
    PutLe16(section, kCommentOption);
    // Comments longer than 65535 bytes are cut to fit the 16-bit option length.
    PutLe16(section, static_cast<std::uint16_t>(std::min<std::size_t>(comment.size(), 0xFFFF)));
    section.insert(section.end(), comment.begin(), comment.begin() + std::min<std::size_t>(comment.size(), 0xFFFF));
    Pad4(section);
    PutLe32(section, 0);  // end of options
    header = Block(kSectionHeader, std::move(section));
    Bytes interface;
    PutLe16(interface, static_cast<std::uint16_t>(kLinkEthernet));
    PutLe16(interface, 0);
    PutLe32(interface, 65535);  // snapshot length; time stamps in microseconds (the default)
    Bytes block = Block(kInterfaceBlock, std::move(interface));
    header.insert(header.end(), block.begin(), block.end());
  }
  // The result of this write is not checked here; Close reports write errors through ferror.
  std::fwrite(header.data(), 1, header.size(), file);
  writer->real_session_ = real_session;
  // Only when real_session is false is a session-initiate request and response added, both with
  // the current sequence number and the same body.
  if (real_session) return writer;
  Bytes initiate{1};  // primary master
  PutUnsigned(initiate, kInactivityTimerMs, 4);
  auto seq = writer->sequence_;
  writer->Packet(true, HartIpMessage({.type = HartIpType::Request, .id = HartIpId::SessionInitiate, .sequence = seq}, initiate),
                 time);
  writer->Packet(false,
                 HartIpMessage({.type = HartIpType::Response, .id = HartIpId::SessionInitiate, .sequence = seq}, initiate),
                 time);
  return writer;
}

CaptureWriter::~CaptureWriter() {
  // Closes without reporting errors; Close is the call that reports them.
  if (file_) std::fclose(file_);
}

void CaptureWriter::Request(ByteView frame, double time) {
  Packet(true,
         HartIpMessage({.type = HartIpType::Request, .id = HartIpId::TokenPassingPdu, .sequence = ++sequence_},
                       WithoutPreambles(frame)),
         time);
}

void CaptureWriter::Reply(ByteView frame, double time) {
  Packet(false,
         HartIpMessage({.type = HartIpType::Response, .id = HartIpId::TokenPassingPdu, .sequence = sequence_},
                       WithoutPreambles(frame)),
         time);
}

void CaptureWriter::Close(double time) {
  // Repeated calls do nothing.
  if (closed_) return;
  if (!real_session_) {
    ++sequence_;
    Packet(true, HartIpMessage({.type = HartIpType::Request, .id = HartIpId::SessionClose, .sequence = sequence_}, {}),
           time);
    Packet(false, HartIpMessage({.type = HartIpType::Response, .id = HartIpId::SessionClose, .sequence = sequence_}, {}),
           time);
  }
  closed_ = true;
  bool failed = std::ferror(file_) != 0;
  // fclose runs even when an earlier error is already known, so the file is released either way.
  failed = std::fclose(file_) != 0 || failed;
  file_ = nullptr;
  if (failed) throw HostFailure("cannot write capture file " + path_);
}

void CaptureWriter::Packet(bool to_device, const Bytes& message, double time) {
  // After Close, packets are dropped without error.
  if (!file_ || closed_) return;
  Bytes p;
  p.reserve(20 + kHeadersSize + message.size());
  double whole = std::floor(time);
  auto length = static_cast<std::uint32_t>(kHeadersSize + message.size());
  if (pcapng_) {
    // Example: time 12.5 gives 12500000 microseconds, stored as high word 0 and low word 12500000;
    // classic pcap stores 12 and 500000.
    auto micros = static_cast<std::uint64_t>(whole) * 1000000 + static_cast<std::uint64_t>((time - whole) * 1e6);
    PutLe32(p, 0);  // interface
    PutLe32(p, static_cast<std::uint32_t>(micros >> 32));
    PutLe32(p, static_cast<std::uint32_t>(micros));
  } else {
    PutLe32(p, static_cast<std::uint32_t>(whole));
    PutLe32(p, static_cast<std::uint32_t>((time - whole) * 1e6));
  }
  PutLe32(p, length);
  // The captured and original lengths are equal, since nothing is truncated.
  PutLe32(p, length);
  // Ethernet
  const std::uint8_t* dst_mac = to_device ? kDeviceMac : kHostMac;
  const std::uint8_t* src_mac = to_device ? kHostMac : kDeviceMac;
  p.insert(p.end(), dst_mac, dst_mac + 6);
  p.insert(p.end(), src_mac, src_mac + 6);
  PutUnsigned(p, 0x0800, 2);
  // IPv4
  std::size_t ip_start = p.size();
  // 0x45 means IPv4 with a 5-word header, matching kIpSize.
  p.push_back(0x45);
  p.push_back(0);
  PutUnsigned(p, static_cast<std::uint32_t>(kIpSize + kUdpSize + message.size()), 2);
  // ip_id_ advances for each packet, giving each datagram its own identification.
  PutUnsigned(p, ++ip_id_, 2);
  PutUnsigned(p, 0x4000, 2);  // don't fragment
  p.push_back(64);
  p.push_back(17);  // UDP
  // The checksum starts at zero so IpChecksum sums the header without it.
  PutUnsigned(p, 0, 2);
  const std::uint8_t* src_ip = to_device ? kHostIp : kDeviceIp;
  const std::uint8_t* dst_ip = to_device ? kDeviceIp : kHostIp;
  p.insert(p.end(), src_ip, src_ip + 4);
  p.insert(p.end(), dst_ip, dst_ip + 4);
  std::uint16_t sum = IpChecksum(ByteView(p).subspan(ip_start, kIpSize));
  p[ip_start + 10] = static_cast<std::uint8_t>(sum >> 8);
  p[ip_start + 11] = static_cast<std::uint8_t>(sum);
  // UDP, checksum left zero (none)
  PutUnsigned(p, to_device ? kHostPort : kHartIpPort, 2);
  PutUnsigned(p, to_device ? kHartIpPort : kHostPort, 2);
  PutUnsigned(p, static_cast<std::uint32_t>(kUdpSize + message.size()), 2);
  PutUnsigned(p, 0, 2);
  p.insert(p.end(), message.begin(), message.end());
  // For pcapng, the prefix written above becomes the fields at the start of the enhanced packet
  // block body.
  if (pcapng_) p = Block(kPacketBlock, std::move(p));
  std::fwrite(p.data(), 1, p.size(), file_);
}

std::vector<CapturedPacket> ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostFailure("cannot read capture file " + path);
  Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that starts with the section header type is read as pcapng; anything else must be
  // little-endian classic pcap.
  if (all.size() >= 4 && GetLe32(all.data()) == kSectionHeader) {
    std::vector<CapturedPacket> packets;
    for (std::size_t at = 0; at < all.size();) {
      if (all.size() - at < 12) throw HostFailure("capture file " + path + " ends inside a block");
      std::uint32_t type = GetLe32(&all[at]), size = GetLe32(&all[at + 4]);
      // Each block's total length leads to the next block, so unknown block types are skipped.
      if (size < 12 || size % 4 || all.size() - at < size) throw HostFailure("capture file " + path + " holds a cut block");
      if (type == kPacketBlock) {
        if (size < 32) throw HostFailure("capture file " + path + " holds a cut packet");
        std::uint64_t micros = std::uint64_t{GetLe32(&all[at + 12])} << 32 | GetLe32(&all[at + 16]);
        std::uint32_t length = GetLe32(&all[at + 20]);
        // Packet data starts 28 bytes into the block and a 4-byte trailing length ends it, hence
        // size minus 32.
        if (length < kHeadersSize || length > size - 32) throw HostFailure("capture file " + path + " holds a cut or foreign packet");
        ByteView packet(&all[at + 28], length);
        // Assumes the fixed 42 bytes of Ethernet, IPv4 and UDP headers that Packet writes; the
        // destination port sits 2 bytes into the UDP header.
        auto dst_port = static_cast<std::uint16_t>(GetUnsigned(packet.subspan(kEthernetSize + kIpSize + 2, 2)));
        packets.push_back({static_cast<double>(micros) / 1e6, dst_port == kHartIpPort,
                           Bytes(packet.begin() + kHeadersSize, packet.end())});
      }
      at += size;
    }
    return packets;
  }
  // The link type sits at offset 20 of the 24-byte global header.
  if (all.size() < 24 || GetLe32(all.data()) != kPcapMagic || GetLe32(all.data() + 20) != kLinkEthernet)
    throw HostFailure("capture file " + path + " is not a little-endian Ethernet pcap file");
  std::vector<CapturedPacket> packets;
  std::size_t at = 24;
  while (at < all.size()) {
    if (all.size() - at < 16) throw HostFailure("capture file " + path + " ends inside a record header");
    // Each 16-byte record header holds seconds, microseconds, captured length and original length;
    // only the captured length is used.
    double time = GetLe32(&all[at]) + GetLe32(&all[at + 4]) / 1e6;
    std::uint32_t length = GetLe32(&all[at + 8]);
    at += 16;
    if (all.size() - at < length || length < kHeadersSize)
      throw HostFailure("capture file " + path + " holds a cut or foreign packet");
    ByteView packet(&all[at], length);
    std::uint16_t dst_port = static_cast<std::uint16_t>(GetUnsigned(packet.subspan(kEthernetSize + kIpSize + 2, 2)));
    packets.push_back({time, dst_port == kHartIpPort, Bytes(packet.begin() + kHeadersSize, packet.end())});
    at += length;
  }
  return packets;
}

std::string CaptureComment(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostFailure("cannot read capture file " + path);
  Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (all.size() < 28 || GetLe32(all.data()) != kSectionHeader) return {};
  // Options run from offset 24, after the block type, length, byte-order magic, version and
  // section length, up to the block's trailing length field.
  const std::size_t end = std::min<std::size_t>(GetLe32(&all[4]), all.size()) - 4;
  for (std::size_t at = 24; at + 4 <= end;) {
    const std::uint16_t code = static_cast<std::uint16_t>(all[at] | all[at + 1] << 8);
    const std::uint16_t size = static_cast<std::uint16_t>(all[at + 2] | all[at + 3] << 8);
    // Code 0 ends the options, and an option that overruns the block stops the search.
    if (code == 0 || at + 4 + size > end) break;
    if (code == kCommentOption) return std::string(all.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                                   all.begin() + static_cast<std::ptrdiff_t>(at + 4 + size));
    // Option values are padded to 4 bytes, so a size of 5 advances 12.
    at += 4 + (size + 3u) / 4 * 4;
  }
  return {};
}

}  // namespace hostkit::comm
