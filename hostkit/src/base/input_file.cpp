/*
 * Reads input files of a bounded size and parses JSON text, turning every problem into a message
 * for the user. OpenRegular opens and checks the path (regular file, within the limit) and hands
 * back a blocking descriptor. ReadBoundedFile reads from it while counting bytes, and
 * ReadInputFile and OpenInputFile turn its FileProblem into an InputRefused, except that
 * ReadInputFile reports a missing file as an empty optional. ParseJsonText feeds the text through
 * KeyedDomParser, which tracks the key path, so a number too large to hold can be reported with
 * where it stands.
 */
#include "hostkit/base/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace hostkit {

namespace {

// Words for the refusal message, as in "is a folder, not a file". A mode of 0 matches no test and
// gives "not a regular file".
std::string Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Permission errors get fixed words; every other errno gets the system's text.
std::string Reason(int error) { return error == EACCES ? "permission denied" : std::strerror(error); }

// Opened without waiting (a FIFO without writer would block an ordinary open) and checked: a
// descriptor for reading, or why not.
std::variant<int, FileProblem> OpenRegular(const std::string& path, std::size_t limit) {
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the descriptor is switched
  // back to blocking once the checks pass.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int error = errno;
    return FileProblem{error == ENOENT ? FileProblem::Kind::kMissing : FileProblem::Kind::kCannotRead, error, {}};
  }
  struct stat st {};
  // When fstat fails, st stays zeroed, so Kind gives "not a regular file" and the errno is not
  // reported.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::string kind = Kind(st.st_mode);
    ::close(fd);
    return FileProblem{FileProblem::Kind::kNotAFile, 0, kind};
  }
  // This checks the size the file has now; ReadBoundedFile checks again while reading, because the
  // file can grow in between.
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return FileProblem{FileProblem::Kind::kTooLarge, 0, {}};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// What a user is told about an input file the host cannot use.
[[noreturn]] void RefuseInput(const std::string& path, std::size_t limit, const FileProblem& problem) {
  switch (problem.kind) {
    case FileProblem::Kind::kMissing:
    // A missing file gets the same "cannot be read" words. ReadInputFile filters it out before
    // calling here, but OpenInputFile does not.
    case FileProblem::Kind::kCannotRead: throw InputRefused(path + ": cannot be read: " + Reason(problem.error));
    case FileProblem::Kind::kNotAFile: throw InputRefused(path + ": is " + problem.what + ", not a file");
    case FileProblem::Kind::kTooLarge:
      throw InputRefused(path + ": is larger than " + std::to_string(limit) + " bytes");
  }
  // Reached only for a kind value that is none of the cases above.
  throw InputRefused(path + ": cannot be read");
}

// Keeps track of the key a value stands under, so a number JSON cannot hold can be named.
class KeyedDomParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

 public:
  explicit KeyedDomParser(nlohmann::json& out) : Base(out, true) {}
  // One path_ entry per open object, holding its current key. Arrays push nothing, so a value
  // inside an array is named by the key of the array, e.g. {"a":{"b":[1e999]}} gives "a.b".
  bool start_object(std::size_t n) {
    path_.emplace_back();
    return Base::start_object(n);
  }
  bool end_object() {
    path_.pop_back();
    return Base::end_object();
  }
  bool key(std::string& k) {
    if (!path_.empty()) path_.back() = k;
    return Base::key(k);
  }
  std::string Where() const {
    std::string out;
    for (const auto& k : path_) out += (out.empty() ? "" : ".") + k;
    return out;
  }

 private:
  std::vector<std::string> path_;
};

}  // namespace

std::variant<std::string, FileProblem> ReadBoundedFile(const std::string& path, std::size_t limit) {
  auto opened = OpenRegular(path, limit);
  if (auto* problem = std::get_if<FileProblem>(&opened)) return std::move(*problem);
  const int fd = std::get<int>(opened);
  std::string text;
  char buffer[1 << 14];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return FileProblem{FileProblem::Kind::kCannotRead, error, {}};
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each append, so a file that grew past the limit is refused as soon as the text
    // passes it.
    if (text.size() > limit) {
      ::close(fd);
      return FileProblem{FileProblem::Kind::kTooLarge, 0, {}};
    }
  }
  ::close(fd);
  return text;
}

std::optional<std::string> ReadInputFile(const std::string& path, std::size_t limit) {
  auto read = ReadBoundedFile(path, limit);
  if (auto* problem = std::get_if<FileProblem>(&read)) {
    if (problem->kind == FileProblem::Kind::kMissing) return std::nullopt;
    RefuseInput(path, limit, *problem);
  }
  return std::move(std::get<std::string>(read));
}

int OpenInputFile(const std::string& path, std::size_t limit) {
  // "-" means standard input. dup gives the caller its own descriptor to close, and no
  // regular-file or size check is made.
  if (path == "-") return ::dup(STDIN_FILENO);
  auto opened = OpenRegular(path, limit);
  if (auto* problem = std::get_if<FileProblem>(&opened)) RefuseInput(path, limit, *problem);
  return std::get<int>(opened);
}

nlohmann::json ParseJsonText(std::string_view text, const std::string& origin) {
  nlohmann::json out;
  KeyedDomParser parser(out);
  try {
    nlohmann::json::sax_parse(text.begin(), text.end(), &parser);
  } catch (const nlohmann::json::out_of_range& e) {
    std::string where = parser.Where();
    throw InputRefused(origin + ": " + (where.empty() ? std::string() : "'" + Excerpt(where) + "': ") +
                       "a number too large to hold (" + Excerpt(e.what(), 120) + ")");
  } catch (const nlohmann::json::exception& e) {
    throw InputRefused(origin + ": not valid JSON: " + Excerpt(e.what(), 200));
  }
  return out;
}

}  // namespace hostkit
