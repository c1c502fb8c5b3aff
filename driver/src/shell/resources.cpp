/*
 * Produces the library's embedded resources as byte vectors on each request, with no caching.
 * Icons are .ico files whose pixels come from drawing functions, averaged over sub-samples. The
 * version block is a nested VS_VERSIONINFO tree in which each node's length is patched in once its
 * children are written. The type library is an IDL text built from the identity constants. All
 * multi-byte numbers are written little-endian through PutU16 and PutU32, and FindResource is the
 * single entry point that maps a (type, id) pair to one of these builders.
 */
#include "shell/resources.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "shell/identity.hpp"

namespace qvsmrw {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

// Overwrites two bytes already written; VersionWriter uses it to fill each node's length once the
// node is complete.
void PatchU16(Bytes& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

// ---- icons --------------------------------------------------------------------------------------

struct Rgb {
  double r, g, b;
};

// The icons are drawn by a colour function of the pixel position (y grows downwards), sampled
// 4x4 per pixel so that curves come out smooth.
template <class Shade>
Bytes IconFile(int size, Shade shade) {
  constexpr int kSamples = 4;
  // Each 24-bit colour row is padded to a multiple of 4 bytes: size 32 gives 96 and size 48 gives
  // 144.
  const auto row_bytes = static_cast<std::size_t>((size * 3 + 3) / 4 * 4);
  // Mask rows hold one bit per pixel, padded to 32 bits: 4 bytes for size 32, 8 for size 48.
  const auto mask_row_bytes = static_cast<std::size_t>((size + 31) / 32 * 4);
  // For size 32 this is 40 + 96·32 + 4·32 = 3240 bytes of image data.
  const auto image_bytes = 40 + row_bytes * static_cast<std::size_t>(size) +
                           mask_row_bytes * static_cast<std::size_t>(size);
  // The directory entry holds the side in one byte, so this only fits sizes up to 255.
  const auto side = static_cast<std::uint8_t>(size);

  Bytes out;
  // The 22 bytes are the 6-byte directory header plus the 16-byte directory entry, which is also
  // why the image data begins at offset 22.
  out.reserve(22 + image_bytes);
  // ICONDIR: one icon image.
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, 1);
  // ICONDIRENTRY
  out.push_back(side);
  out.push_back(side);
  out.push_back(0);  // no palette
  out.push_back(0);
  PutU16(out, 1);   // planes
  PutU16(out, 24);  // bits per pixel
  PutU32(out, static_cast<std::uint32_t>(image_bytes));
  PutU32(out, 22);
  // BITMAPINFOHEADER; the height counts the colour image and the mask.
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(size));
  PutU32(out, static_cast<std::uint32_t>(size * 2));
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);  // uncompressed
  PutU32(out, static_cast<std::uint32_t>(image_bytes - 40));
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  // Colour rows bottom-up, blue-green-red.
  for (int y = size - 1; y >= 0; --y) {
    const std::size_t row_start = out.size();
    for (int x = 0; x < size; ++x) {
      Rgb sum{0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Sample points sit at the centres of a 4x4 grid inside the pixel, at offsets 0.125,
          // 0.375, 0.625 and 0.875.
          const Rgb c = shade(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      }
      constexpr double kCount = kSamples * kSamples;
      // Rounds the averaged value and clamps it to 0..255, in case a shade function returns
      // components outside that range.
      auto channel = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
      out.push_back(channel(sum.b / kCount));
      out.push_back(channel(sum.g / kCount));
      out.push_back(channel(sum.r / kCount));
    }
    // Pads the row just written up to row_bytes with zeros.
    out.resize(row_start + row_bytes, 0);
  }
  // AND mask: all clear, the icon is opaque.
  out.resize(out.size() + mask_row_bytes * static_cast<std::size_t>(size), 0);
  return out;
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNavy{22, 48, 118};
constexpr Rgb kWater{20, 132, 214};
constexpr Rgb kSteel{72, 82, 96};
constexpr Rgb kHorn{150, 156, 168};
constexpr Rgb kSignal{228, 96, 28};
constexpr Rgb kAir{232, 240, 250};

// Manufacturer: a bold "O" ring holding a wave of water.
Rgb ManufacturerPixel(double x, double y) {
  // Distance from the centre (16, 16) of the 32-pixel icon; the ring covers radii 9 to 15.
  const double r = std::hypot(x - 16.0, y - 16.0);
  if (r >= 9.0 && r <= 15.0) return kNavy;
  if (r < 9.0) {
    // Inside the ring, the water line wavers around y = 16.5 with an amplitude of 1.8.
    const double surface = 16.5 + 1.8 * std::sin((x - 16.0) * 0.6);
    return y > surface ? kWater : kWhite;
  }
  return kWhite;
}

// Device: a tank with a liquid level, a radar horn on its roof sending arcs down to the surface.
Rgb DevicePixel(double x, double y) {
  constexpr double kCx = 24.0;
  // Transmitter housing and neck above the roof.
  if (x >= 18.0 && x <= 30.0 && y >= 2.0 && y <= 9.0) return kSignal;
  // Checks run from top to bottom of the drawing and the first match wins, so the housing and neck
  // cover the tank's roof line.
  if (x >= 22.0 && x <= 26.0 && y > 9.0 && y <= 14.0) return kSteel;
  // Horn, widening from the roof downwards.
  constexpr double kHornTop = 14.0;
  constexpr double kHornMouth = 21.0;
  if (y >= kHornTop && y <= kHornMouth) {
    // Half-width grows from 2.5 at the horn top to 2.5 + 7·0.5 = 6 at the mouth.
    const double half = 2.5 + (y - kHornTop) * 0.5;
    if (std::abs(x - kCx) <= half) return kHorn;
  }
  // Tank walls and contents.
  const bool in_tank = x >= 8.0 && x <= 40.0 && y >= 13.0 && y <= 46.0;
  const bool inside = x >= 10.0 && x <= 38.0 && y >= 15.0 && y <= 44.0;
  if (in_tank && !inside) return kSteel;
  if (!inside) return kWhite;
  // Liquid surface near y = 33, varying by ±0.8 across the tank.
  const double surface = 33.0 + 0.8 * std::sin(x * 0.7);
  if (y > surface) return kWater;
  // Wave fronts below the horn mouth, within 45 degrees of straight down.
  const double dx = x - kCx;
  const double dy = y - kHornMouth;
  // Only points below the mouth with |dx| ≤ dy, a 90-degree cone, can carry wave arcs.
  if (dy > 0 && std::abs(dx) <= dy) {
    const double r = std::hypot(dx, dy);
    for (double front : {4.0, 7.5, 11.0}) {
      // Each arc is a band 1.6 units wide centred on its radius.
      if (std::abs(r - front) <= 0.8) return kSignal;
    }
  }
  return kAir;
}

// ---- interface identities -----------------------------------------------------------------------

Bytes IidBlob(std::string_view guid) {
  // The optional is dereferenced without a check; the trailing comment ties that to the
  // compile-time check of the identity GUIDs.
  const auto layout = identity::ParseGuid(guid);  // all identity GUIDs are checked at compile time
  Bytes out;
  // A 32-bit byte count comes before the parsed GUID bytes.
  PutU32(out, static_cast<std::uint32_t>(layout->size()));
  out.insert(out.end(), layout->begin(), layout->end());
  return out;
}

// ---- version block ------------------------------------------------------------------------------

// VS_VERSIONINFO nodes: wLength, wValueLength, wType, UTF-16 key, padding to 32 bits, value,
// then children, each starting on a 32-bit boundary. wLength ends with the node's last byte.
class VersionWriter {
 public:
  enum Kind : std::uint16_t { kBinary = 0, kText = 1 };

  // Writes 0 as a placeholder for wLength and returns the node's start offset, which the caller
  // must later pass to End.
  std::size_t Begin(std::uint16_t value_length, Kind kind, std::string_view key) {
    Align();
    const std::size_t start = out_.size();
    PutU16(out_, 0);
    PutU16(out_, value_length);
    PutU16(out_, kind);
    PutText(key);
    Align();
    return start;
  }
  // The length runs from the node's start to the current end, so every child must be ended before
  // its parent.
  void End(std::size_t start) { PatchU16(out_, start, static_cast<std::uint16_t>(out_.size() - start)); }

  void PutText(std::string_view ascii) {
    for (char c : ascii) PutU16(out_, static_cast<std::uint16_t>(static_cast<unsigned char>(c)));
    PutU16(out_, 0);
  }
  // Pads with zeros to the next multiple of 4 bytes; an already aligned size is unchanged.
  void Align() { out_.resize((out_.size() + 3) / 4 * 4, 0); }
  Bytes& bytes() { return out_; }

 private:
  Bytes out_;
};

// Packs two 16-bit version parts into one 32-bit word: major and minor in High, build and revision
// in Low.
std::uint32_t High(const identity::Version& v) { return static_cast<std::uint32_t>(v.major) << 16 | v.minor; }
std::uint32_t Low(const identity::Version& v) { return static_cast<std::uint32_t>(v.build) << 16 | v.revision; }

// Four uppercase hex digits, zero-padded: 0x04B0 gives "04B0".
std::string Hex4(std::uint16_t v) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v = static_cast<std::uint16_t>(v >> 4)) s[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
  return s;
}

Bytes VersionBlock() {
  using namespace identity;
  constexpr std::uint16_t kFixedInfoSize = 52;
  VersionWriter w;
  const std::size_t root = w.Begin(kFixedInfoSize, VersionWriter::kBinary, "VS_VERSION_INFO");
  Bytes& out = w.bytes();
  PutU32(out, 0xFEEF04BD);  // signature
  PutU32(out, 0x00010000);  // structure version 1.0
  PutU32(out, High(kFileVersion));
  PutU32(out, Low(kFileVersion));
  PutU32(out, High(kProductVersion));
  PutU32(out, Low(kProductVersion));
  PutU32(out, 0x3F);  // flags mask
  PutU32(out, 0);     // flags
  PutU32(out, kFileOs);
  PutU32(out, kFileType);
  PutU32(out, 0);  // subtype
  PutU32(out, 0);  // date
  PutU32(out, 0);

  const std::size_t file_info = w.Begin(0, VersionWriter::kText, "StringFileInfo");
  // The table's key is eight hex digits, the language followed by the code page.
  const std::size_t table = w.Begin(0, VersionWriter::kText, Hex4(kVersionLanguage) + Hex4(kVersionCodePage));
  for (const Field& f : kVersionStrings) {
    // The value length counts UTF-16 units including the terminator.
    const std::size_t entry = w.Begin(static_cast<std::uint16_t>(f.value.size() + 1), VersionWriter::kText, f.key);
    w.PutText(f.value);
    w.End(entry);
  }
  w.End(table);
  w.End(file_info);

  const std::size_t var_info = w.Begin(0, VersionWriter::kText, "VarFileInfo");
  // The value is two 16-bit words, language then code page, making 4 bytes.
  const std::size_t translation = w.Begin(4, VersionWriter::kBinary, "Translation");
  PutU16(out, kVersionLanguage);
  PutU16(out, kVersionCodePage);
  w.End(translation);
  w.End(var_info);

  w.End(root);
  // out refers to the writer's own buffer, so it is moved out rather than copied.
  return std::move(out);
}

// ---- type library -------------------------------------------------------------------------------

std::string Bare(std::string_view guid) { return std::string(guid.substr(1, guid.size() - 2)); }

// Builds IDL text with one dual interface and one coclass per entry of kClasses. Each coclass
// lists its own default interface and the host interface it implements.
Bytes TypeLibraryText() {
  using namespace identity;
  std::string t;
  t += "// Type library of ";
  t += kServerName;
  t += ", platform ";
  t += kTypeLibraryPlatform;
  t += "\n[\n  uuid(" + Bare(kTypeLibraryId) + "),\n  version(";
  t += kTypeLibraryVersion;
  t += "),\n  lcid(";
  t += kTypeLibraryLocale;
  t += "),\n  helpstring(\"";
  t += kTitle;
  t += "\")\n]\nlibrary ";
  t += kServerName;
  t += "\n{\n  importlib(\"";
  t += kHostTypeLibrary.file_name;
  t += "\");  // ";
  t += kHostTypeLibrary.name;
  t += " ";
  t += kHostTypeLibrary.id;
  t += "\n";
  for (const ClassInfo& c : kClasses) {
    t += "\n  [uuid(" + Bare(c.default_interface.id) + "), dual, nonextensible, oleautomation, hidden]\n  interface ";
    t += c.default_interface.name;
    t += " : IDispatch {\n  };\n\n  [uuid(" + Bare(c.class_id) + ")]\n  coclass ";
    t += c.name;
    t += " {\n    [default] interface ";
    t += c.default_interface.name;
    t += ";\n    interface ";
    t += c.host_interface.name;
    t += ";  // " + std::string(c.host_interface.id) + "\n  };\n";
  }
  t += "};\n";
  return FromText(t);
}

}  // namespace

// Each call builds the resource again. Only the listed type and id pairs match, the icon ids only
// under the icon group type, and everything else gives nullopt.
std::optional<std::vector<std::uint8_t>> FindResource(std::string_view type, std::int32_t id) {
  if (type == kIconGroupType && id == kManufacturerIconId) return IconFile(32, ManufacturerPixel);
  if (type == kIconGroupType && id == kDeviceIconId) return IconFile(48, DevicePixel);
  if (type == kStringType && id == identity::kStringResourceId) return FromText(identity::kStringResource);
  if (type == kKernelInformationIidType && id == 1) return IidBlob(identity::kKernelInformation.default_interface.id);
  if (type == kDataModelIidType && id == 1) return IidBlob(identity::kDataModel.default_interface.id);
  if (type == kVersionType && id == 1) return VersionBlock();
  if (type == kTypeLibraryType && id == 1) return TypeLibraryText();
  return std::nullopt;
}

}  // namespace qvsmrw
