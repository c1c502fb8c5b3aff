// ddhost read, write, upload, download: working with a device (to come).
#include "ddhost.hpp"

namespace ddhost {

void AddDeviceCommands(CLI::App&, const Global&, Commands&) {}

}  // namespace ddhost
