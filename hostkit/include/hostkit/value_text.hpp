// A variable's current value as a person reads it, and the unit that goes with it.
#pragma once

#include <string>
#include <string_view>

#include "hostkit/host.hpp"
#include "hostkit/language.hpp"

namespace hostkit {

// The text without blanks, tabs or line ends at either end.
std::string Trimmed(std::string_view text);

// A value in a display format such as "6.3f" or "4d"; the plain text when the format is not one
// printf reads the same way (the default "%G" included) or the value is not a number.
std::string WithDisplayFormat(std::string_view format, const hart::Variant& value);

// The current value of a variable: its enumeration entry's text, or the number in its display
// format (an empty value shows as 0). The variable's attributes are built afresh.
std::string ValueText(Host& host, const std::string& variable, Language language);

// The unit shown after a variable's value: its constant unit, or the current entry of the unit
// variable of the unit relation that governs it; empty for none.
std::string UnitText(Host& host, const std::string& variable, Language language);

}  // namespace hostkit
