// Builders of refresh relations (refreshed and trigger variables) and unit relations.
#pragma once

#include "model/defs.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

qvs::hart::Object BuildRefreshRelation(const RefreshRelationDef& def, const qvs::hart::Object& obj);
qvs::hart::Object BuildUnitRelation(const UnitRelationDef& def, const qvs::hart::Object& obj);

}  // namespace qvsmrw
