// A built command's data items bound to the host's variables: the step between the driver's
// command descriptions and the codec, which knows nothing of the host.
#pragma once

#include <string_view>
#include <vector>

#include "hostkit/wire/codec.hpp"
#include "hostkit/host.hpp"

namespace hostkit::comm {

// The items of a built command's request or reply with their variables resolved (and built)
// through the host. CodecError naming the command for an item whose reference is Nothing.
std::vector<WireItem> ResolveItems(Host& host, const hart::Ref<hart::IDataItemList>& list, std::string_view command,
                                   std::string_view side);

}  // namespace hostkit::comm
