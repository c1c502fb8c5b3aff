// Texts of generated items: a pattern with the member number n in it.
#pragma once

#include <string>
#include <string_view>

#include "model/defs.hpp"

namespace qvsmrw {

// Replaces {n} by n, {n:>W} by n right-aligned in W characters, {n:<W} by n left-aligned in W
// characters; everything else is copied as it is.
std::string ExpandPattern(std::string_view pattern, int n);

// The name of member n of a family (prefix + n zero-padded to the family's width), or the
// plain name.
std::string MemberName(const NameRange& range, int n);

}  // namespace qvsmrw
