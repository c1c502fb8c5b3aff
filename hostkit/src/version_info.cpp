/*
 * Parses a version resource block into a VersionInfo and formats GUID bytes as text. A Reader
 * wraps the byte vector. It reads little-endian 16- and 32-bit values and NUL-terminated UTF-16
 * keys, throwing HostFailure when a read passes the end. Block reads one length-prefixed node
 * (length, value length, type, key), hands its key and value position to a callback and returns
 * the 4-byte-aligned offset of the next sibling. ParseVersionInfo nests Block calls to walk the
 * root, its StringFileInfo child, each string table and each string.
 */
#include "hostkit/version_info.hpp"

#include <cstdio>

#include "hostkit/driver.hpp"

namespace hostkit {

namespace {

struct Reader {
  const std::vector<std::uint8_t>& data;
  std::uint16_t U16(std::size_t at) const {
    // Checking at + 2 against the size bounds every read, so U32 and Text raise the same
    // truncation error.
    if (at + 2 > data.size()) throw HostFailure("version block: truncated");
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const { return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16; }
  // UTF-16 text up to a NUL; `at` moves behind the NUL. Non-ASCII becomes '?'.
  std::string Text(std::size_t& at, std::size_t end) const {
    std::string s;
    // Stops at end even when no NUL appears, so a key never runs into the next block.
    while (at + 2 <= end) {
      std::uint16_t c = U16(at);
      at += 2;
      if (c == 0) break;
      s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return s;
  }
};

// Rounds up to a multiple of four: 6 becomes 8, and 8 stays 8.
std::size_t Align4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

std::string Version(std::uint32_t ms, std::uint32_t ls) {
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF);
}

// Walks one block at `at`; calls f(key, value_at, value_length_field, type, block_end, children_at).
template <class F>
std::size_t Block(const Reader& r, std::size_t at, F&& f) {
  std::size_t length = r.U16(at);
  std::size_t end = at + length;
  // A length of at least 6 covers the three header fields and also makes every caller's while loop
  // advance.
  if (length < 6 || end > r.data.size()) throw HostFailure("version block: bad block length");
  std::uint16_t value_length = r.U16(at + 2);
  std::uint16_t type = r.U16(at + 4);
  std::size_t p = at + 6;
  std::string key = r.Text(p, end);
  std::size_t value_at = Align4(p);
  f(key, value_at, value_length, type, end);
  return Align4(end);
}

}  // namespace

VersionInfo ParseVersionInfo(const std::vector<std::uint8_t>& block) {
  Reader r{block};
  VersionInfo info;
  Block(r, 0, [&](const std::string& key, std::size_t value_at, std::uint16_t value_length, std::uint16_t,
                  std::size_t end) {
    if (key != "VS_VERSION_INFO") throw HostFailure("version block: no VS_VERSION_INFO");
    // The fixed part is read only when the value length reaches 52, which covers every field read
    // below (the last ends at offset 40).
    if (value_length >= 52) {
      if (r.U32(value_at) != 0xFEEF04BD) throw HostFailure("version block: bad fixed-info signature");
      info.file_version = Version(r.U32(value_at + 8), r.U32(value_at + 12));
      info.product_version = Version(r.U32(value_at + 16), r.U32(value_at + 20));
      info.file_os = r.U32(value_at + 32);
      info.file_type = r.U32(value_at + 36);
    }
    // Children start after the value, aligned to 4; any child other than StringFileInfo is stepped
    // over by its length and ignored.
    std::size_t child = Align4(value_at + value_length);
    while (child < end) {
      child = Block(r, child, [&](const std::string& k, std::size_t v, std::uint16_t, std::uint16_t, std::size_t e) {
        if (k != "StringFileInfo") return;
        std::size_t table = v;
        while (table < e) {
          table = Block(r, table, [&](const std::string& lang, std::size_t sv, std::uint16_t, std::uint16_t,
                                      std::size_t se) {
            // Each string table overwrites language, so the last table's key is kept while strings
            // from all tables accumulate.
            info.language = lang;
            std::size_t s = sv;
            while (s < se) {
              s = Block(r, s, [&](const std::string& name, std::size_t tv, std::uint16_t tl, std::uint16_t,
                                  std::size_t te) {
                std::size_t p = tv;
                // A zero value length yields an empty string without reading any text.
                info.strings.emplace_back(name, tl ? r.Text(p, te) : std::string());
              });
            }
          });
        }
      });
    }
  });
  return info;
}

// Expects 16 bytes; the first three groups are stored little-endian and printed byte-reversed,
// while the last eight bytes print in order.
std::string GuidText(const std::uint8_t* b) {
  char text[40];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace hostkit
