#include "model/text_pattern.hpp"

namespace qvsmrw {

std::string ExpandPattern(std::string_view pattern, int n) {
  std::string out;
  out.reserve(pattern.size() + 8);
  const std::string number = std::to_string(n);
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (pattern.compare(i, 2, "{n") == 0) {
      std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view pattern_field = pattern.substr(i + 2, close - i - 2);  // "", ":>2", ":<16"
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
        continue;
      }
    }
    out.push_back(pattern[i++]);
  }
  return out;
}

std::string MemberName(const NameRange& range, int n) {
  std::string name(range.prefix);
  if (!range.family) return name;
  std::string number = std::to_string(n);
  if (number.size() < range.width) name.append(range.width - number.size(), '0');
  return name.append(number);
}

}  // namespace qvsmrw
