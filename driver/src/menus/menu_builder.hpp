// The menu builder: label and a new item list of plain items, array paths and collection paths.
#pragma once

#include "model/defs.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

qvs::hart::Object BuildMenu(const MenuDef& def, const qvs::hart::Kernel& kernel, const qvs::hart::ComponentModel& model,
                            const qvs::hart::Object& obj);

}  // namespace qvsmrw
