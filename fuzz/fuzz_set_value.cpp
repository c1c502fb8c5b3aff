// The --set parser: NAME=VALUE from the command line. Besides not crashing, the typing rules
// must hold for any text: an integer only from an integer literal, a float only from a literal
// with a decimal point or an exponent or from an integer literal beyond 32 bits, and the name is
// exactly what precedes the first '='.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "hostkit/driver.hpp"
#include "hostkit/values.hpp"

namespace {

using qvs::hart::Variant;
using fuzz::Check;
using fuzz::Fail;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Same type and value; a NaN equals a NaN here (the variant's own == says no).
bool Same(const Variant& a, const Variant& b) {
  if (a.type() == Variant::Type::Float64 && b.type() == Variant::Type::Float64 && a.AsFloat64() != a.AsFloat64())
    return b.AsFloat64() != b.AsFloat64();
  return a == b;
}

// [+-]?[0-9]+
bool IsIntegerLiteral(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

void CheckValue(std::string_view text, const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Empty: Check(text.empty(), "only the empty text is the empty value", text); break;
    case Variant::Type::Int32: Check(IsIntegerLiteral(text), "an integer from a text that is no integer literal", text); break;
    case Variant::Type::Float64:
      // An integer literal beyond 32 bits is a float too: it stays a number, never cut.
      Check(text.find_first_of(".eE") != std::string_view::npos || IsIntegerLiteral(text),
            "a float without a point or an exponent", text);
      Check(text.front() == '+' || text.front() == '-' || IsDigit(text.front()) || text.front() == '.',
            "a float from a text that does not start like a number", text);
      Check(text.size() < 2 || text[0] != '+' || (text[1] != '+' && text[1] != '-'), "a float with two signs", text);
      break;
    case Variant::Type::String: Check(v.AsString() == text, "a string value that differs from the text", text); break;
    default: Fail("a value of a type the parser never makes", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckValue(text, hostkit::ParseValue(text));

  std::size_t equals = text.find('=');
  try {
    hostkit::Setting s = hostkit::ParseSetting(text);
    Check(equals != std::string_view::npos && equals > 0, "a setting accepted without NAME=", text);
    Check(s.name == text.substr(0, equals), "the name is not the text before the first '='", text);
    Check(Same(s.value, hostkit::ParseValue(text.substr(equals + 1))), "the value is not the parsed rest", text);
  } catch (const hostkit::HostFailure& e) {
    Check(equals == std::string_view::npos || equals == 0, "a well-formed setting refused", text);
    Check(std::string_view(e.what()).find("malformed setting") != std::string_view::npos,
          "a refusal that does not say what is wrong", text);
  }
  return 0;
}
