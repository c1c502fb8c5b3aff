#include "hostkit/base/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>


namespace hostkit {

namespace {

std::string Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string Reason(int error) { return error == EACCES ? "permission denied" : std::strerror(error); }

// Opened without waiting (a FIFO without writer would block an ordinary open) and checked.
int OpenChecked(const std::string& path, std::size_t limit, bool* missing) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT && missing) {
      *missing = true;
      return -1;
    }
    throw InputRefused(path + ": cannot be read: " + Reason(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::string kind = Kind(st.st_mode);
    ::close(fd);
    throw InputRefused(path + ": is " + kind + ", not a file");
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    throw InputRefused(path + ": is larger than " + std::to_string(limit) + " bytes");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Keeps track of the key a value stands under, so a number JSON cannot hold can be named.
class KeyedDomParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

 public:
  explicit KeyedDomParser(nlohmann::json& out) : Base(out, true) {}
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

std::optional<std::string> ReadInputFile(const std::string& path, std::size_t limit) {
  bool missing = false;
  int fd = OpenChecked(path, limit, &missing);
  if (missing) return std::nullopt;
  std::string text;
  char buffer[1 << 14];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      throw InputRefused(path + ": cannot be read: " + Reason(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > limit) {
      ::close(fd);
      throw InputRefused(path + ": is larger than " + std::to_string(limit) + " bytes");
    }
  }
  ::close(fd);
  return text;
}

int OpenInputFile(const std::string& path, std::size_t limit) {
  if (path == "-") return ::dup(STDIN_FILENO);
  return OpenChecked(path, limit, nullptr);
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
