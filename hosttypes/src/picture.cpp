// Pictures of the icons a driver carries: read from the .ico layout, written as BMP or PNG.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qvs/hart/comps.hpp"
#include "qvs/hart/trace.hpp"

namespace qvs::hart {

namespace {

// Decodes an .ico file holding one uncompressed 24-bit bitmap into a packed, top-down RGB buffer,
// and wraps that buffer in a Picture that can write it out as a BMP file or, through libpng's
// simplified API, as a PNG. NewPictureFromIcon checks the directory entry and the bitmap header
// against each other and against the file size before it copies any pixels, swapping BGR to RGB
// and flipping the row order. SaveBmp puts back 4-byte row padding and bottom-up order, while
// SavePng passes the buffer to libpng unchanged. Bad input and failed writes are thrown as
// HostError.
constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kFileHeaderSize = 14;
// The icon directory stores each side in one byte, with 0 meaning 256, so no side can be larger
// than this.
constexpr std::int32_t kMaxIconSide = 256;

[[noreturn]] void BadIcon(const std::string& why) { throw HostError("malformed icon: " + why); }

// Reads little-endian values. There is no bounds check, so the caller must make sure bytes at
// through at+1 (at+3 for U32) exist.
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | (U16(b, at + 2) << 16);
}

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xff));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

// BMP rows are padded to a multiple of 4 bytes. For example, width 5 gives 15 bytes, which rounds
// up to 16.
std::size_t RowStride24(std::size_t width) { return (width * 3 + 3) & ~std::size_t{3}; }

// Holds pixels as row-major RGB from the top row down, 3 bytes per pixel with no row padding, so
// the buffer is width*height*3 bytes long.
class Picture final : public ObjectBase, public IPicture {
 public:
  Picture(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgb)
      : width_(width), height_(height), rgb_(std::move(rgb)) {}

  std::string_view KindName() const override { return IPicture::kInterface; }
  std::int32_t Width() const override {
    QVS_TRACE(IPicture, "Width");
    return width_;
  }
  std::int32_t Height() const override {
    QVS_TRACE(IPicture, "Height");
    return height_;
  }
  std::int32_t BitsPerPixel() const override {
    QVS_TRACE(IPicture, "BitsPerPixel");
    return 24;
  }
  const std::vector<std::uint8_t>& Pixels() const override {
    QVS_TRACE(IPicture, "Pixels");
    return rgb_;
  }

  // Builds the whole file in memory: a 14-byte file header, a 40-byte info header, then the padded
  // rows. For a 5x2 picture the stride is 16, the data is 32 bytes and the file is 86 bytes.
  void SaveBmp(const std::string& path) const override {
    QVS_TRACE(IPicture, "SaveBmp", path);
    const auto w = static_cast<std::size_t>(width_);
    const auto h = static_cast<std::size_t>(height_);
    const std::size_t stride = RowStride24(w);
    const std::size_t data_size = stride * h;
    std::vector<std::uint8_t> file;
    file.reserve(kFileHeaderSize + kInfoHeaderSize + data_size);
    file.push_back('B');
    file.push_back('M');
    Put32(file, static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize + data_size));
    Put32(file, 0);
    Put32(file, static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize));
    Put32(file, static_cast<std::uint32_t>(kInfoHeaderSize));
    Put32(file, static_cast<std::uint32_t>(width_));
    Put32(file, static_cast<std::uint32_t>(height_));  // positive: rows bottom-up
    Put16(file, 1);                                     // planes
    Put16(file, 24);
    Put32(file, 0);  // no compression
    Put32(file, static_cast<std::uint32_t>(data_size));
    Put32(file, 2835);  // 72 dpi
    Put32(file, 2835);
    // Zero palette counts, because a 24-bit bitmap has no colour table.
    Put32(file, 0);
    Put32(file, 0);
    // The post-decrement test visits rows h-1 down to 0 and stops without wrapping the unsigned
    // index.
    for (std::size_t row = h; row-- > 0;) {
      const std::uint8_t* p = rgb_.data() + row * w * 3;
      for (std::size_t x = 0; x < w; ++x, p += 3) {
        file.push_back(p[2]);
        file.push_back(p[1]);
        file.push_back(p[0]);
      }
      // Zero-fills the gap between 3*w bytes and the 4-byte-aligned stride.
      file.resize(file.size() + (stride - w * 3), 0);
    }
    WriteFile(path, file);
  }

  void SavePng(const std::string& path) const override {
    QVS_TRACE(IPicture, "SavePng", path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGB;
    // The row stride of width*3 matches the unpadded buffer.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb_.data(), width_ * 3, nullptr);
    // Copies the message before png_image_free releases libpng's state for the image.
    const std::string message = image.message;
    png_image_free(&image);
    if (!ok) throw HostError("cannot write " + path + ": " + message);
  }

 private:
  // Saves errno right after fwrite, because fclose may overwrite it. If only the close fails, the
  // error reported is the one from fclose.
  static void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw HostError("cannot write " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int write_errno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
      throw HostError("cannot write " + path + ": " + std::strerror(written ? errno : write_errno));
    }
  }

  std::int32_t width_;
  std::int32_t height_;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace

Ref<IPicture> NewPictureFromIcon(const std::vector<std::uint8_t>& icon) {
  // Accepts only reserved 0, type 1 and a count of exactly one image, so the single directory
  // entry is always at byte 6.
  if (icon.size() < kIconDirSize + kIconDirEntrySize) BadIcon("shorter than its directory");
  if (U16(icon, 0) != 0 || U16(icon, 2) != 1) BadIcon("not an icon directory");
  if (U16(icon, 4) != 1) BadIcon("expected one image, found " + std::to_string(U16(icon, 4)));

  const std::size_t entry = kIconDirSize;
  // A zero byte in the directory stands for 256.
  const std::uint32_t entry_width = icon[entry] == 0 ? 256 : icon[entry];
  const std::uint32_t entry_height = icon[entry + 1] == 0 ? 256 : icon[entry + 1];
  const std::size_t image_size = U32(icon, entry + 8);
  const std::size_t image_offset = U32(icon, entry + 12);
  // Checks the offset first, so the subtraction cannot underflow and offset plus size cannot
  // overflow.
  if (image_offset > icon.size() || image_size > icon.size() - image_offset) BadIcon("image lies outside the file");
  // Makes sure the 40-byte header reads below stay inside the image.
  if (image_size < kInfoHeaderSize) BadIcon("image shorter than its header");

  const std::size_t h0 = image_offset;
  if (U32(icon, h0) != kInfoHeaderSize) BadIcon("unsupported bitmap header size");
  const auto width = static_cast<std::int32_t>(U32(icon, h0 + 4));
  // The header height counts the colour rows plus the AND-mask rows, so a 32x32 icon stores 64.
  const auto double_height = static_cast<std::int32_t>(U32(icon, h0 + 8));
  if (U16(icon, h0 + 12) != 1) BadIcon("bitmap planes not 1");
  if (U16(icon, h0 + 14) != 24) BadIcon("not 24 bits per pixel");
  if (U32(icon, h0 + 16) != 0) BadIcon("compressed bitmap");
  if (width < 1 || width > kMaxIconSide) BadIcon("width " + std::to_string(width));
  if (double_height < 2 || double_height > 2 * kMaxIconSide || double_height % 2 != 0) {
    BadIcon("height " + std::to_string(double_height) + " is not twice the image height");
  }
  const std::int32_t height = double_height / 2;
  if (static_cast<std::uint32_t>(width) != entry_width || static_cast<std::uint32_t>(height) != entry_height) {
    BadIcon("directory and bitmap sizes differ");
  }

  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const std::size_t color_stride = RowStride24(w);
  // The mask uses 1 bit per pixel, with rows padded to 32 bits: width 20 needs 4 bytes and width
  // 33 needs 8.
  const std::size_t mask_stride = (w + 31) / 32 * 4;
  // For a 16x16 icon: (48 + 4) * 16 + 40 = 872 bytes needed. Sides of at most 256 keep this
  // product small.
  if (kInfoHeaderSize + (color_stride + mask_stride) * h > image_size) BadIcon("pixel data truncated");

  // The AND mask only has to be present: a 24-bit picture keeps no transparency, so masked pixels
  // keep the colour the icon gives them.
  std::vector<std::uint8_t> rgb(w * h * 3);
  const std::uint8_t* colors = icon.data() + h0 + kInfoHeaderSize;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = colors + (h - 1 - y) * color_stride;  // stored bottom row first
    std::uint8_t* dst = rgb.data() + y * w * 3;
    for (std::size_t x = 0; x < w; ++x, src += 3, dst += 3) {
      // Swaps the stored BGR order to RGB.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return Ref<IPicture>(std::make_shared<Picture>(width, height, std::move(rgb)));
}

}  // namespace qvs::hart
