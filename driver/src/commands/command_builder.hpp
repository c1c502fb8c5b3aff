// The command builder: number, operation, one transaction with its data items in wire order,
// and the response codes.
#pragma once

#include "model/defs.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

qvs::hart::Object BuildCommand(const CommandDef& def, const qvs::hart::Kernel& kernel,
                               const qvs::hart::ComponentModel& model, const qvs::hart::Object& obj);

}  // namespace qvsmrw
