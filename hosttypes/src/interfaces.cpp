// The destructors of the interfaces: defining them here makes this library the one home of the
// interfaces' type information, shared by every driver and host that links it.
#include "qvs/hart/comps.hpp"
#include "qvs/hart/types.hpp"

namespace qvs::hart {

#define QVS_HOME(NAME) NAME::~NAME() = default;
#define QVS_OBJECT_KIND(INTERFACE, ...) QVS_HOME(INTERFACE)
#define QVS_LIST_KIND(INTERFACE, ...) QVS_HOME(INTERFACE)
#define QVS_FLAG_KIND(INTERFACE, ...) QVS_HOME(INTERFACE)
#define QVS_HOST_KIND(INTERFACE) QVS_HOME(INTERFACE)
#define QVS_INTERFACE_ONLY(INTERFACE) QVS_HOME(INTERFACE)
#include "qvs/hart/contract.def"
#undef QVS_HOME

}  // namespace qvs::hart
