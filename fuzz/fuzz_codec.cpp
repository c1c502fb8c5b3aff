// The HART value encodings on any bytes: the first byte picks the wire type and size, the rest is
// the value on the wire. Decoding fails only for a date that does not exist, and a decoded value
// encodes back to the same bytes (a NaN aside).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "fuzz_check.hpp"
#include "hostkit/wire/codec.hpp"

using namespace hostkit::comm;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static constexpr TypeCode kCodes[] = {TypeCode::Float,         TypeCode::Signed, TypeCode::Unsigned,
                                        TypeCode::Enumerated,    TypeCode::BitEnumerated, TypeCode::Index,
                                        TypeCode::PackedAscii,   TypeCode::Date};
  WireType type;
  type.code = kCodes[data[0] % std::size(kCodes)];
  int n = (data[0] / std::size(kCodes)) % 8;
  type.size = type.code == TypeCode::PackedAscii ? 4 * (n + 1) : 1 + n % 4;
  ByteView wire(data + 1, size - 1);
  std::size_t wire_size = WireSize(type);
  if (wire.size() < wire_size) return 0;
  wire = wire.first(wire_size);

  qvs::hart::Variant value;
  try {
    value = DecodeValue(type, wire);
  } catch (const CodecError&) {
    Check(type.code == TypeCode::Date, "a value other than a date fails to decode", input);
    return 0;
  }
  if (type.code == TypeCode::Float && std::isnan(value.AsFloat64())) return 0;
  Bytes again;
  try {
    EncodeValue(type, value, again);
  } catch (const CodecError&) {
    Check(false, "a decoded value the encoder refuses", input);
  }
  Check(again == Bytes(wire.begin(), wire.end()), "a decoded value encodes to other bytes", input);
  return 0;
}
