// Item attributes as text for a person.
#pragma once

#include <string>

#include "hostkit/model_json.hpp"

namespace hostkit {

// Renders the JSON of one item (as BuildItemJson gives it) as indented text.
std::string ShowItem(Kind kind, const Json& item);

}  // namespace hostkit
