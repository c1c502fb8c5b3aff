/*
 * Tests how frames are encoded and parsed. It checks the exact bytes of a short polling frame, the
 * address bytes of a long reply frame and its round trip through ParseFrame, and a set of damaged
 * frames that ParseFrame must refuse with a FrameError naming the reason. It also checks that
 * EncodeFrame refuses more than 255 data bytes.
 */
#include <gtest/gtest.h>

#include "hostkit/wire/frame.hpp"

namespace hostkit::comm {
namespace {

TEST(FrameTest, CommandZeroGoesInAShortFrameToThePollingAddress) {
  Frame f;
  f.address = ShortAddress(0);
  f.preambles = 5;
  // After five 0xFF preambles come delimiter 0x02, address 0x80, command 0, byte count 0, and
  // checksum 0x82, which is 0x02 XOR 0x80.
  EXPECT_EQ(EncodeFrame(f), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}));
}

TEST(FrameTest, LongFrameCarriesTheUniqueAddressAndReadsBack) {
  Frame f;
  f.type = FrameType::Reply;
  f.long_address = true;
  f.address = WithMaster(UniqueAddress(17, 6, 0x04D2E1));
  f.command = 144;
  f.data = {0, 0x40, 133, 251, 45};
  f.preambles = 5;
  Bytes wire = EncodeFrame(f);
  EXPECT_EQ(wire[5], 0x86);
  // 0x91 is manufacturer 17 (0x11) with 0x80 set by WithMaster, then 0x06, then the three
  // unique-id bytes in big-endian order.
  EXPECT_EQ(Bytes(wire.begin() + 6, wire.begin() + 11), (Bytes{0x91, 0x06, 0x04, 0xD2, 0xE1}));
  EXPECT_EQ(Checksum(ByteView(wire).subspan(5)), 0);  // the checksum XORs the frame to zero
  Frame back = ParseFrame(wire);
  EXPECT_EQ(back.preambles, 5u);
  EXPECT_TRUE(back.long_address);
  EXPECT_EQ(back.address, f.address);
  EXPECT_EQ(back.command, 144);
  EXPECT_EQ(back.data, f.data);
}

TEST(FrameTest, DamagedFramesAreRefusedWithTheReason) {
  Frame f;
  f.long_address = true;
  f.address = WithMaster(UniqueAddress(17, 6, 1));
  f.command = 13;
  f.data = {1, 2, 3};
  f.preambles = 2;
  const Bytes good = EncodeFrame(f);
  struct Case {
    const char* what;
    Bytes frame;
    const char* says;
  };
  Bytes flipped = good;
  // With two preambles, byte 12 is the last of the three data bytes, so only the checksum no
  // longer matches.
  flipped[12] ^= 0x10;
  Bytes expansion = good;
  expansion[2] |= 0x20;
  Bytes bits_4_3 = good;
  bits_4_3[2] |= 0x18;  // 0x9A: a long request frame with bits 4-3 set
  // XORing the checksum by the same 0x18 keeps the frame XOR at zero, so only the delimiter's bits
  // 4-3 are wrong.
  bits_4_3.back() ^= 0x18;
  Bytes unknown_type = good;
  unknown_type[2] = 0x85;
  // The checksum is corrected for the swapped delimiter, so the frame type alone is at fault.
  unknown_type.back() ^= 0x82 ^ 0x85;
  const Case cases[] = {
      {"corrupted data byte", flipped, "checksum"},
      {"cut short", Bytes(good.begin(), good.end() - 2), "announces 3 data bytes"},
      {"expansion bytes", expansion, "expansion"},
      {"delimiter bits 4-3", bits_4_3, "delimiter 9A sets bits 4-3"},
      {"unknown frame type", unknown_type, "unknown frame type"},
      {"preambles only", Bytes{0xFF, 0xFF}, "no delimiter"},
      {"header cut", Bytes{0xFF, 0x82, 0x91}, "inside its header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // A parse that succeeds is reported as a failure; any exception other than FrameError
      // escapes and also fails the test.
      ParseFrame(c.frame);
      ADD_FAILURE() << "parsed";
    } catch (const FrameError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(FrameTest, MoreThan255DataBytesDoNotMakeAFrame) {
  Frame f;
  f.address = ShortAddress(0);
  f.data.assign(256, 0);
  EXPECT_THROW(EncodeFrame(f), FrameError);
}

}  // namespace
}  // namespace hostkit::comm
