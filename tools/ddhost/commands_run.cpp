// ddhost run: running a device method (to come).
#include "ddhost.hpp"

namespace ddhost {

void AddRunCommand(CLI::App&, const Global&, Commands&) {}

}  // namespace ddhost
