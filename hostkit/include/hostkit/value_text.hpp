// A variable's current value as a person reads it, and the unit that goes with it.
#pragma once

#include <string>
#include <string_view>

#include "hostkit/host.hpp"
#include "hostkit/language.hpp"

namespace hostkit {

// The text without blanks, tabs or line ends at either end.
std::string Trimmed(std::string_view text);

// The columns a UTF-8 text takes on a terminal (one per character).
std::size_t DisplayWidth(std::string_view text);
// The text followed by blanks up to `width` columns.
std::string PadRight(const std::string& text, std::size_t width);

// A value in a display format such as "6.3f" or "4d"; the plain text when the format is not one
// printf reads the same way (the default "%G" included) or the value is not a number.
std::string WithDisplayFormat(std::string_view format, const hart::Variant& value);

// The current value of a variable: its enumeration entry's text, or the number in its display
// format (an empty value shows as 0). The variable's attributes are built afresh.
std::string ValueText(Host& host, const std::string& variable, Language language);

// The unit shown after a variable's value: its constant unit, or the current entry of the unit
// variable of the unit relation that governs it; empty for none.
std::string UnitText(Host& host, const std::string& variable, Language language);

// A variable's current value as every output of the host prints it (read, tree, show, monitor,
// method prompts): the number in the variable's display format, an enumeration's entry text with
// its number, a bit enumeration's set bits by their entry texts, a text in quotes; with the unit.
struct ValueDisplay {
  hart::Variant value;  // as held; empty when the host holds none
  bool held = false;    // false: nothing held, the host has no value for it (text says so)
  bool valid = true;    // the variable's validity with the current values
  std::string text;     // "20.000", "METER", "Field device has more status available", "\"PUMP 1\""
  std::string code;     // an enumeration's number ("45"), a bit enumeration's bits ("0x48"); else empty
  std::string unit;     // empty for none
  // "20.000 METER", "METER (45)", "none set (0x00)".
  std::string Shown() const;
};
// Builds the variable afresh; its value comes from the device when one is attached and the host
// holds none. Texts are picked by `texts`, which notes any that fell back to English.
ValueDisplay DisplayValue(Host& host, const std::string& variable, TextPicker& texts);
ValueDisplay DisplayValue(Host& host, const std::string& variable, Language language = Language::English);

}  // namespace hostkit
