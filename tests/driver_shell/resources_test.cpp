/*
 * Tests the resource table reached through qvsmrw::FindResource, which returns the bytes stored
 * under a type name and numeric id, or nothing, and also the GUID parser in qvsmrw::identity.
 * Binary resources are checked byte by byte against standard Windows layouts. Icon groups must be
 * single-image ICO files, the version block a VS_VERSIONINFO tree walked by VersionTree, and
 * interface identities a length followed by GUID bytes. The text resources (the string and the
 * type library source) are searched for expected pieces and for their order. The U16 and U32
 * helpers read little-endian fields and throw out_of_range past the end, which gtest records as a
 * failure.
 */
#include "shell/resources.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "qvs/hart/comps.hpp"
#include "shell/identity.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian read: the bytes {0x34, 0x12} give 0x1234.
std::uint32_t U16(const Bytes& b, std::size_t at) { return b.at(at) | static_cast<std::uint32_t>(b.at(at + 1)) << 8; }
// Two 16-bit halves, low half first: {0x78, 0x56, 0x34, 0x12} gives 0x12345678.
std::uint32_t U32(const Bytes& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// A missing resource records a failure but still returns an empty vector, so the caller's own size
// and content checks report the consequences instead of the test stopping here.
Bytes Resource(std::string_view type, std::int32_t id) {
  auto bytes = qvsmrw::FindResource(type, id);
  if (!bytes) ADD_FAILURE() << "no resource " << type << " " << id;
  return bytes.value_or(Bytes{});
}

TEST(ParseGuid, ReadsTheStandardLayoutInAnyLetterCase) {
  // The first three groups are stored byte-reversed (little-endian) and the last two in text
  // order, so 01234567 becomes 67 45 23 01 while the fourth group 0123 stays 01 23.
  constexpr qvsmrw::identity::GuidBytes kExpected = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                                     0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(qvsmrw::identity::ParseGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}"), kExpected);
  EXPECT_EQ(qvsmrw::identity::ParseGuid("{01234567-89ab-cdef-0123-456789abcdef}"), kExpected);
}

TEST(ParseGuid, RefusesMalformedText) {
  // Each text breaks one rule: empty, no digits, no braces, no closing brace, round brackets, the
  // non-hex letter G, misplaced dashes (groups of 7 and 5), a digit short in the last group, and a
  // plus where a dash belongs.
  for (std::string_view text : {"", "{}", "01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567-89AB-CDEF-0123-456789ABCDEF",
                                "(01234567-89AB-CDEF-0123-456789ABCDEF)", "{01234567-89AB-CDEF-0123-456789ABCDEG}",
                                "{0123456-789AB-CDEF-0123-456789ABCDEF}", "{01234567-89AB-CDEF-0123-456789ABCDE}",
                                "{01234567+89AB-CDEF-0123-456789ABCDEF}"}) {
    EXPECT_FALSE(qvsmrw::identity::ParseGuid(text)) << text;
  }
}

TEST(Resources, InterfaceIdentitiesAreLengthThenGuidLayout) {
  // Each identity is a four-byte little-endian length of 16 followed by 16 GUID bytes in the
  // ParseGuid layout.
  const std::tuple<std::string_view, Bytes> cases[] = {
      {"_IID_KERNELINFORMATION",
       {0x10, 0, 0, 0, 0xB2, 0x40, 0xA1, 0xE3, 0x3A, 0x76, 0x52, 0x46, 0xBE, 0x0B, 0xCB, 0xC5, 0x92, 0x8B, 0xB5, 0x27}},
      {"_IID_DDDATAMODEL",
       {0x10, 0, 0, 0, 0xE4, 0xF7, 0xAA, 0x32, 0x78, 0xC8, 0x84, 0x43, 0xB0, 0x82, 0x4B, 0x48, 0x1E, 0xFC, 0xBA, 0xF9}},
  };
  for (const auto& [type, expected] : cases) EXPECT_EQ(Resource(type, 1), expected) << type;
}

TEST(Resources, StringResource) {
  const Bytes text = Resource("STRING", 1000);
  // The whole resource equals the name, so it is stored with no terminating NUL.
  EXPECT_EQ(std::string(text.begin(), text.end()), "OSKARLUND");
}

TEST(Resources, IconGroupsAreSingleImageIconFiles) {
  // Icon group 100 is 32 pixels square and group 101 is 48.
  const std::tuple<std::int32_t, std::uint32_t> cases[] = {{100, 32}, {101, 48}};
  for (const auto& [id, side] : cases) {
    SCOPED_TRACE(id);
    const Bytes ico = Resource("ICON_GROUP", id);
    // Each 24-bit colour row is padded to a multiple of four bytes; both 32*3 = 96 and 48*3 = 144
    // are already multiples, so they stay as they are.
    const std::uint32_t row = (side * 3 + 3) / 4 * 4;
    // Each one-bit mask row is padded to whole 32-bit words: 4 bytes for 32 pixels and 8 bytes for
    // 48.
    const std::uint32_t mask_row = (side + 31) / 32 * 4;
    // A 40-byte BITMAPINFOHEADER, then the colour rows, then the mask rows: 40 + 32*96 + 32*4 =
    // 3240 for the 32-pixel icon and 40 + 48*144 + 48*8 = 7336 for the 48-pixel one.
    const std::uint32_t image = 40 + side * row + side * mask_row;
    // A 6-byte ICONDIR and one 16-byte ICONDIRENTRY come before the image, so the files are 3262
    // and 7358 bytes.
    ASSERT_EQ(ico.size(), 22 + image);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u);  // icon
    EXPECT_EQ(U16(ico, 4), 1u);  // one image
    // Entry width and height are single bytes, which can hold sides up to 255.
    EXPECT_EQ(ico[6], side);
    EXPECT_EQ(ico[7], side);
    // Directory entry fields: the bit count at 12, the image byte count at 14, and at 18 the image
    // offset, which is 22 because the image directly follows the directory.
    EXPECT_EQ(U16(ico, 12), 24u);
    EXPECT_EQ(U32(ico, 14), image);
    EXPECT_EQ(U32(ico, 18), 22u);
    // From offset 22 on is the bitmap header: its own size, 40, then the width.
    EXPECT_EQ(U32(ico, 22), 40u);
    EXPECT_EQ(U32(ico, 26), side);
    // (hidden)
    EXPECT_EQ(U32(ico, 30), 2 * side);  // colour image and mask
    EXPECT_EQ(U16(ico, 36), 24u);
    EXPECT_EQ(U32(ico, 38), 0u);  // uncompressed

    // The picture decoder must read the same file back to the same size and depth.
    const auto picture = qvs::hart::NewPictureFromIcon(ico);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), static_cast<std::int32_t>(side));
    EXPECT_EQ(picture->Height(), static_cast<std::int32_t>(side));
    EXPECT_EQ(picture->BitsPerPixel(), 24);
    const auto& pixels = picture->Pixels();
    ASSERT_EQ(pixels.size(), std::size_t{side} * side * 3);
    std::set<std::tuple<int, int, int>> colours;
    // Collects the distinct RGB triples; a drawing needs at least three, where a flat fill would
    // give one.
    for (std::size_t i = 0; i < pixels.size(); i += 3) colours.emplace(pixels[i], pixels[i + 1], pixels[i + 2]);
    EXPECT_GE(colours.size(), 3u) << "an icon needs a drawing, not a flat fill";
  }
}

// Walks a VS_VERSIONINFO tree and records each node's value under its key path ("a/b/c").
class VersionTree {
 public:
  // The whole block is parsed at construction; root_end_ is where the root node claims to end,
  // which VersionBlock compares with the block size.
  explicit VersionTree(const Bytes& block) : b_(block) { root_end_ = Node(0, ""); }

  std::size_t root_end() const { return root_end_; }
  const std::map<std::string, Bytes>& values() const { return values_; }

  // Decodes a text value as UTF-16, keeping the low byte of each unit and reporting any unit with
  // a non-zero high byte. The value must end in a NUL unit, which is removed, so even an empty
  // string such as OLESelfRegister's must be stored as one NUL unit.
  std::string Text(const std::string& path) const {
    const Bytes& v = values_.at(path);
    std::string s;
    // The bound i + 1 < size skips a trailing odd byte instead of reading past the value.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
      if (v[i + 1] != 0) ADD_FAILURE() << path << " is not ASCII";
      s.push_back(static_cast<char>(v[i]));
    }
    // An empty value, with no NUL unit at all, also fails here.
    if (s.empty() || s.back() != '\0') {
      ADD_FAILURE() << path << " lacks its terminator";
      return s;
    }
    s.pop_back();
    return s;
  }

 private:
  // Rounds up to the next 4-byte boundary: 38 becomes 40, and 40 stays 40.
  static std::size_t Align(std::size_t at) { return (at + 3) / 4 * 4; }

  // Reads the node at offset at: wLength, wValueLength and wType, then the NUL-terminated UTF-16
  // key, padding, the value, and padded children up to at + wLength. It returns that end offset so
  // the caller can step on to the next sibling.
  std::size_t Node(std::size_t at, const std::string& parent) {
    const std::size_t end = at + U16(b_, at);
    const std::uint32_t value_length = U16(b_, at + 2);
    const std::uint32_t type = U16(b_, at + 4);
    // A node shorter than its 6-byte header, or one running past the block, is refused; returning
    // the block size ends the parent's child loop.
    if (end < at + 6 || end > b_.size()) {
      ADD_FAILURE() << "node at " << at << " has a bad length";
      return b_.size();
    }
    // wType is 0 for binary values and 1 for text values.
    EXPECT_LE(type, 1u);
    std::string key;
    std::size_t p = at + 6;
    // Keys are narrowed to char unit by unit, so only ASCII keys come through intact; a key with
    // no NUL before the block ends makes U16 throw.
    for (; U16(b_, p) != 0; p += 2) key.push_back(static_cast<char>(U16(b_, p)));
    const std::string path = parent.empty() ? key : parent + "/" + key;
    // Steps over the key's NUL unit, then pads.
    p = Align(p + 2);
    // For text nodes wValueLength counts 16-bit units, so the byte length doubles: a 10-unit
    // string takes 20 bytes.
    const std::size_t value_bytes = type == 1 ? value_length * 2 : value_length;
    if (p + value_bytes > end) {
      ADD_FAILURE() << path << ": value overruns its node";
      return end;
    }
    // A later node with the same path overwrites this value.
    values_[path] = Bytes(b_.begin() + static_cast<std::ptrdiff_t>(p), b_.begin() + static_cast<std::ptrdiff_t>(p + value_bytes));
    // Children fill the rest of the node; each child's returned end is aligned to reach the next
    // sibling.
    for (p = Align(p + value_bytes); p < end; p = Align(Node(p, path))) {
    }
    return end;
  }

  // Held by reference, so the bytes passed in must outlive the tree, as block does in
  // VersionBlock.
  const Bytes& b_;
  std::map<std::string, Bytes> values_;
  std::size_t root_end_ = 0;
};

TEST(Resources, VersionBlock) {
  const Bytes block = Resource("VERSION", 1);
  // 92 bytes is the smallest root possible: a 6-byte header, the key VS_VERSION_INFO with its NUL
  // (16 units, 32 bytes, ending at 38), padding to 40, and the 52-byte fixed file info.
  ASSERT_GE(block.size(), 92u);
  const std::u16string key = u"VS_VERSION_INFO";
  // Checks the root key unit by unit, including the terminating NUL at index 15.
  for (std::size_t i = 0; i <= key.size(); ++i) ASSERT_EQ(U16(block, 6 + 2 * i), i < key.size() ? key[i] : 0u);

  const VersionTree tree(block);
  // The root's length must cover the whole resource exactly, with nothing left after it.
  EXPECT_EQ(tree.root_end(), block.size());
  const Bytes& fixed = tree.values().at("VS_VERSION_INFO");
  ASSERT_EQ(fixed.size(), 52u);
  // The fixed info's signature field.
  EXPECT_EQ(U32(fixed, 0), 0xFEEF04BDu);
  EXPECT_EQ(U32(fixed, 8), (1u << 16) | 4u);     // file version 1.4
  EXPECT_EQ(U32(fixed, 12), (188u << 16) | 39u);  // .188.39
  EXPECT_EQ(U32(fixed, 16), (1u << 16) | 4u);     // product version 1.4
  EXPECT_EQ(U32(fixed, 20), 188u);                // .0.188
  EXPECT_EQ(U32(fixed, 32), 4u);                  // 32-bit Windows
  EXPECT_EQ(U32(fixed, 36), 2u);                  // dynamic-link library

  const std::tuple<std::string, std::string> strings[] = {
      {"CompanyName", "Oskarlund"},
      {"ProductName", "Raduvex I / KZT 13x / V2.1"},
      {"FileVersion", "1.04.0188"},
      {"ProductVersion", "1.4.188.39"},
      {"InternalName", "QVSMRW_D11060401"},
      {"OriginalFilename", "QVSMRW_D11060401.dll"},
      {"OLESelfRegister", ""},
  };
  for (const auto& [name, value] : strings) {
    // The string table sits under the key 040904B0, which matches the Translation pair below.
    const std::string path = "VS_VERSION_INFO/StringFileInfo/040904B0/" + name;
    ASSERT_TRUE(tree.values().count(path)) << path;
    EXPECT_EQ(tree.Text(path), value) << path;
  }
  // Language 0x0409 and code page 0x04B0 as two little-endian words, the same pair that spells the
  // string table key.
  EXPECT_EQ(tree.values().at("VS_VERSION_INFO/VarFileInfo/Translation"), (Bytes{0x09, 0x04, 0xB0, 0x04}));
}

TEST(Resources, TypeLibraryListsLibraryAndClassesDefaultInterfaceFirst) {
  const Bytes bytes = Resource("TYPELIB", 1);
  // The type library is stored as source text, so its parts are found by substring search.
  const std::string text(bytes.begin(), bytes.end());
  for (std::string_view part : {"12AC29BC-69F9-4A37-BED9-5AD2C5073AB8", "version(1.0)", "0x0409", "win32",
                                "library QVSMRW_D11060401", "QVSHartComps.dll"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  const std::tuple<std::string_view, std::string_view, std::string_view, std::string_view> classes[] = {
      {"FC89CCD3-31BE-419A-8B5F-E7D2662B53A8", "coclass KernelInformation", "[default] interface _KernelInformation;",
       "interface IKernelInformation;"},
      {"D75A54B6-3703-485B-8AB6-2BA4F5B0DD94", "coclass DDDataModel", "[default] interface _DDDataModel;",
       "interface IDDDataModel;"},
  };
  for (const auto& [id, coclass, default_interface, host_interface] : classes) {
    // Each search starts where the previous one matched, so the four parts must appear in this
    // order; once one is missing, npos carries forward and every later check fails too.
    const auto at_id = text.find(id);
    const auto at_class = text.find(coclass, at_id);
    const auto at_default = text.find(default_interface, at_class);
    const auto at_host = text.find(host_interface, at_default);
    EXPECT_NE(at_id, std::string::npos) << coclass;
    EXPECT_NE(at_class, std::string::npos) << coclass;
    EXPECT_NE(at_default, std::string::npos) << coclass;
    EXPECT_NE(at_host, std::string::npos) << coclass;
  }
}

TEST(Resources, UnknownTypeOrIdIsAbsent) {
  // Neighbouring ids of existing types, an existing id under a type that lacks it, ICON (100
  // exists only as ICON_GROUP) and an empty type name.
  const std::tuple<std::string_view, std::int32_t> cases[] = {
      {"ICON_GROUP", 99}, {"ICON_GROUP", 102}, {"STRING", 1001}, {"_IID_KERNELINFORMATION", 2},
      {"_IID_DDDATAMODEL", 0}, {"VERSION", 2}, {"TYPELIB", 0}, {"ICON", 100}, {"", 1}};
  for (const auto& [type, id] : cases) EXPECT_FALSE(qvsmrw::FindResource(type, id)) << type << " " << id;
}

TEST(Identity, PropertyKeysAreUnique) {
  std::set<std::string_view> keys;
  // insert's second member is false for a repeat, so each duplicate key is reported by name.
  for (const auto& p : qvsmrw::identity::Properties()) EXPECT_TRUE(keys.insert(p.key).second) << p.key;
}

}  // namespace
