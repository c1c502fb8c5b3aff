/*
 * Converts command-line text and JSON into host Variants. ParseValue classifies text as a 32-bit
 * integer, a finite real or a string. ParseSetting splits NAME=VALUE, parsing the value and also
 * keeping its raw text. JsonValue maps JSON scalars by the same ranges and throws for anything
 * else.
 */
#include "hostkit/values.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "hostkit/driver.hpp"
#include "hostkit/base/excerpt.hpp"

namespace hostkit {

using qvs::hart::Variant;

qvs::hart::Variant ParseValue(std::string_view text) {
  // Empty text gives an empty Variant, not an empty string.
  if (text.empty()) return Variant();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // A leading '+' is the number's sign only when a digit or a point follows ("+-5" is text).
  if (*begin == '+' && (text.size() == 1 || !(std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.')))
    return Variant::Str(std::string(text));
  std::int64_t integer = 0;
  auto [int_end, int_error] = std::from_chars(*begin == '+' ? begin + 1 : begin, end, integer);
  // For example, "42" and "+42" give I4 42, while "3000000000" fits 64 bits but not 32 and goes on
  // to the real parse.
  if (int_error == std::errc() && int_end == end && integer >= INT32_MIN && integer <= INT32_MAX)
    return Variant::I4(static_cast<std::int32_t>(integer));
  // A whole number beyond 32 bits stays a number; its variable's type decides whether it fits.
  bool looks_real = text.find_first_of(".eE") != std::string_view::npos || int_error == std::errc::result_out_of_range ||
                    (int_error == std::errc() && int_end == end);
  double real = 0;
  auto [real_end, real_error] =
      std::from_chars(*begin == '+' ? begin + 1 : begin, end, real, std::chars_format::general);
  // Only a finite number with a point or an exponent is a float ("nan(e)" and "inf" are text).
  if (looks_real && real_error == std::errc() && real_end == end && std::isfinite(real)) return Variant::R8(real);
  return Variant::Str(std::string(text));
}

Setting ParseSetting(std::string_view text) {
  auto equals = text.find('=');
  if (equals == std::string_view::npos) throw HostFailure("malformed setting '" + Excerpt(text) + "': expected NAME=VALUE");
  if (equals == 0) throw HostFailure("malformed setting '" + Excerpt(text) + "': the name is missing");
  // Only the first '=' splits, so later ones belong to the value; an empty value parses as an
  // empty Variant.
  return {std::string(text.substr(0, equals)), ParseValue(text.substr(equals + 1)), std::string(text.substr(equals + 1))};
}

Variant JsonValue(const nlohmann::json& value) {
  if (value.is_null()) return Variant();
  if (value.is_string()) return Variant::Str(value.get<std::string>());
  if (value.is_number_integer() || value.is_number_unsigned()) {
    // Integers within the 32-bit range become I4, and larger ones, signed or unsigned, become R8.
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT32_MAX
                                   : value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX)
      return Variant::I4(static_cast<std::int32_t>(value.get<std::int64_t>()));
    return Variant::R8(value.get<double>());
  }
  if (value.is_number()) {
    double d = value.get<double>();
    if (!std::isfinite(d)) throw HostFailure("a number too large for the host");
    return Variant::R8(d);
  }
  // Booleans, arrays and objects are rejected with a message naming what was found.
  const char* what = value.is_boolean() ? "a Boolean" : value.is_array() ? "an array" : "an object";
  throw HostFailure(std::string("neither a number nor a text but ") + what);
}

}  // namespace hostkit
