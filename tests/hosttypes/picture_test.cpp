/*
 * Builds a 3 x 2 24-bit icon in memory, decodes it with NewPictureFromIcon and checks the decoded
 * top-down RGB pixels, the bytes written by SaveBmp and SavePng, that write errors name the path,
 * and that damaged copies of the icon raise HostError. PictureTest gives each test a fresh
 * temporary directory made with mkdtemp and removes it afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "qvs/hart/comps.hpp"

namespace qvs::hart {
namespace {

namespace fs = std::filesystem;

// Little-endian: low byte first; Put32 writes the low half, then the high half.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

// A 3 x 2 icon: row padding (9 -> 12 bytes) and bottom-up storage both matter.
// Pixel (x, y) has red 10*y + x, green 100 + x, blue 200 + y.
std::vector<std::uint8_t> Icon3x2() {
  // A color row of 3 pixels x 3 bytes = 9 is padded to 12; a 1-bit mask row of 3 bits is padded to
  // 4 bytes. image_size = 40 + (12 + 4) * 2 = 72.
  const std::uint32_t w = 3, h = 2, color_stride = 12, mask_stride = 4;
  const std::uint32_t image_size = 40 + (color_stride + mask_stride) * h;
  std::vector<std::uint8_t> b;
  // Icon header: reserved 0, type 1 (icon), one image. Then the directory entry: width, height, no
  // palette, reserved, planes, bit count, byte size and offset 22, which is 6 header bytes plus 16
  // entry bytes.
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, 1);
  b.insert(b.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h), 0, 0});
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, image_size);
  Put32(b, 22);
  // Bitmap info header of 40 bytes, its height doubled to cover color plus mask, followed by six
  // zero fields.
  Put32(b, 40);
  Put32(b, w);
  Put32(b, 2 * h);
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (std::uint32_t row = 0; row < h; ++row) {
    // Rows are stored bottom-up, so the first stored row is y = 1, each pixel as blue, green, red.
    const std::uint32_t y = h - 1 - row;
    for (std::uint32_t x = 0; x < w; ++x) {
      b.insert(b.end(), {static_cast<std::uint8_t>(200 + y), static_cast<std::uint8_t>(100 + x),
                         static_cast<std::uint8_t>(10 * y + x)});
    }
    b.insert(b.end(), color_stride - 3 * w, 0);
  }
  // An all-zero AND mask follows the color rows.
  b.insert(b.end(), mask_stride * h, 0);
  return b;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hosttypes-picture-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PictureTest, IconBecomesTopDownRgbAndIsWrittenAsBmpAndPng) {
  auto picture = NewPictureFromIcon(Icon3x2());
  EXPECT_EQ(picture->Width(), 3);
  EXPECT_EQ(picture->Height(), 2);
  EXPECT_EQ(picture->BitsPerPixel(), 24);
  // Row y = 0 first, red, green, blue: pixel (1, 0) is red 1, green 101, blue 200.
  const std::vector<std::uint8_t> expected = {0,  100, 200, 1,  101, 200, 2,  102, 200,
                                              10, 100, 201, 11, 101, 201, 12, 102, 201};
  EXPECT_EQ(picture->Pixels(), expected);

  picture->SaveBmp((dir_ / "icon.bmp").string());
  const auto bmp = ReadFile(dir_ / "icon.bmp");
  // 54 header bytes plus two rows padded from 9 to 12 bytes: 78.
  ASSERT_EQ(bmp.size(), 54u + 12u * 2u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp[2], bmp.size());  // file size, little-endian
  EXPECT_EQ(bmp[28], 24);          // bits per pixel
  // First stored row is the bottom one, in blue, green, red order.
  EXPECT_EQ(std::vector<std::uint8_t>(bmp.begin() + 54, bmp.begin() + 57), (std::vector<std::uint8_t>{201, 100, 10}));

  picture->SavePng((dir_ / "icon.png").string());
  const auto png = ReadFile(dir_ / "icon.png");
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_GT(png.size(), signature.size());
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8), signature);
  // Width and height are big-endian after the 8-byte signature, 4-byte chunk length and 4-byte
  // type, so their low bytes sit at 19 and 23.
  EXPECT_EQ(png[16 + 3], 3);  // IHDR width
  EXPECT_EQ(png[20 + 3], 2);  // IHDR height
}

TEST_F(PictureTest, WriteFailuresNameThePath) {
  auto picture = NewPictureFromIcon(Icon3x2());
  const std::string missing = (dir_ / "no-such-folder" / "icon").string();
  // Pointers to member functions let one loop try both writers.
  for (auto save : {&IPicture::SaveBmp, &IPicture::SavePng}) {
    try {
      ((*picture).*save)(missing);
      FAIL() << "expected an error";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
  }
}

TEST(IconTest, MalformedIconsAreRejected) {
  // Spoiled bytes: 2 is the icon type, 4 the image count, 6 the directory width (4 against 3 in
  // the header), 18 the low byte of offset 22, raised to 255, past the 94-byte file, and 22 + 14
  // and 22 + 8 the header's bit count and height.
  const std::pair<const char*, std::function<void(std::vector<std::uint8_t>&)>> cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"truncated pixels", [](auto& b) { b.resize(b.size() - 1); }},
      {"not an icon", [](auto& b) { b[2] = 2; }},
      {"two images", [](auto& b) { b[4] = 2; }},
      {"image offset past the end", [](auto& b) { b[18] = 0xff; }},
      {"32 bits per pixel", [](auto& b) { b[22 + 14] = 32; }},
      {"height not doubled", [](auto& b) { b[22 + 8] = 2; }},
      {"directory size differs", [](auto& b) { b[6] = 4; }},
  };
  for (const auto& [what, spoil] : cases) {
    SCOPED_TRACE(what);
    auto icon = Icon3x2();
    spoil(icon);
    EXPECT_THROW(NewPictureFromIcon(icon), HostError);
  }
}

}  // namespace
}  // namespace qvs::hart
