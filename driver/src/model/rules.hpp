// Evaluation of the named conditions on current values.
#pragma once

#include "model/defs.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

// Reads every operand afresh (no short-circuit: the reads are host calls), combines the
// comparisons with Variant Or/And, negates when the condition says so. `n` is the member number
// of a generated family, for comparisons with kFamilyNumber.
qvs::hart::Variant Evaluate(const Condition& condition, const qvs::hart::Kernel& kernel, int n = 0);

inline bool Holds(const Condition& condition, const qvs::hart::Kernel& kernel, int n = 0) {
  return Evaluate(condition, kernel, n).IsTrue();
}

// A Variant holding an integer constant as the host types it: 16-bit when it fits, else 32-bit.
qvs::hart::Variant IntegerConstant(std::int32_t value);

}  // namespace qvsmrw
