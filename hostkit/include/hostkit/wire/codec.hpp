// The HART data encodings, driven by the types of the host's variables: values to bytes and
// back, and the data items of one side of a built command to a byte string and back. The codec
// knows types, never particular commands, and nothing of the host (session/command_items.hpp binds
// a command's items to the host's variables).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qvs/hart/comps.hpp"

namespace hostkit::comm {

namespace hart = qvs::hart;

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A value that does not fit its type, a reply shorter than its items, an item without a variable.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TypeCode = hart::TypeCode;

struct WireType {
  TypeCode code = TypeCode::Unsigned;
  int size = 1;  // bytes for integers, characters for packed ASCII
};

// The wire type of a built variable. CodecError naming `variable` for a type without encoding.
WireType WireTypeOf(const hart::Ref<hart::ITypeSpec>& type_spec, std::string_view variable);
// Bytes the type takes on the wire.
std::size_t WireSize(const WireType& type);
// The whole numbers an integer type carries.
struct IntegerRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
};
IntegerRange RangeOf(const WireType& type);
// Signed, unsigned, enumerated, bit-enumerated and index values.
bool IsIntegerType(TypeCode code);

// ---- primitives, big-endian ----
void PutUnsigned(Bytes& out, std::uint32_t value, std::size_t size);
std::uint32_t GetUnsigned(ByteView in);  // all of `in`
std::int32_t GetSigned(ByteView in);     // all of `in`, two's complement
void PutFloat(Bytes& out, float value);
float GetFloat(ByteView in);
// 6 bits a character, padded with blanks to `chars` (a multiple of 4). Lower case is raised;
// CodecError for a character outside 0x20..0x5F or a text longer than `chars`.
Bytes PackAscii(std::string_view text, std::size_t chars);
std::string UnpackAscii(ByteView in);  // trailing blanks dropped
// Packed ASCII as the device would store it (upper case); CodecError when it cannot be packed.
std::string NormalizeAscii(std::string_view text, std::size_t chars);

// Dates travel as day, month, year - 1900; the host holds them as "YYYY-MM-DD".
struct Date {
  int day = 1;
  int month = 1;
  int year = 1900;
};
Date ParseDate(std::string_view text);  // CodecError for anything but a real date 1900..2155
std::string DateText(const Date& date);

// The float as the shortest decimal that reads back to it, as a double (10.3f gives 10.3).
double FloatAsDouble(float value);

// ---- values as the host holds them ----
// Empty encodes as zero (blank text, 1900-01-01). CodecError when the value does not fit.
void EncodeValue(const WireType& type, const hart::Variant& value, Bytes& out);
// `in` holds exactly WireSize(type) bytes. Floats become doubles, integers 32-bit integers (a
// 4-byte unsigned above 2^31-1 a double), texts and dates strings. CodecError for a date that does not exist (day 0, month 13).
hart::Variant DecodeValue(const WireType& type, ByteView in);

// ---- the data items of one side of a command ----
struct WireItem {
  bool constant = false;
  std::uint8_t constant_value = 0;
  std::string name;  // the variable's name
  hart::Ref<hart::IVariable> variable;
  WireType type;
  std::uint32_t mask = 0;  // 0: the whole value; else its bits in a byte shared with its neighbours
  bool info = false;
  bool index = false;
};

// Bytes the items take (masked neighbours share one byte).
std::size_t ItemsSize(const std::vector<WireItem>& items);
// Encodes the current values of the items' variables.
Bytes EncodeItems(const std::vector<WireItem>& items, std::string_view command);

struct DecodedValue {
  hart::Ref<hart::IVariable> variable;
  std::string name;
  hart::Variant value;
};
// Decodes every item before anything is stored; CodecError (naming the command) when `data` is
// shorter than the items. Bytes after the last item are ignored, as HART asks of hosts.
std::vector<DecodedValue> DecodeItems(const std::vector<WireItem>& items, ByteView data, std::string_view command);
// Stores decoded values into their variables.
void Commit(const std::vector<DecodedValue>& values);

}  // namespace hostkit::comm
