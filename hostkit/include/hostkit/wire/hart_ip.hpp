// HART-IP messages and capture files: the host's traffic as HART-IP over UDP (port 5094) in a
// classic pcap file that packet analyzers read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/wire/codec.hpp"

namespace hostkit::comm {

inline constexpr std::uint16_t kHartIpPort = 5094;

enum class HartIpType : std::uint8_t { Request = 0, Response = 1, Publish = 2, Error = 3, Nak = 15 };
enum class HartIpId : std::uint8_t { SessionInitiate = 0, SessionClose = 1, KeepAlive = 2, TokenPassingPdu = 3 };

// Status numbers of HART-IP responses, one row each: its number and what it says.
#define HOSTKIT_HART_IP_STATUSES(X)                                          \
  X(kInvalidMasterType, 2, "invalid master type")                            \
  X(kTooFewDataBytes, 5, "too few data bytes")                               \
  X(kTimerAdjusted, 8, "inactivity timer set to the nearest value accepted") \
  X(kSecurityNotInitialized, 9, "security not initialized")                  \
  X(kVersionNotSupported, 14, "version not supported")                       \
  X(kNoSessionAvailable, 15, "no session available")                         \
  X(kSessionExists, 16, "a session from this client already exists")
enum HartIpStatus : std::uint8_t {
#define HOSTKIT_HART_IP_STATUS_ENUMERATOR(ENUMERATOR, NUMBER, TEXT) ENUMERATOR = NUMBER,
  HOSTKIT_HART_IP_STATUSES(HOSTKIT_HART_IP_STATUS_ENUMERATOR)
#undef HOSTKIT_HART_IP_STATUS_ENUMERATOR
};
// What a status number says ("error" for a number not in the table).
std::string_view HartIpStatusText(std::uint8_t status);

struct HartIpHeader {
  std::uint8_t version = 1;
  HartIpType type = HartIpType::Request;
  HartIpId id = HartIpId::TokenPassingPdu;
  std::uint8_t status = 0;
  std::uint16_t sequence = 0;
  std::uint16_t length = 0;  // the whole message, header included
};

// Header and body; the length is filled in.
Bytes HartIpMessage(HartIpHeader header, ByteView body);
// FrameError-free parse of the 8-byte header; nullopt when `message` is shorter or inconsistent.
std::optional<HartIpHeader> ParseHartIpHeader(ByteView message);

// Writes a pcap file (Ethernet, IPv4, UDP) of a HART-IP session between a host and a device.
class CaptureWriter {
 public:
  // Opens (truncates) `path`, writes the file header and, unless the messages of a real HART-IP
  // session will be given (Message), a session initiate exchange. HostFailure naming the file
  // when it cannot be written.
  // With a `comment`, the file is a pcapng file whose section header carries it (a classic pcap
  // has no place for one).
  static std::unique_ptr<CaptureWriter> Create(const std::string& path, double time, bool real_session = false,
                                               const std::string& comment = {});
  ~CaptureWriter();
  CaptureWriter(const CaptureWriter&) = delete;
  CaptureWriter& operator=(const CaptureWriter&) = delete;

  // One token-passing exchange; frames are given as on the wire, preambles are dropped. A
  // request without a reply is written alone.
  void Request(ByteView frame, double time);
  void Reply(ByteView frame, double time);
  // A HART-IP message as it went over a real link.
  void Message(bool to_device, ByteView message, double time) { Packet(to_device, Bytes(message.begin(), message.end()), time); }
  // Writes the session close exchange and closes the file; HostFailure when writing failed.
  void Close(double time);

  const std::string& Path() const { return path_; }

 private:
  CaptureWriter(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}
  void Packet(bool to_device, const Bytes& message, double time);
  std::string path_;
  std::FILE* file_;
  std::uint16_t sequence_ = 0;
  std::uint16_t ip_id_ = 0;
  bool closed_ = false;
  bool real_session_ = false;
  bool pcapng_ = false;
};

// A packet read back from a capture file: its time and UDP payload, and whether it went to the
// device's port. For tests and tools that check captures.
struct CapturedPacket {
  double time = 0;
  bool to_device = false;
  Bytes payload;
};
// HostFailure naming the file when it is not a capture this writer makes.
std::vector<CapturedPacket> ReadCapture(const std::string& path);
// The comment of a pcapng capture's section header; empty for a classic pcap file.
std::string CaptureComment(const std::string& path);

}  // namespace hostkit::comm
