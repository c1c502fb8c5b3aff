// Values given by a user: NAME=VALUE settings.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "qvs/hart/variant.hpp"

namespace hostkit {

struct Setting {
  std::string name;
  qvs::hart::Variant value;
  std::string text;  // the value as given, for checks and messages that quote it
};

// An integer literal gives a 32-bit integer (a 64-bit float beyond the 32-bit range, so that
// nothing is cut), a literal with a decimal point or an exponent a 64-bit float, an empty text
// the empty value, anything else a string. HostFailure for a text without '=' or without a name.
// The value's type is not checked here: ParseSetting(Host&, ...) of entries.hpp does that.
Setting ParseSetting(std::string_view text);
qvs::hart::Variant ParseValue(std::string_view text);

// A JSON value as the host holds it, without loss: an integer in the 32-bit range a 32-bit
// integer, any other number a 64-bit float, a text a string, null the empty value. HostFailure
// for a number JSON cannot hold finitely (1e400), an object, an array or a Boolean.
qvs::hart::Variant JsonValue(const nlohmann::json& value);

}  // namespace hostkit
