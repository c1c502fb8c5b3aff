// Values given by a user: NAME=VALUE settings.
#pragma once

#include <string>
#include <string_view>

#include "qvs/hart/variant.hpp"

namespace hostkit {

struct Setting {
  std::string name;
  qvs::hart::Variant value;
};

// An integer literal gives a 32-bit integer, a literal with a decimal point or an exponent a
// 64-bit float, an empty text the empty value, anything else a string. HostFailure for a
// text without '=' or without a name.
Setting ParseSetting(std::string_view text);
qvs::hart::Variant ParseValue(std::string_view text);

}  // namespace hostkit
