/*
 * Converts variable values to and from HART wire bytes. WireTypeOf maps a type spec to a code and
 * size, and WireSize and RangeOf derive byte counts and integer limits from that. EncodeValue and
 * DecodeValue turn one Variant into big-endian bytes and back, including packed ASCII and
 * one-byte-year dates. Layout places a command's items at offsets, letting masked items share a
 * byte; ItemsSize, EncodeItems and DecodeItems all use it, so they agree on positions. DecodeItems
 * only collects values, and Commit writes them into the variables afterwards.
 */
#include "hostkit/wire/codec.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "hostkit/base/excerpt.hpp"

namespace hostkit::comm {

using hart::Ref;
using hart::Variant;

namespace {

std::string Quoted(std::string_view text) { return "'" + Excerpt(text) + "'"; }

// A numeric value that must be a whole number of the given range.
std::int64_t WholeNumber(const Variant& value, std::int64_t low, std::int64_t high, const char* what) {
  const Variant& v = value.Deref();
  if (!v.IsNumeric()) throw CodecError(std::string(what) + " expects a number, not " + Quoted(v.ToDisplayString()));
  double d = v.ToDouble();
  // Rejects fractions, infinities and NaN before the range test, so the final cast to int64 only
  // sees a whole number inside [low, high].
  if (!std::isfinite(d) || d != std::floor(d))
    throw CodecError(std::string(what) + " expects a whole number, not " + v.ToDisplayString());
  // The bounds passed in this file fit in 32 bits, so they convert to double exactly.
  if (d < static_cast<double>(low) || d > static_cast<double>(high)) {
    throw CodecError(v.ToDisplayString() + " does not fit " + what + " (" + std::to_string(low) + " to " +
                     std::to_string(high) + ")");
  }
  return static_cast<std::int64_t>(d);
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12, as ParseDate checks before calling; 1900 is not a leap year (divisible
  // by 100, not 400), while 2000 is.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

WireType WireTypeOf(const Ref<hart::ITypeSpec>& type_spec, std::string_view variable) {
  auto code = type_spec ? type_spec->TypeCode() : std::nullopt;
  if (!code) throw CodecError("variable " + std::string(variable) + " has no type");
  // A missing size becomes 0, which the integer and packed-text checks below reject.
  int size = type_spec->Size().value_or(0);
  switch (static_cast<TypeCode>(*code)) {
    case TypeCode::Float: return {TypeCode::Float, 4};
    case TypeCode::BitEnumerated: return {TypeCode::BitEnumerated, 1};
    case TypeCode::Date: return {TypeCode::Date, 3};
    case TypeCode::Signed:
    case TypeCode::Unsigned:
    case TypeCode::Enumerated:
    case TypeCode::Index:
      if (size < 1 || size > 4)
        throw CodecError("variable " + std::string(variable) + " has an integer size of " + std::to_string(size));
      return {static_cast<TypeCode>(*code), size};
    case TypeCode::PackedAscii:
      // Packed text is counted in characters, four per three bytes, so the count must be a
      // positive multiple of four.
      if (size < 4 || size % 4 != 0)
        throw CodecError("variable " + std::string(variable) + " has a packed text size of " + std::to_string(size));
      return {TypeCode::PackedAscii, size};
  }
  throw CodecError("variable " + std::string(variable) + " has type code " + std::to_string(*code) +
                   ", which has no HART encoding");
}

std::size_t WireSize(const WireType& type) {
  switch (type.code) {
    case TypeCode::Float: return 4;
    case TypeCode::BitEnumerated: return 1;
    case TypeCode::Date: return 3;
    // Example: 8 characters pack into 6 bytes.
    case TypeCode::PackedAscii: return static_cast<std::size_t>(type.size) * 3 / 4;
    case TypeCode::Signed:
    case TypeCode::Unsigned:
    case TypeCode::Enumerated:
    case TypeCode::Index: break;
  }
  return static_cast<std::size_t>(type.size);
}

bool IsIntegerType(TypeCode code) {
  return code == TypeCode::Signed || code == TypeCode::Unsigned || code == TypeCode::Enumerated ||
         code == TypeCode::BitEnumerated || code == TypeCode::Index;
}

IntegerRange RangeOf(const WireType& type) {
  auto bits = 8 * WireSize(type);
  // Widths come from WireSize: a 2-byte signed value gives -32768 to 32767, and a 4-byte unsigned
  // value gives 0 to 4294967295, which int64 holds.
  if (type.code == TypeCode::Signed) return {-(std::int64_t{1} << (bits - 1)), (std::int64_t{1} << (bits - 1)) - 1};
  return {0, (std::int64_t{1} << bits) - 1};
}

void PutUnsigned(Bytes& out, std::uint32_t value, std::size_t size) {
  // Writes the low size bytes, most significant first; higher bits are dropped, so -2 cast to
  // uint32 and written in 2 bytes gives FF FE.
  for (std::size_t i = size; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t GetUnsigned(ByteView in) {
  std::uint32_t v = 0;
  // Big-endian: bytes 01 02 give 0x0102.
  for (auto b : in) v = (v << 8) | b;
  return v;
}

std::int32_t GetSigned(ByteView in) {
  std::uint32_t v = GetUnsigned(in);
  unsigned bits = static_cast<unsigned>(in.size()) * 8;
  // Bytes FF FE give 0xFFFE with bit 15 set, which extends to 0xFFFFFFFE, or -2; a 4-byte value
  // needs no extension and skips the shift by 32.
  if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~((1u << bits) - 1);  // sign-extend
  return static_cast<std::int32_t>(v);
}

void PutFloat(Bytes& out, float value) { PutUnsigned(out, std::bit_cast<std::uint32_t>(value), 4); }

float GetFloat(ByteView in) { return std::bit_cast<float>(GetUnsigned(in.first(4))); }

std::string NormalizeAscii(std::string_view text, std::size_t chars) {
  // The length limit is tested on the text as given, before trailing blanks are trimmed.
  if (text.size() > chars) {
    throw CodecError("text " + Quoted(text) + " is longer than " + std::to_string(chars) + " characters");
  }
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    auto u = static_cast<unsigned char>(c);
    // After upper-casing, only 0x20 to 0x5F may remain, the range where the low six bits identify
    // each character.
    if (u < 0x20 || u > 0x5F) {
      throw CodecError("text " + Quoted(text) + " holds " + Quoted(std::string(1, c)) +
                       ", which packed ASCII cannot carry (upper case, digits, blank and punctuation only)");
    }
  }
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  return upper;
}

Bytes PackAscii(std::string_view text, std::size_t chars) {
  std::string padded = NormalizeAscii(text, chars);
  // Padding with blanks fills every group of four; a blank packs to code 0x20.
  padded.resize(chars, ' ');
  Bytes out;
  out.reserve(chars * 3 / 4);
  for (std::size_t i = 0; i + 4 <= chars; i += 4) {
    std::uint32_t group = 0;
    // Four 6-bit codes fill 24 bits: "AB" padded to "AB  " gives codes 0x01, 0x02, 0x20, 0x20 and
    // the bytes 04 28 20.
    for (std::size_t k = 0; k < 4; ++k) group = (group << 6) | (static_cast<std::uint8_t>(padded[i + k]) & 0x3F);
    PutUnsigned(out, group, 3);
  }
  return out;
}

std::string UnpackAscii(ByteView in) {
  std::string text;
  // Bytes past the last full group of three are ignored.
  for (std::size_t i = 0; i + 3 <= in.size(); i += 3) {
    std::uint32_t group = GetUnsigned(in.subspan(i, 3));
    for (int k = 3; k >= 0; --k) {
      auto v = static_cast<char>((group >> (6 * k)) & 0x3F);
      // Codes below 0x20 cover the letters and @[\]^_, restored by adding 0x40; codes of 0x20 and
      // above map to themselves, so 0x01 becomes 'A' and 0x31 becomes '1'.
      text.push_back(v < 0x20 ? static_cast<char>(v + 0x40) : v);
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Date ParseDate(std::string_view text) {
  Date d;
  auto bad = [&](const std::string& why) {
    return CodecError("date " + Quoted(text) + " " + why + " (expected YYYY-MM-DD)");
  };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') throw bad("is not written as a date");
  auto field = [&](std::size_t at, std::size_t len, int& out) {
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + len, out);
    // Each field must be consumed whole, so text such as "2024-0x-15" fails.
    if (ec != std::errc() || end != text.data() + at + len) throw bad("is not written as a date");
  };
  field(0, 4, d.year);
  field(5, 2, d.month);
  field(8, 2, d.day);
  // The year range matches the single byte EncodeValue stores as year minus 1900 (0 to 255).
  if (d.year < 1900 || d.year > 2155) throw bad("is outside the years 1900 to 2155");
  if (d.month < 1 || d.month > 12) throw bad("has no month " + std::to_string(d.month));
  // Checks against the real month length, so 2023-02-29 and 2024-04-31 fail.
  if (d.day < 1 || d.day > DaysInMonth(d.month, d.year)) throw bad("has no such day");
  return d;
}

std::string DateText(const Date& date) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

double FloatAsDouble(float value) {
  // Infinities and NaN skip the text round trip.
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buffer[32];
  // The float's shortest decimal form is parsed back as a double, so 0.1f decodes as 0.1 instead
  // of 0.100000001490116; if to_chars fails, plain widening stands.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double d = value;
  if (ec == std::errc()) std::from_chars(buffer, end, d);
  return d;
}

void EncodeValue(const WireType& type, const Variant& value, Bytes& out) {
  const Variant& v = value.Deref();
  switch (type.code) {
    case TypeCode::Float: {
      if (!v.IsNumeric()) throw CodecError("a floating-point value expects a number, not " + Quoted(v.ToDisplayString()));
      double d = v.ToDouble();
      // Doubles up to half a float step above the largest float round to it (the shortest
      // decimal of FLT_MAX is such a double); anything larger does not fit.
      constexpr double kLargest = std::numeric_limits<float>::max();
      constexpr double kHalfStep = 0x1p103;
      if (std::isfinite(d) && std::fabs(d) >= kLargest + kHalfStep)
        throw CodecError(v.ToDisplayString() + " does not fit a 4-byte float");
      // Clamping keeps the cast below within float range, since a double-to-float conversion out
      // of range is undefined; infinities and NaN pass through unchanged.
      if (std::isfinite(d) && std::fabs(d) > kLargest) d = std::copysign(kLargest, d);
      PutFloat(out, static_cast<float>(d));
      return;
    }
    case TypeCode::Signed: {
      auto range = RangeOf(type);
      auto n = WholeNumber(v, range.low, range.high, (std::to_string(type.size) + "-byte signed integer").c_str());
      // The two's-complement bit pattern is written, so -1 in one byte becomes FF.
      PutUnsigned(out, static_cast<std::uint32_t>(n), static_cast<std::size_t>(type.size));
      return;
    }
    case TypeCode::Unsigned:
    case TypeCode::Enumerated:
    case TypeCode::Index:
    case TypeCode::BitEnumerated: {
      // BitEnumerated takes its size from WireSize (one byte), not from type.size.
      std::size_t size = WireSize(type);
      auto range = RangeOf(type);
      auto n = WholeNumber(v, range.low, range.high, (std::to_string(size) + "-byte unsigned value").c_str());
      PutUnsigned(out, static_cast<std::uint32_t>(n), size);
      return;
    }
    case TypeCode::PackedAscii: {
      std::string text;
      // Strings are packed as they are, other non-empty values use their display text, and an
      // empty value packs as blanks.
      if (v.type() == Variant::Type::String) {
        text = v.AsString();
      } else if (!v.IsEmpty()) {
        text = v.ToDisplayString();
      }
      auto packed = PackAscii(text, static_cast<std::size_t>(type.size));
      out.insert(out.end(), packed.begin(), packed.end());
      return;
    }
    case TypeCode::Date: {
      Date d;
      if (v.type() == Variant::Type::String) {
        d = ParseDate(v.AsString());
      } else if (!v.IsEmpty()) {
        throw CodecError("a date expects text YYYY-MM-DD, not " + v.ToDisplayString());
      }
      // Wire order is day, month, then year minus 1900: 2024-03-15 becomes 0F 03 7C.
      out.push_back(static_cast<std::uint8_t>(d.day));
      out.push_back(static_cast<std::uint8_t>(d.month));
      out.push_back(static_cast<std::uint8_t>(d.year - 1900));
      return;
    }
  }
  throw CodecError("type code " + std::to_string(static_cast<int>(type.code)) + " has no HART encoding");
}

Variant DecodeValue(const WireType& type, ByteView in) {
  switch (type.code) {
    case TypeCode::Float: return Variant::R8(FloatAsDouble(GetFloat(in)));
    case TypeCode::Signed: return Variant::I4(GetSigned(in));
    case TypeCode::PackedAscii: return Variant::Str(UnpackAscii(in));
    case TypeCode::Date: {
      // Bytes 1E 02 7C give "2024-02-30", which ParseDate rejects with a CodecError.
      std::string text = DateText({in[0], in[1], 1900 + in[2]});
      ParseDate(text);  // a day or month that does not exist is no date
      return Variant::Str(text);
    }
    case TypeCode::Unsigned:
    case TypeCode::Enumerated:
    case TypeCode::BitEnumerated:
    case TypeCode::Index: break;
  }
  // Unsigned-like types are read unsigned; 0x80000000 does not fit I4 and is returned as R8
  // 2147483648.
  std::uint32_t n = GetUnsigned(in);
  // The upper half of a 4-byte unsigned stays exact as a float, never a negative integer.
  return n <= INT32_MAX ? Variant::I4(static_cast<std::int32_t>(n)) : Variant::R8(n);
}

namespace {

// Walks the items in wire order, calling `visit(item, offset)`; masked neighbours share an offset.
template <class Visit>
std::size_t Layout(const std::vector<WireItem>& items, Visit visit) {
  std::size_t offset = 0;
  std::uint32_t shared = 0;  // masks already placed in the current shared byte
  bool in_shared = false;
  // Example: masks 0x0F, 0xF0 and 0x01, then a 2-byte unsigned. The first two share offset 0, 0x01
  // overlaps and moves to 1, the unsigned closes that byte and sits at 2, and the total is 4.
  for (const auto& item : items) {
    if (item.mask != 0) {
      // A masked item opens a new byte when none is open or when its mask overlaps bits already
      // placed there.
      if (!in_shared || (shared & item.mask)) {
        if (in_shared) ++offset;
        in_shared = true;
        shared = 0;
      }
      shared |= item.mask;
      visit(item, offset);
      continue;
    }
    if (in_shared) {
      ++offset;
      in_shared = false;
    }
    visit(item, offset);
    // A constant occupies one byte regardless of its type.
    offset += item.constant ? 1 : WireSize(item.type);
  }
  // A shared byte still open at the end counts toward the size.
  if (in_shared) ++offset;
  return offset;
}

}  // namespace

std::size_t ItemsSize(const std::vector<WireItem>& items) {
  return Layout(items, [](const WireItem&, std::size_t) {});
}

Bytes EncodeItems(const std::vector<WireItem>& items, std::string_view command) {
  // Zero-filled so masked items can OR their bits into a shared byte.
  Bytes out(ItemsSize(items), 0);
  Layout(items, [&](const WireItem& item, std::size_t offset) {
    if (item.constant) {
      out[offset] = item.constant_value;
      return;
    }
    Variant value = item.variable->Value();
    try {
      if (item.mask != 0) {
        auto shift = static_cast<unsigned>(std::countr_zero(item.mask));
        // The value must fit the mask width: mask 0x30 has shift 4 and allows 0 to 3, and 2 is
        // stored as 0x20.
        auto n = WholeNumber(value, 0, item.mask >> shift, "a masked item");
        out[offset] |= static_cast<std::uint8_t>((static_cast<std::uint32_t>(n) << shift) & item.mask);
        return;
      }
      Bytes bytes;
      EncodeValue(item.type, value, bytes);
      std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
    } catch (const CodecError& e) {
      // Rethrown with the command and item names so the message locates the bad value.
      throw CodecError("command " + std::string(command) + ": " + item.name + ": " + e.what());
    }
  });
  return out;
}

std::vector<DecodedValue> DecodeItems(const std::vector<WireItem>& items, ByteView data, std::string_view command) {
  std::size_t needed = ItemsSize(items);
  // Extra bytes beyond the items are accepted and ignored.
  if (data.size() < needed) {
    throw CodecError("reply to command " + std::string(command) + " is too short: " + std::to_string(data.size()) +
                     " bytes where its items need " + std::to_string(needed));
  }
  std::vector<DecodedValue> values;
  Layout(items, [&](const WireItem& item, std::size_t offset) {
    if (item.constant) return;
    Variant value;
    if (item.mask != 0) {
      auto shift = static_cast<unsigned>(std::countr_zero(item.mask));
      value = Variant::I4(static_cast<std::int32_t>((data[offset] & item.mask) >> shift));
    } else {
      value = DecodeValue(item.type, data.subspan(offset, WireSize(item.type)));
    }
    // Constants produce no entry, so values follow the non-constant items in wire order.
    values.push_back({item.variable, item.name, std::move(value)});
  });
  return values;
}

void Commit(const std::vector<DecodedValue>& values) {
  // Variables change only here, so an exception from DecodeItems leaves every variable untouched.
  for (const auto& v : values) v.variable->SetValue(v.value);
}

}  // namespace hostkit::comm
