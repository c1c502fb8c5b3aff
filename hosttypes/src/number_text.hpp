// Number text shared by Variant display and the call trace.
#pragma once

#include <string>

namespace qvs::hart::detail {

// Shortest text that reads back as the same value; integral values get ".0" so they stay
// recognisable as floating point ("37.0", "121.4", "1e+20", "inf").
void AppendFloat(std::string& out, double v);
void AppendFloat(std::string& out, float v);

}  // namespace qvs::hart::detail
