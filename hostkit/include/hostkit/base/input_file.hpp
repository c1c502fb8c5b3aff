// Files a user hands the host (a state file, a method's answers, a configuration), read with
// bounded work whatever they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "hostkit/base/excerpt.hpp"
#include "hostkit/base/failure.hpp"

namespace hostkit {

// A file that cannot be used as input; the message names it and says why.
class InputRefused : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

// Why a file was not read whole (ReadBoundedFile); each reader words it for its own users.
struct FileProblem {
  enum class Kind { kMissing, kCannotRead, kNotAFile, kTooLarge };
  Kind kind;
  int error = 0;     // kMissing, kCannotRead: the errno
  std::string what;  // kNotAFile: what it is instead ("a folder", "a FIFO", ...)
};

// The whole of a regular file no larger than `limit` bytes, or why not. Nothing waits (a FIFO
// is refused without waiting for a writer) and no more than `limit` bytes are ever read, also
// from a file that grows while it is read.
std::variant<std::string, FileProblem> ReadBoundedFile(const std::string& path, std::size_t limit);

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
