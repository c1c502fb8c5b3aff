// The variable attribute builder and validity builder: one generic template read from the rows.
#pragma once

#include "model/defs.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

// Fills the IVariable in `obj` from the row (member n of a family) and returns it.
qvs::hart::Object BuildVariable(const VariableDef& def, int n, const qvs::hart::Kernel& kernel,
                                const qvs::hart::Object& obj);

// Runs the row's validity rule on `obj` (a variable without a rule is left as it is).
qvs::hart::Object BuildVariableValidity(const VariableDef& def, int n, const qvs::hart::Kernel& kernel,
                                        const qvs::hart::Object& obj);

}  // namespace qvsmrw
