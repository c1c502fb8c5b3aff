/*
 * Tests Variant, the host value type. It covers comparisons across the numeric types, Empty and
 * text, and the HostError raised when text meets a number, an object or an array. It also covers
 * bitwise And, Or and Not, and Negate, together with the result type each one picks. The remaining
 * tests check truth tests, half-to-even rounding to integers, and display text. Most tests are
 * tables run in a loop: SCOPED_TRACE names the failing row, and print.hpp makes failures show each
 * value's type and text.
 */
#include "qvs/hart/variant.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "print.hpp"
#include "qvs/hart/types.hpp"

namespace qvs::hart {
namespace {

using BinaryOp = Variant (*)(const Variant&, const Variant&);

// Wraps a copy of v in a by-ref Variant that holds it through a shared pointer. Nesting the call
// gives a reference to a reference, and the comparison table shows that both levels are followed.
Variant ByRef(Variant v) { return Variant::RefTo(std::make_shared<Variant>(std::move(v))); }

// One comparison row. The result must equal a Boolean Variant, so a merely true or false value of
// another type fails.
struct ComparisonCase {
  const char* what;
  BinaryOp op;
  Variant a;
  Variant b;
  bool expected;
};

TEST(VariantTest, ComparesByValueAcrossTypes) {
  // In these rows Empty acts as 0 against numbers and as "" against text, and True acts as -1. For
  // example, Int16 6 >= Double 6.5 compares 6.0 with 6.5 and gives False.
  const ComparisonCase cases[] = {
      {"Int16 = Double", Equal, Variant::I2(5), Variant::R8(5.0), true},
      {"Int32 = Int16", Equal, Variant::I4(44), Variant::I2(44), true},
      {"Int32 <> Int16", NotEqual, Variant::I4(44), Variant::I2(45), true},
      {"Empty = 0", Equal, Variant(), Variant::I4(0), true},
      {"Empty < 1", Less, Variant(), Variant::I2(1), true},
      {"Empty = \"\"", Equal, Variant(), Variant::Str(""), true},
      {"\"\" = Empty", Equal, Variant::Str(""), Variant(), true},
      {"\"a\" > Empty", Greater, Variant::Str("a"), Variant(), true},
      {"text by text", Less, Variant::Str("abc"), Variant::Str("abd"), true},
      {"text equality", Equal, Variant::Str("abc"), Variant::Str("abc"), true},
      {"True = -1", Equal, Variant::Bool(true), Variant::I2(-1), true},
      {"False = 0", Equal, Variant::Bool(false), Variant::R8(0.0), true},
      {"Single < Long", Less, Variant::R4(0.5f), Variant::I4(1), true},
      {"Long > Double", Greater, Variant::I4(3), Variant::R8(2.5), true},
      {"Double <= Int16", LessEqual, Variant::R8(7.0), Variant::I2(7), true},
      {"Int16 >= Double", GreaterEqual, Variant::I2(6), Variant::R8(6.5), false},
      {"by-ref operand", Equal, ByRef(ByRef(Variant::I2(863))), Variant::I4(863), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Variant r = c.op(c.a, c.b);
    EXPECT_EQ(r, Variant::Bool(c.expected));
  }
}

TEST(VariantTest, ComparingTextWithNumberOrObjectsThrows) {
  // The four pairs are text against a number, a Boolean against text, an object against a number,
  // and Empty against an array. Each pair is tried in both operand orders, through Equal(a, b) and
  // Less(b, a).
  const std::pair<Variant, Variant> cases[] = {
      {Variant::Str("1"), Variant::I2(1)},
      {Variant::Bool(true), Variant::Str("True")},
      {Variant::Obj(New<IEnumValue>()), Variant::I2(0)},
      {Variant(), Variant::Array(NewVariantArray(1))},
  };
  for (const auto& [a, b] : cases) {
    SCOPED_TRACE(a.ToDisplayString() + " vs " + b.ToDisplayString());
    EXPECT_THROW(Equal(a, b), HostError);
    EXPECT_THROW(Less(b, a), HostError);
  }
}

// compute is a callable because the operations differ in arity: Not and Negate take one operand,
// And and Or take two.
struct LogicCase {
  const char* what;
  std::function<Variant()> compute;
  Variant expected;
};

TEST(VariantTest, LogicAndNegationKeepTheHostTypes) {
  // Worked results. 12 And 10 is 1100 & 1010 = 1000 = 8, and stays Int16. 12 Or Int32 3 is 15,
  // widened to Int32. True And 6 is -1 & 6 = 6, as Int32. Empty Or 2.6 is 0 | 3 = 3. 2.5 rounds to
  // 2, and 2 & 3 = 2. Not 5 is -6 in two's complement. 32768 does not fit Int16, so negating
  // -32768 widens to Int32.
  const LogicCase cases[] = {
      {"True And False", [] { return And(Variant::Bool(true), Variant::Bool(false)); }, Variant::Bool(false)},
      {"True Or False", [] { return Or(Variant::Bool(true), Variant::Bool(false)); }, Variant::Bool(true)},
      {"Int16 And Int16", [] { return And(Variant::I2(12), Variant::I2(10)); }, Variant::I2(8)},
      {"Int16 Or Int32", [] { return Or(Variant::I2(12), Variant::I4(3)); }, Variant::I4(15)},
      {"True And 6 (True is -1)", [] { return And(Variant::Bool(true), Variant::I2(6)); }, Variant::I4(6)},
      {"Empty Or 2.6 (rounded)", [] { return Or(Variant(), Variant::R8(2.6)); }, Variant::I4(3)},
      {"2.5 And 3 (half to even)", [] { return And(Variant::R8(2.5), Variant::I4(3)); }, Variant::I4(2)},
      {"Not True", [] { return Not(Variant::Bool(true)); }, Variant::Bool(false)},
      {"Not Int16 0", [] { return Not(Variant::I2(0)); }, Variant::I2(-1)},
      {"Not Int32 5", [] { return Not(Variant::I4(5)); }, Variant::I4(-6)},
      {"-Int16", [] { return Negate(Variant::I2(5)); }, Variant::I2(-5)},
      {"-Int32", [] { return Negate(Variant::I4(7)); }, Variant::I4(-7)},
      {"-Single", [] { return Negate(Variant::R4(1.5f)); }, Variant::R4(-1.5f)},
      {"-Double", [] { return Negate(Variant::R8(2.25)); }, Variant::R8(-2.25)},
      {"-Empty", [] { return Negate(Variant()); }, Variant::I2(0)},
      {"-(-32768) widens", [] { return Negate(Variant::I2(-32768)); }, Variant::I4(32768)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.compute(), c.expected);
  }
  // Text is refused as a logic operand, and so is a Double beyond the 32-bit range, such as 1e12.
  EXPECT_THROW(And(Variant::Str("1"), Variant::I2(1)), HostError);
  EXPECT_THROW(Or(Variant::R8(1e12), Variant::I2(1)), HostError);
  EXPECT_THROW(Negate(Variant::Str("1")), HostError);
}

TEST(VariantTest, ConditionsAndIntegerConversion) {
  // Empty, zero and False are false. Any nonzero number is true, including 0.1 and a by-ref -3.
  // Text throws instead of being read as a number.
  EXPECT_FALSE(Variant().IsTrue());
  EXPECT_FALSE(Variant::I2(0).IsTrue());
  EXPECT_FALSE(Variant::Bool(false).IsTrue());
  EXPECT_TRUE(Variant::Bool(true).IsTrue());
  EXPECT_TRUE(Variant::R8(0.1).IsTrue());
  EXPECT_TRUE(ByRef(Variant::I4(-3)).IsTrue());
  EXPECT_THROW(Variant::Str("1").IsTrue(), HostError);

  // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Other
  // values round to the nearest integer: -2.6 gives -3 and 0.49 gives 0.
  const std::pair<double, std::int64_t> rounding[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-2.6, -3}, {0.49, 0}};
  for (const auto& [d, i] : rounding) EXPECT_EQ(Variant::R8(d).ToInteger(), i) << d;
  // 1e300 is far outside the 64-bit integer range, so the conversion throws.
  EXPECT_THROW(Variant::R8(1e300).ToInteger(), HostError);
}

TEST(VariantTest, DisplayText) {
  // A whole Double keeps ".0", as in 37.0. Single 121.4f shows as 121.4, not as the longer decimal
  // of its float value. 1e20 uses exponent form, and a by-ref value shows as its target.
  const std::pair<Variant, const char*> cases[] = {
      {Variant::I4(37), "37"},
      {Variant::R8(37.0), "37.0"},
      {Variant::R8(121.4), "121.4"},
      {Variant::R4(121.4f), "121.4"},
      {Variant::R8(1e20), "1e+20"},
      {Variant::Str("abc"), "abc"},
      {Variant::Bool(true), "True"},
      {Variant(), "Empty"},
      {ByRef(Variant::I2(3)), "3"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(v.ToDisplayString(), text);
}

}  // namespace
}  // namespace qvs::hart
