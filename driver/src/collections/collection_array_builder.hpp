// Builders of collections (members) and reference arrays (elements): fixed content, nothing
// resolved.
#pragma once

#include "model/defs.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

// Member n of a collection family (0 for a plain collection).
qvs::hart::Object BuildCollection(const CollectionDef& def, int n, const qvs::hart::Object& obj);
qvs::hart::Object BuildArray(const ArrayDef& def, const qvs::hart::Object& obj);

}  // namespace qvsmrw
