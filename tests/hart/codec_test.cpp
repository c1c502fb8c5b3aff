/*
 * Checks the wire codec for single values and for a command's list of items. Single values go
 * through EncodeValue and DecodeValue against fixed byte strings, and WireSize must agree with
 * each string's length. A value that a type cannot hold must throw CodecError, and the error text
 * names the reason. The item tests build a reply layout whose masked items share one byte. They
 * then run ItemsSize, EncodeItems and DecodeItems over it, and the command label passed in must
 * show up in errors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hostkit/wire/codec.hpp"

namespace hostkit::comm {
namespace {

using hart::Variant;

TEST(CodecTest, ValuesRoundTripThroughTheirWireBytes) {
  // Each case pairs an input with its exact bytes and with what decoding those bytes gives back.
  struct Case {
    const char* what;
    WireType type;
    Variant value;
    Bytes wire;
    // This can differ from value, because decoding normalises: I2(1913) comes back as I4(1913), an
    // integer given to a float comes back as R8, and "abc" comes back as "ABC".
    Variant decoded;
  };
  // Worked numbers, big-endian: 1.5 is 0x3FC00000 as an IEEE single, and -300 in two signed bytes
  // is 65536 - 300 = 65236 = 0xFED4. 1913 is 7 * 256 + 0x79. The date holds day, month and year
  // minus 1900, so 2024 gives 124. A packed ASCII width of 8 counts characters of six bits each,
  // so 48 bits fill 6 bytes. -0.1 has no exact single form, so the decoded value matches R8(-0.1)
  // only when the shortest decimal is given back.
  const Case cases[] = {
      {"float", {TypeCode::Float, 4}, Variant::R8(1.5), {0x3F, 0xC0, 0x00, 0x00}, Variant::R8(1.5)},
      {"negative float, shortest decimal back", {TypeCode::Float, 4}, Variant::R8(-0.1), {0xBD, 0xCC, 0xCC, 0xCD},
       Variant::R8(-0.1)},
      {"float from an integer", {TypeCode::Float, 4}, Variant::I4(121), {0x42, 0xF2, 0x00, 0x00}, Variant::R8(121)},
      {"signed 1 byte", {TypeCode::Signed, 1}, Variant::I4(-2), {0xFE}, Variant::I4(-2)},
      {"signed 2 bytes", {TypeCode::Signed, 2}, Variant::I4(-300), {0xFE, 0xD4}, Variant::I4(-300)},
      {"unsigned 3 bytes", {TypeCode::Unsigned, 3}, Variant::I4(0x04D2E1), {0x04, 0xD2, 0xE1}, Variant::I4(0x04D2E1)},
      {"unsigned 2 bytes, top value", {TypeCode::Unsigned, 2}, Variant::I4(65535), {0xFF, 0xFF}, Variant::I4(65535)},
      {"enumeration", {TypeCode::Enumerated, 1}, Variant::I4(45), {0x2D}, Variant::I4(45)},
      {"index of 2 bytes", {TypeCode::Index, 2}, Variant::I2(1913), {0x07, 0x79}, Variant::I4(1913)},
      {"bit enumeration", {TypeCode::BitEnumerated, 1}, Variant::I4(0x41), {0x41}, Variant::I4(0x41)},
      {"packed ASCII padded with blanks", {TypeCode::PackedAscii, 8}, Variant::Str("LT-101"),
       {0x31, 0x4B, 0x71, 0xC3, 0x18, 0x20}, Variant::Str("LT-101")},
      {"packed ASCII raises lower case", {TypeCode::PackedAscii, 8}, Variant::Str("abc"),
       {0x04, 0x20, 0xE0, 0x82, 0x08, 0x20}, Variant::Str("ABC")},
      {"date", {TypeCode::Date, 3}, Variant::Str("2024-03-15"), {15, 3, 124}, Variant::Str("2024-03-15")},
      {"empty value as zero", {TypeCode::Unsigned, 2}, Variant(), {0, 0}, Variant::I4(0)},
  };
  for (const auto& c : cases) {
    // Each failure is labelled with the case name, so a broken row can be found in the table.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WireSize(c.type), c.wire.size());
    Bytes out;
    EncodeValue(c.type, c.value, out);
    EXPECT_EQ(out, c.wire);
    // Decoding starts from the expected bytes rather than from out, so a wrong encoding cannot
    // mask a wrong decoding.
    EXPECT_EQ(DecodeValue(c.type, c.wire), c.decoded);
  }
}

TEST(CodecTest, ValuesThatDoNotFitAreRefused) {
  struct Case {
    WireType type;
    Variant value;
    const char* says;
  };
  // Reasons behind the messages: 256 needs nine bits, -1 has no unsigned form, and 128 is above a
  // signed byte's top of 127. 1e39 is above the single-precision maximum of about 3.4e38. 2023 is
  // no leap year, so it has no 29 February. '~' is outside what packed ASCII carries, even after
  // lower case is raised.
  const Case cases[] = {
      {{TypeCode::Unsigned, 1}, Variant::I4(256), "does not fit"},
      {{TypeCode::Unsigned, 2}, Variant::I4(-1), "does not fit"},
      {{TypeCode::Signed, 1}, Variant::I4(128), "does not fit"},
      {{TypeCode::Enumerated, 1}, Variant::R8(2.5), "whole number"},
      {{TypeCode::Float, 4}, Variant::Str("high"), "expects a number"},
      {{TypeCode::Float, 4}, Variant::R8(1e39), "does not fit"},
      {{TypeCode::PackedAscii, 8}, Variant::Str("TOO LONG!"), "longer than 8"},
      {{TypeCode::PackedAscii, 8}, Variant::Str("A~B"), "cannot carry"},
      {{TypeCode::Date, 3}, Variant::Str("2023-02-29"), "no such day"},
      {{TypeCode::Date, 3}, Variant::Str("15.03.2024"), "YYYY-MM-DD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.ToDisplayString());
    Bytes out;
    try {
      EncodeValue(c.type, c.value, out);
      // ADD_FAILURE, unlike FAIL, does not return, so one case that wrongly encodes still lets the
      // remaining cases run.
      ADD_FAILURE() << "encoded";
    } catch (const CodecError& e) {
      // Only a fragment of e.what() is matched, so the wording around it may change freely.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(CodecTest, NotANumberFromTheDeviceStaysNotANumber) {
  // 0x7FA00000 has every exponent bit set and a nonzero fraction, which is a NaN; decoding must
  // keep it NaN rather than throw or turn it into a number.
  EXPECT_TRUE(std::isnan(DecodeValue({TypeCode::Float, 4}, Bytes{0x7F, 0xA0, 0x00, 0x00}).AsFloat64()));
}

// Items as a command's reply lists them: a constant, two masked items sharing a byte, a 3-byte id.
class ItemsTest : public ::testing::Test {
 protected:
  // Builds an item bound to a fresh variable; mask 0 leaves the item a whole field of its own, as
  // device_id uses it.
  WireItem Item(const char* name, WireType type, std::uint32_t mask = 0) {
    WireItem w;
    w.name = name;
    w.variable = hart::New<hart::IVariable>();
    w.type = type;
    w.mask = mask;
    return w;
  }
  void SetUp() override {
    WireItem constant;
    constant.constant = true;
    constant.constant_value = 254;
    // The constant takes the first byte and yields no decoded value. 0xF8 keeps the top five bits
    // and 0x07 the low three, so the two masked items fill one byte together. ItemsSize therefore
    // gives 1 + 1 + 3 = 5.
    items = {constant, Item("hardware_revision", {TypeCode::Unsigned, 1}, 0xF8),
             Item("physical_signaling_code", {TypeCode::Enumerated, 1}, 0x07), Item("device_id", {TypeCode::Unsigned, 3})};
  }
  std::vector<WireItem> items;
};

TEST_F(ItemsTest, MaskedNeighboursShareOneByte) {
  items[1].variable->SetValue(Variant::I4(3));
  items[2].variable->SetValue(Variant::I4(2));
  items[3].variable->SetValue(Variant::I4(0x04D2E1));
  EXPECT_EQ(ItemsSize(items), 5u);
  Bytes wire = EncodeItems(items, "0");
  // hardware_revision 3 moves up three bits to 0x18 and is ORed with signaling code 2, giving
  // 0x1A.
  EXPECT_EQ(wire, (Bytes{254, 3 << 3 | 2, 0x04, 0xD2, 0xE1}));
  // Values come back in item order with the constant left out, hence three entries.
  auto values = DecodeItems(items, wire, "0");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].value, Variant::I4(3));
  EXPECT_EQ(values[1].value, Variant::I4(2));
  EXPECT_EQ(values[2].value, Variant::I4(0x04D2E1));
}

TEST_F(ItemsTest, AMaskedValueTooLargeForItsBitsIsRefused) {
  items[1].variable->SetValue(Variant::I4(32));  // five bits hold 0..31
  // SetValue accepted 32 without throwing, so the range check happens only when the items are
  // encoded.
  EXPECT_THROW(EncodeItems(items, "0"), CodecError);
}

TEST_F(ItemsTest, AShortReplyIsAnErrorNamingTheCommand) {
  try {
    // Four bytes arrive where the layout needs five, which cuts the device id one byte short.
    DecodeItems(items, Bytes{254, 0x1A, 0x04, 0xD2}, "0 (read_unique_identifier)");
    FAIL() << "decoded";
  } catch (const CodecError& e) {
    // The label given as the third argument must appear in the message, so a caller can tell which
    // command's reply failed.
    EXPECT_NE(std::string(e.what()).find("read_unique_identifier"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("too short"), std::string::npos);
  }
}

}  // namespace
}  // namespace hostkit::comm
