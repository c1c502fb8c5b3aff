// Files a user hands the host (a state file, a method's answers, a configuration), read with
// bounded work whatever they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hostkit/base/excerpt.hpp"
#include "hostkit/base/failure.hpp"

namespace hostkit {

// A file that cannot be used as input; the message names it and says why.
class InputRefused : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

// The whole file, or nothing when it does not exist. InputRefused at once for what is not a
// regular file (a folder, a FIFO, a device: nothing waits or reads forever), a file larger than
// `limit` bytes, or one that cannot be read ("permission denied").
std::optional<std::string> ReadInputFile(const std::string& path, std::size_t limit);

// Opens a file to be read as a stream of lines: "-" is standard input; anything else must be a
// regular file no larger than `limit`. InputRefused as ReadInputFile, and for a missing file.
// The descriptor is returned (the caller closes it).
int OpenInputFile(const std::string& path, std::size_t limit);

// A JSON document read from `origin`. InputRefused naming the origin: not JSON (with the place),
// or a number JSON cannot hold finitely (1e400) together with the key it stands under.
nlohmann::json ParseJsonText(std::string_view text, const std::string& origin);

}  // namespace hostkit
