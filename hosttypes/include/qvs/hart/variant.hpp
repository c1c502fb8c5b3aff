// The host's tagged value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "qvs/hart/object.hpp"

namespace qvs::hart {

class Variant;
using VariantArray = std::vector<Variant>;

// Empty, Boolean, 16/32-bit integer, 32/64-bit float, string, object, an array passed by
// reference, or a reference to another Variant (a by-reference local).
// Numeric variants compare by value whatever their numeric type; Empty compares as 0 (or as ""
// against a string). Comparisons yield Boolean variants; And, Or and Not combine them.
// A condition is true when it is non-zero. Comparing a string with a number is a HostError.
class Variant {
 public:
  enum class Type : std::uint8_t { Empty, Boolean, Int16, Int32, Float32, Float64, String, Object, Array, ByRef };

  Variant() = default;
  static Variant Bool(bool v) { return Variant(Storage(std::in_place_index<1>, v)); }
  static Variant I2(std::int16_t v) { return Variant(Storage(std::in_place_index<2>, v)); }
  static Variant I4(std::int32_t v) { return Variant(Storage(std::in_place_index<3>, v)); }
  static Variant R4(float v) { return Variant(Storage(std::in_place_index<4>, v)); }
  static Variant R8(double v) { return Variant(Storage(std::in_place_index<5>, v)); }
  static Variant Str(std::string v) { return Variant(Storage(std::in_place_index<6>, std::move(v))); }
  static Variant Obj(Ref<IObject> v) { return Variant(Storage(std::in_place_index<7>, v.shared())); }
  static Variant Array(std::shared_ptr<VariantArray> v) { return Variant(Storage(std::in_place_index<8>, std::move(v))); }
  static Variant RefTo(std::shared_ptr<Variant> v) { return Variant(Storage(std::in_place_index<9>, std::move(v))); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool IsEmpty() const { return type() == Type::Empty; }
  bool IsNumeric() const;  // Empty, Boolean, integers and floats
  bool IsInteger() const { return type() == Type::Int16 || type() == Type::Int32; }
  bool IsFloat() const { return type() == Type::Float32 || type() == Type::Float64; }

  bool AsBool() const { return std::get<1>(v_); }
  std::int16_t AsInt16() const { return std::get<2>(v_); }
  std::int32_t AsInt32() const { return std::get<3>(v_); }
  float AsFloat32() const { return std::get<4>(v_); }
  double AsFloat64() const { return std::get<5>(v_); }
  const std::string& AsString() const { return std::get<6>(v_); }
  Ref<IObject> AsObject() const { return Ref<IObject>(std::get<7>(v_)); }
  const std::shared_ptr<VariantArray>& AsArray() const { return std::get<8>(v_); }
  const std::shared_ptr<Variant>& AsRef() const { return std::get<9>(v_); }

  // The value behind any number of by-reference wrappers.
  const Variant& Deref() const;

  // Numeric value (Empty is 0, True is -1). A string or object raises HostError.
  double ToDouble() const;
  std::int64_t ToInteger() const;  // rounds floats to nearest, like the host's integer conversion
  // True when non-zero (a condition).
  bool IsTrue() const;

  // Text for people: 37, 121.4, "abc", True, Empty.
  std::string ToDisplayString() const;

  friend bool operator==(const Variant& a, const Variant& b);  // same type and same value

 private:
  using Storage = std::variant<std::monostate, bool, std::int16_t, std::int32_t, float, double, std::string,
                               std::shared_ptr<IObject>, std::shared_ptr<VariantArray>, std::shared_ptr<Variant>>;
  explicit Variant(Storage s) : v_(std::move(s)) {}
  Storage v_;
};

// Comparisons as the host makes them; each yields a Boolean variant.
Variant Equal(const Variant& a, const Variant& b);
Variant NotEqual(const Variant& a, const Variant& b);
Variant Less(const Variant& a, const Variant& b);
Variant LessEqual(const Variant& a, const Variant& b);
Variant Greater(const Variant& a, const Variant& b);
Variant GreaterEqual(const Variant& a, const Variant& b);
// Logical on Booleans, bitwise on integers (True is -1, so both agree).
Variant And(const Variant& a, const Variant& b);
Variant Or(const Variant& a, const Variant& b);
Variant Not(const Variant& a);
// Arithmetic negation keeping the numeric type.
Variant Negate(const Variant& a);

}  // namespace qvs::hart
