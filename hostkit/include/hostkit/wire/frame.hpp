// HART token-passing frames: preambles, delimiter, short or long address, command, byte count,
// data and the XOR checksum.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "hostkit/wire/codec.hpp"

namespace hostkit::comm {

// A frame that cannot be read (no delimiter, cut short, bad checksum). The message says what.
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FrameType : std::uint8_t { Burst = 1, Request = 2, Reply = 6 };

inline constexpr std::size_t kMaxData = 255;
inline constexpr std::uint8_t kPrimaryMaster = 0x80;

using LongAddress = std::array<std::uint8_t, 5>;

struct Frame {
  FrameType type = FrameType::Request;
  bool long_address = false;
  Bytes address;  // 1 byte (short) or 5 bytes (long), master and burst bits included
  std::uint8_t command = 0;
  Bytes data;  // in a reply: response code, device status, then the command's data
  std::size_t preambles = 0;
};

// Short address: master bit and polling address (0..63).
Bytes ShortAddress(std::uint8_t polling_address, bool primary = true);
// Long address of a HART 5 device: manufacturer id (6 bits), device type, 3-byte device id.
LongAddress UniqueAddress(std::uint8_t manufacturer_id, std::uint8_t device_type, std::uint32_t device_id);
Bytes WithMaster(const LongAddress& address, bool primary = true);

std::uint8_t Checksum(ByteView bytes);  // XOR of all bytes
// The frame with its preambles; FrameError when the data exceed 255 bytes or the address size
// does not match the address form.
Bytes EncodeFrame(const Frame& frame);
// The frame type a delimiter announces, or nothing when it is not one this host reads: expansion
// bytes announced (bits 6-5), bits 4-3 set (no meaning here), or a frame type other than burst,
// request and reply.
std::optional<FrameType> DelimiterType(std::uint8_t delimiter);
// Reads one frame (leading 0xFF bytes are preambles). FrameError for a frame that is cut short,
// has a delimiter DelimiterType() refuses, or a wrong checksum.
Frame ParseFrame(ByteView bytes);

// Why `reply` does not answer `request` (frame type, address form, address, command), or empty.
std::string ReplyMismatch(const Frame& request, const Frame& reply);

// "FF FF 82 ..."
std::string Hex(ByteView bytes);
// One line for people: frame type, address, command, byte count, and in replies the response
// code and device status.
std::string Summary(const Frame& frame);

}  // namespace hostkit::comm
