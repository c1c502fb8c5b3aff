// The DDDataModel class: the device's data model, answered by name dispatch.
#pragma once

#include "qvs/hart/comps.hpp"

namespace qvsmrw {

qvs::hart::Ref<qvs::hart::IDDDataModel> NewDataModel();

}  // namespace qvsmrw
