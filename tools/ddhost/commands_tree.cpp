// ddhost tree: menu trees a person can read (to come).
#include "ddhost.hpp"

namespace ddhost {

void AddTreeCommand(CLI::App&, const Global&, Commands&) {}

}  // namespace ddhost
