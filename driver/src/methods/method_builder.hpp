// Method attributes and the body dispatcher (no method has a validity rule).
#pragma once

#include <string>

#include "methods/method_table.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

namespace hart = qvs::hart;

qvs::hart::Object BuildMethod(const MethodDef& def, const qvs::hart::Object& obj);

// Runs the body of the method named `name` (nothing for a name no method bears). Abort
// processing re-enters here with in_abort set.
void RunMethodBody(const qvs::hart::Kernel& kernel, const qvs::hart::ComponentModel& model, const std::string& name,
                   qvs::hart::Object& obj, bool& in_abort);

}  // namespace qvsmrw
