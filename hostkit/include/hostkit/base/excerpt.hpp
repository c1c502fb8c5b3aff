// Input quoted in a message: every layer of the host quotes what it was given this way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostkit {

// At most `limit` bytes of a text, control characters and backslashes escaped, and
// "... (N bytes)" when it was cut: input is never quoted whole, and a NUL never cuts a message.
inline std::string Excerpt(std::string_view text, std::size_t limit = 60) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t i = 0;
  for (; i < text.size() && out.size() < limit; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace hostkit
