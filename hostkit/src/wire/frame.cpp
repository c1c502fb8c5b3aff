/*
 * Builds and parses HART frames made of 0xFF preambles, a delimiter, a 1- or 5-byte address, a
 * command, a byte count, data and an XOR checksum. The delimiter gives the address form and the
 * frame type. EncodeFrame and ParseFrame write and read that same layout, and ReplyMismatch checks
 * a parsed reply against the request sent. Hex and Summary render frames for messages and logs.
 */
#include "hostkit/wire/frame.hpp"

#include <algorithm>
#include <cstdio>

namespace hostkit::comm {

namespace {

constexpr std::uint8_t kLongBit = 0x80;
constexpr std::uint8_t kExpansionBits = 0x60;
constexpr std::uint8_t kUnknownBits = 0x18;  // bits 4-3: nothing this host or its devices use
constexpr std::uint8_t kTypeBits = 0x07;

std::string HexByte(std::uint8_t b) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02X", b);
  return buffer;
}

}  // namespace

Bytes ShortAddress(std::uint8_t polling_address, bool primary) {
  // Only the low six bits carry the polling address.
  return {static_cast<std::uint8_t>((primary ? kPrimaryMaster : 0) | (polling_address & 0x3F))};
}

LongAddress UniqueAddress(std::uint8_t manufacturer_id, std::uint8_t device_type, std::uint32_t device_id) {
  // The device id contributes its low 24 bits, most significant first.
  return {static_cast<std::uint8_t>(manufacturer_id & 0x3F), device_type, static_cast<std::uint8_t>(device_id >> 16),
          static_cast<std::uint8_t>(device_id >> 8), static_cast<std::uint8_t>(device_id)};
}

Bytes WithMaster(const LongAddress& address, bool primary) {
  Bytes out(address.begin(), address.end());
  // Keeps the low six bits of the first byte and replaces the top bits with the master flag.
  out[0] = static_cast<std::uint8_t>((out[0] & 0x3F) | (primary ? kPrimaryMaster : 0));
  return out;
}

std::uint8_t Checksum(ByteView bytes) {
  std::uint8_t x = 0;
  // Both callers pass the span from the delimiter to the last data byte, so preambles are never
  // included.
  for (auto b : bytes) x ^= b;
  return x;
}

Bytes EncodeFrame(const Frame& frame) {
  if (frame.data.size() > kMaxData)
    throw FrameError("frame data of " + std::to_string(frame.data.size()) + " bytes exceed the 255 a frame carries");
  if (frame.address.size() != (frame.long_address ? 5u : 1u)) throw FrameError("address size does not match its form");
  // Example: a short frame with command 0 and no data ends with delimiter, address, 00, 00, and
  // its checksum equals delimiter XOR address.
  Bytes out(frame.preambles, 0xFF);
  std::size_t start = out.size();
  out.push_back(static_cast<std::uint8_t>((frame.long_address ? kLongBit : 0) | static_cast<std::uint8_t>(frame.type)));
  out.insert(out.end(), frame.address.begin(), frame.address.end());
  out.push_back(frame.command);
  out.push_back(static_cast<std::uint8_t>(frame.data.size()));
  out.insert(out.end(), frame.data.begin(), frame.data.end());
  out.push_back(Checksum(ByteView(out).subspan(start)));
  return out;
}

std::optional<FrameType> DelimiterType(std::uint8_t delimiter) {
  // Example: 0x82 passes as long form with type 2, while 0xA2 is rejected for its expansion bits.
  if (delimiter & (kExpansionBits | kUnknownBits)) return std::nullopt;
  const std::uint8_t type = delimiter & kTypeBits;
  if (type != 1 && type != 2 && type != 6) return std::nullopt;
  return static_cast<FrameType>(type);
}

Frame ParseFrame(ByteView bytes) {
  Frame f;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == 0xFF) ++i;
  f.preambles = i;
  if (i == bytes.size()) throw FrameError("no delimiter after " + std::to_string(i) + " preamble bytes");
  std::size_t start = i;
  std::uint8_t delimiter = bytes[i++];
  const auto type = DelimiterType(delimiter);
  if (!type) {
    const std::string why = (delimiter & kExpansionBits) ? "announces expansion bytes"
                            : (delimiter & kUnknownBits) ? "sets bits 4-3, which this host does not read"
                                                         : "has unknown frame type";
    throw FrameError("delimiter " + HexByte(delimiter) + " " + why);
  }
  f.type = *type;
  f.long_address = (delimiter & kLongBit) != 0;
  std::size_t address_size = f.long_address ? 5 : 1;
  // Address, command and byte count must all be present before any of them is read.
  if (bytes.size() < i + address_size + 2)
    throw FrameError("frame ends inside its header (" + std::to_string(bytes.size() - start) + " bytes)");
  f.address.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                   bytes.begin() + static_cast<std::ptrdiff_t>(i + address_size));
  i += address_size;
  f.command = bytes[i++];
  std::size_t count = bytes[i++];
  // The checksum byte must follow the data; any bytes after it are ignored.
  if (bytes.size() < i + count + 1) {
    throw FrameError("frame announces " + std::to_string(count) + " data bytes but carries " +
                     std::to_string(bytes.size() > i ? bytes.size() - i - 1 : 0) + " and a checksum");
  }
  f.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.begin() + static_cast<std::ptrdiff_t>(i + count));
  i += count;
  std::uint8_t expected = Checksum(bytes.subspan(start, i - start));
  if (bytes[i] != expected)
    throw FrameError("checksum " + HexByte(bytes[i]) + " does not match the frame's " + HexByte(expected));
  return f;
}

std::string ReplyMismatch(const Frame& request, const Frame& reply) {
  if (reply.type != FrameType::Reply) return "not a reply frame";
  if (reply.long_address != request.long_address) return "a different address form";
  if (reply.command != request.command)
    return "command " + std::to_string(reply.command) + " where " + std::to_string(request.command) + " was sent";
  // The top two bits of the first byte are ignored; the earlier form check keeps both address
  // ranges the same length for std::equal.
  if ((reply.address[0] & 0x3F) != (request.address[0] & 0x3F) ||
      !std::equal(reply.address.begin() + 1, reply.address.end(), request.address.begin() + 1))
    return "address " + Hex(reply.address) + " where " + Hex(request.address) + " was sent";
  // An empty result means the reply matches the request.
  return {};
}

std::string Hex(ByteView bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(' ');
    out += HexByte(bytes[i]);
  }
  return out;
}

std::string Summary(const Frame& f) {
  std::string s = f.type == FrameType::Request ? "STX" : f.type == FrameType::Reply ? "ACK" : "BACK";
  s += f.long_address ? " long " : " short ";
  if (f.long_address) {
    s += Hex(f.address);
  } else {
    s += "poll " + std::to_string(f.address[0] & 0x3F);
  }
  s += (f.address[0] & kPrimaryMaster) ? " (primary)" : " (secondary)";
  s += ", cmd " + std::to_string(f.command) + ", " + std::to_string(f.data.size()) + " bytes";
  // Replies start with a response code and a status byte; a set top bit in the code is reported as
  // a communication error.
  if (f.type != FrameType::Request && f.data.size() >= 2) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, ", rc %u, status 0x%02X", f.data[0], f.data[1]);
    s += buffer;
    if (f.data[0] & 0x80) s += " (communication error)";
  }
  return s;
}

}  // namespace hostkit::comm
