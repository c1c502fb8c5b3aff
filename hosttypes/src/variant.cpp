/*
 * Implements Variant conversions and operators with host-language rules. Deref follows reference
 * chains, and the numeric conversions treat Empty as 0 and True as -1. Conversion to integer
 * rounds half to even and rejects out-of-range values. Compare orders two strings by bytes and
 * treats Empty beside a string as "", and otherwise compares as doubles; the six comparison
 * operators build on it. And, Or, Not and Negate choose a result type from the operand types. The
 * shortest float formatting here is shared with the trace through AppendFloat.
 */
#include "qvs/hart/variant.hpp"

#include <charconv>
#include <cmath>
#include <compare>
#include <limits>

#include "number_text.hpp"

namespace qvs::hart {

namespace detail {

namespace {
template <class F>
void AppendShortest(std::string& out, F v) {
  char buf[64];
  // to_chars without a format gives the shortest text that reads back to the same value.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view text(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
  out.append(text);
  // ".0" is added only to text that looks like an integer: 3.0 becomes "3.0", while "1e+20",
  // "2.5", "inf", "-inf" and "nan" stay as they are.
  if (text.find_first_of(".e") == std::string_view::npos && text.find("inf") == std::string_view::npos &&
      text.find("nan") == std::string_view::npos) {
    out.append(".0");
  }
}
}  // namespace

void AppendFloat(std::string& out, double v) { AppendShortest(out, v); }
void AppendFloat(std::string& out, float v) { AppendShortest(out, v); }

}  // namespace detail

namespace {

using Type = Variant::Type;

// Names types the host's way for error messages: Int16 is "Integer", Int32 "Long", Float32
// "Single".
const char* TypeName(Type t) {
  switch (t) {
    case Type::Empty: return "Empty";
    case Type::Boolean: return "Boolean";
    case Type::Int16: return "Integer";
    case Type::Int32: return "Long";
    case Type::Float32: return "Single";
    case Type::Float64: return "Double";
    case Type::String: return "String";
    case Type::Object: return "Object";
    case Type::Array: return "Array";
    case Type::ByRef: return "ByRef";
  }
  return "?";
}

[[noreturn]] void Mismatch(const char* what, const Variant& a, const Variant& b) {
  throw HostError(std::string("type mismatch: cannot ") + what + " " + TypeName(a.type()) + " and " +
                  TypeName(b.type()));
}

// Conversion goes through ToInteger, so 2.5 gives 2, while 3e9 throws an overflow error instead of
// wrapping.
std::int32_t ToInt32(const Variant& v) {
  std::int64_t i = v.ToInteger();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) {
    throw HostError("overflow: " + std::to_string(i) + " does not fit a 32-bit integer");
  }
  return static_cast<std::int32_t>(i);
}

// Because Empty beside a string compares as "", Empty equals "" and is less than "a". Empty beside
// Empty compares as numbers 0 and 0. A NaN operand gives unordered, which makes Equal, Less and
// Greater false and NotEqual true. A string beside a number throws.
std::partial_ordering Compare(const Variant& a0, const Variant& b0) {
  const Variant& a = a0.Deref();
  const Variant& b = b0.Deref();
  const bool a_text = a.type() == Type::String;
  const bool b_text = b.type() == Type::String;
  if (a_text && b_text) return a.AsString() <=> b.AsString();
  if (a_text && b.IsEmpty()) return a.AsString() <=> std::string_view();
  if (b_text && a.IsEmpty()) return std::string_view() <=> b.AsString();
  if (!a.IsNumeric() || !b.IsNumeric()) Mismatch("compare", a, b);
  return a.ToDouble() <=> b.ToDouble();
}

// Two Booleans give a Boolean; any other numeric pair is converted to 32 bits with an overflow
// check. True And 6 goes through -1 & 6 and gives I4 6; Boolean with Int16 gives I4, because only
// an Int16 pair stays 16-bit.
template <class Op>
Variant Bitwise(const Variant& a0, const Variant& b0, Op op) {
  const Variant& a = a0.Deref();
  const Variant& b = b0.Deref();
  if (a.type() == Type::Boolean && b.type() == Type::Boolean) return Variant::Bool(op(a.AsBool(), b.AsBool()));
  if (!a.IsNumeric() || !b.IsNumeric()) Mismatch("combine", a, b);
  const std::int32_t r = op(ToInt32(a), ToInt32(b));
  // Both operands 16-bit: the result fits 16 bits as well.
  if (a.type() == Type::Int16 && b.type() == Type::Int16) return Variant::I2(static_cast<std::int16_t>(r));
  return Variant::I4(r);
}

}  // namespace

// Empty and Boolean count as numbers. The type is checked after dereferencing.
bool Variant::IsNumeric() const {
  switch (Deref().type()) {
    case Type::Empty:
    case Type::Boolean:
    case Type::Int16:
    case Type::Int32:
    case Type::Float32:
    case Type::Float64: return true;
    case Type::String:
    case Type::Object:
    case Type::Array:
    case Type::ByRef: break;
  }
  return false;
}

// Loops through chains of references; any null reference in the chain ends at a shared static
// Empty.
const Variant& Variant::Deref() const {
  const Variant* v = this;
  while (v->type() == Type::ByRef) {
    if (!v->AsRef()) {
      static const Variant kEmpty;  // a reference to nothing reads as Empty
      return kEmpty;
    }
    v = v->AsRef().get();
  }
  return *v;
}

double Variant::ToDouble() const {
  const Variant& v = Deref();
  switch (v.type()) {
    case Type::Empty: return 0.0;
    // True converts to -1.0, not 1.0.
    case Type::Boolean: return v.AsBool() ? -1.0 : 0.0;
    case Type::Int16: return v.AsInt16();
    case Type::Int32: return v.AsInt32();
    case Type::Float32: return v.AsFloat32();
    case Type::Float64: return v.AsFloat64();
    case Type::String:
    case Type::Object:
    case Type::Array:
    case Type::ByRef: break;
  }
  throw HostError(std::string("type mismatch: ") + TypeName(v.type()) + " is not a number");
}

// Floats round half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as the host's integer conversion does.
std::int64_t Variant::ToInteger() const {
  const Variant& v = Deref();
  switch (v.type()) {
    case Type::Int16: return v.AsInt16();
    case Type::Int32: return v.AsInt32();
    case Type::Float32:
    case Type::Float64: break;
    case Type::Empty:
    case Type::Boolean:
    case Type::String:
    case Type::Object:
    case Type::Array:
    case Type::ByRef: return static_cast<std::int64_t>(v.ToDouble());  // Empty, Boolean; others throw
  }
  const double d = v.ToDouble();
  // For example, 1.6 floors to 1 with fraction 0.6 and rounds up to 2; -0.7 floors to -1 with
  // fraction 0.3 and stays -1.
  double r = std::floor(d);
  const double frac = d - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  // 2^63 is exact as a double; NaN fails both tests.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) {
    std::string text;
    detail::AppendFloat(text, d);
    throw HostError("overflow: " + text + " does not fit an integer");
  }
  return static_cast<std::int64_t>(r);
}

bool Variant::IsTrue() const { return ToDouble() != 0.0; }

std::string Variant::ToDisplayString() const {
  const Variant& v = Deref();
  std::string out;
  switch (v.type()) {
    case Type::Empty: return "Empty";
    case Type::Boolean: return v.AsBool() ? "True" : "False";
    case Type::Int16: return std::to_string(v.AsInt16());
    case Type::Int32: return std::to_string(v.AsInt32());
    // Floats keep their ".0", so 2.0 displays as "2.0".
    case Type::Float32: detail::AppendFloat(out, v.AsFloat32()); return out;
    case Type::Float64: detail::AppendFloat(out, v.AsFloat64()); return out;
    case Type::String: return v.AsString();
    case Type::Object: return v.AsObject() ? std::string(v.AsObject()->KindName()) : "Nothing";
    case Type::Array: return "Array(" + std::to_string(v.AsArray() ? v.AsArray()->size() : 0) + ")";
    case Type::ByRef: break;
  }
  return out;
}

// Unlike Equal, this neither dereferences nor converts; it compares the stored v_ members
// directly.
bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

Variant Equal(const Variant& a, const Variant& b) { return Variant::Bool(Compare(a, b) == 0); }
Variant NotEqual(const Variant& a, const Variant& b) { return Variant::Bool(Compare(a, b) != 0); }
Variant Less(const Variant& a, const Variant& b) { return Variant::Bool(Compare(a, b) < 0); }
Variant LessEqual(const Variant& a, const Variant& b) { return Variant::Bool(Compare(a, b) <= 0); }
Variant Greater(const Variant& a, const Variant& b) { return Variant::Bool(Compare(a, b) > 0); }
Variant GreaterEqual(const Variant& a, const Variant& b) { return Variant::Bool(Compare(a, b) >= 0); }

// The cast keeps the result in the operand type: bool & bool yields int and is narrowed back to
// bool.
Variant And(const Variant& a, const Variant& b) {
  return Bitwise(a, b, [](auto x, auto y) { return static_cast<decltype(x)>(x & y); });
}

Variant Or(const Variant& a, const Variant& b) {
  return Bitwise(a, b, [](auto x, auto y) { return static_cast<decltype(x)>(x | y); });
}

// Empty gives I2 -1 (the complement of 0), and Int16 is complemented in 16 bits. Other numbers go
// through ToInt32, so Not 2.5 rounds to 2 and gives I4 -3.
Variant Not(const Variant& a0) {
  const Variant& a = a0.Deref();
  switch (a.type()) {
    case Type::Boolean: return Variant::Bool(!a.AsBool());
    case Type::Empty: return Variant::I2(-1);
    case Type::Int16: return Variant::I2(static_cast<std::int16_t>(~a.AsInt16()));
    case Type::Int32:
    case Type::Float32:
    case Type::Float64:
    case Type::String:
    case Type::Object:
    case Type::Array:
    case Type::ByRef: break;
  }
  if (!a.IsNumeric()) throw HostError(std::string("type mismatch: cannot apply Not to ") + TypeName(a.type()));
  return Variant::I4(~ToInt32(a));
}

// The one value whose negation leaves its type widens instead of overflowing.
Variant Negate(const Variant& a0) {
  const Variant& a = a0.Deref();
  switch (a.type()) {
    case Type::Empty: return Variant::I2(0);
    // True is -1, so its negation is I2 1.
    case Type::Boolean: return Variant::I2(a.AsBool() ? 1 : 0);
    case Type::Int16:
      // -(-32768) does not fit 16 bits, so the result is I4 32768.
      if (a.AsInt16() == std::numeric_limits<std::int16_t>::min()) return Variant::I4(-std::int32_t{a.AsInt16()});
      return Variant::I2(static_cast<std::int16_t>(-a.AsInt16()));
    case Type::Int32:
      // -(-2147483648) does not fit 32 bits, so the result is R8 2147483648.
      if (a.AsInt32() == std::numeric_limits<std::int32_t>::min()) return Variant::R8(-static_cast<double>(a.AsInt32()));
      return Variant::I4(-a.AsInt32());
    case Type::Float32: return Variant::R4(-a.AsFloat32());
    case Type::Float64: return Variant::R8(-a.AsFloat64());
    case Type::String:
    case Type::Object:
    case Type::Array:
    case Type::ByRef: break;
  }
  throw HostError(std::string("type mismatch: cannot negate ") + TypeName(a.type()));
}

}  // namespace qvs::hart
