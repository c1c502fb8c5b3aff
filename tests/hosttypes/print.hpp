// Readable Variant values in test failure messages.
#pragma once

#include <ostream>

#include "qvs/hart/variant.hpp"

namespace qvs::hart {

inline void PrintTo(const Variant& v, std::ostream* os) {
  static constexpr const char* kTypes[] = {"Empty",  "Boolean", "Int16",  "Int32", "Float32",
                                           "Float64", "String", "Object", "Array", "ByRef"};
  *os << kTypes[static_cast<int>(v.type())] << "(" << v.ToDisplayString() << ")";
}

}  // namespace qvs::hart
