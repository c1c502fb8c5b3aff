#include "model/text_pattern.hpp"

#include <charconv>

namespace qvsmrw {

namespace {

// n in decimal, as std::to_string writes it, without a string of its own.
struct Decimal {
  explicit Decimal(int n) : size(static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits)) {}
  std::string_view View() const { return {digits, size}; }
  char digits[12];
  std::size_t size;
};

}  // namespace

std::string ExpandPattern(std::string_view pattern, int n) {
  const Decimal decimal(n);
  const std::string_view number = decimal.View();
  std::string out;
  out.reserve(pattern.size() + 8);
  std::size_t i = 0;
  // Plain text is copied a run at a time, up to the next field.
  for (std::size_t open; (open = pattern.find("{n", i)) != std::string_view::npos;) {
    std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) break;  // no field closes: the rest is plain text
    out.append(pattern.substr(i, open - i));
    std::string_view pattern_field = pattern.substr(open + 2, close - open - 2);  // "", ":>2", ":<16"
    std::size_t width = 0;
    char align = '>';
    if (pattern_field.size() >= 3 && pattern_field[0] == ':') {
      align = pattern_field[1];
      for (char c : pattern_field.substr(2)) width = width * 10 + static_cast<std::size_t>(c - '0');
    }
    std::size_t pad = width > number.size() ? width - number.size() : 0;
    if (align == '>') out.append(pad, ' ');
    out.append(number);
    if (align == '<') out.append(pad, ' ');
    i = close + 1;
  }
  out.append(pattern.substr(i));
  return out;
}

std::string MemberName(const NameRange& range, int n) {
  std::string name(range.prefix);
  if (!range.family) return name;
  const Decimal decimal(n);
  if (decimal.size < range.width) name.append(range.width - decimal.size, '0');
  return name.append(decimal.View());
}

}  // namespace qvsmrw
