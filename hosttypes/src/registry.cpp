/*
 * Keeps a JSON file that maps class identities to class entries and type library identities to
 * type library entries, and reads and rewrites it for the public calls. Every change goes through
 * Update: it creates the folder, takes an exclusive flock on a sidecar ".lock" file, loads the
 * document, applies the change and stores it through a temporary file that is renamed over the
 * original. Readers call Load without the lock and rely on the rename to see either the old or the
 * new file whole. Identities match ASCII case-insensitively, and EraseId runs before each insert
 * so that only one spelling of an identity stays stored.
 */
#include "qvs/hart/registry.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qvs::hart::registry {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Section keys; Load makes sure both exist and are objects, so later code indexes them without
// checking.
constexpr const char* kClasses = "classes";
constexpr const char* kTypeLibraries = "type_libraries";

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw std::runtime_error("component registry " + path + ": " + why);
}

// Reads errno when called, so callers that close or unlink first save errno and restore it,
// keeping the message on the original failure.
[[noreturn]] void FailErrno(const std::string& path, const std::string& what) {
  Fail(path, what + ": " + std::strerror(errno));
}

// Folds only A-Z, and the four-iterator std::equal also requires equal lengths: "AbC" matches
// "aBc", but non-ASCII bytes must match exactly.
bool SameId(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Identities differ in letter case only by accident; one entry per identity.
void EraseId(json& entries, std::string_view id) {
  // erase returns the following iterator, so the loop steps forward only when nothing was erased;
  // all case variants are removed, for example both "K1" and "k1".
  for (auto it = entries.begin(); it != entries.end();) {
    it = SameId(it.key(), id) ? entries.erase(it) : std::next(it);
  }
}

// Serialises writers; readers need no lock because the file is only ever replaced whole.
class WriteLock {
 public:
  // The lock file is created if absent and is never removed. O_CLOEXEC keeps exec'd children from
  // inheriting the descriptor and with it the lock.
  explicit WriteLock(const std::string& path) : lock_path_(path + ".lock") {
    fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) FailErrno(path, "cannot open lock file " + lock_path_);
    // Blocks until other writers release the lock and retries when a signal interrupts. On other
    // errors the descriptor is closed here, because a constructor that throws never runs the
    // destructor.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        const int e = errno;
        ::close(fd_);
        errno = e;
        FailErrno(path, "cannot lock " + lock_path_);
      }
    }
  }
  // Closing the descriptor releases the flock.
  ~WriteLock() { ::close(fd_); }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  std::string lock_path_;
  int fd_ = -1;
};

json Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file reads as an empty registry with both sections, so the first Register needs no
    // existing file.
    if (errno == ENOENT) return json{{kClasses, json::object()}, {kTypeLibraries, json::object()}};
    FailErrno(path, "cannot read");
  }
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      errno = e;
      FailErrno(path, "cannot read");
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  json doc;
  try {
    // An empty file counts as {}; the loop below then adds both sections.
    doc = text.empty() ? json::object() : json::parse(text);
  } catch (const json::exception& e) {
    Fail(path, std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) Fail(path, "not a JSON object");
  for (const char* section : {kClasses, kTypeLibraries}) {
    if (!doc.contains(section)) doc[section] = json::object();
    if (!doc[section].is_object()) Fail(path, std::string("\"") + section + "\" is not an object");
  }
  return doc;
}

// mkstemp makes the temporary file next to the target, so the rename stays on one filesystem and
// replaces the file in one step.
void Store(const std::string& path, const json& doc) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) FailErrno(path, "cannot create a temporary file");
  auto fail = [&](const std::string& what) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = e;
    FailErrno(path, what);
  };
  struct stat old {};
  // mkstemp creates the file with mode 0600, so the existing file's permission bits (including
  // setuid, setgid and sticky) are copied onto it, or 0644 is used for a new file.
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  const std::string text = doc.dump(2) + "\n";
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure instead of repeating forever.
    if (n <= 0) fail("cannot write " + temp);
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0) fail("cannot set the mode of " + temp);
  // Flushing before the rename means the name never points at data that is not yet on disk.
  if (::fsync(fd) != 0) fail("cannot flush " + temp);
  // Handled apart from fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    errno = e;
    FailErrno(path, "cannot close " + temp);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    errno = e;
    FailErrno(path, "cannot replace the file");
  }
}

// The identity is not stored inside the value; it is the key under "classes".
json ToJson(const ClassEntry& c) {
  return json{{"class_name", c.class_name},
              {"server_path", c.server_path},
              {"threading_model", c.threading_model},
              {"type_library_id", c.type_library_id},
              {"type_library_version", c.type_library_version},
              {"interfaces", c.interfaces},
              {"title", c.title}};
}

json ToJson(const TypeLibraryEntry& t) {
  return json{{"version", t.version}, {"locale", t.locale}, {"platform", t.platform},
              {"name", t.name},       {"path", t.path}};
}

// Missing fields read as empty. A field of the wrong type throws json::exception, which is
// rethrown with the identity. Fail throws std::runtime_error, which this catch lets pass.
ClassEntry ClassFromJson(const std::string& path, const std::string& id, const json& j) {
  try {
    if (!j.is_object()) Fail(path, "class " + id + " is not an object");
    ClassEntry c;
    c.class_id = id;
    c.class_name = j.value("class_name", "");
    c.server_path = j.value("server_path", "");
    c.threading_model = j.value("threading_model", "");
    c.type_library_id = j.value("type_library_id", "");
    c.type_library_version = j.value("type_library_version", "");
    c.interfaces = j.value("interfaces", std::vector<std::string>{});
    c.title = j.value("title", "");
    return c;
  } catch (const json::exception& e) {
    Fail(path, "class " + id + ": " + e.what());
  }
}

// Makes the folder, then runs `change` on the document under the write lock and stores it.
template <class Change>
void Update(Change change) {
  // Path is read once, so the lock, load and store all use the same file even if the environment
  // changes meanwhile.
  const std::string path = Path();
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  // A bare file name has no parent folder and resolves against the working directory.
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (ec) Fail(path, "cannot create folder " + folder.string() + ": " + ec.message());
  // The lock is taken before Load so two writers cannot each read the old document and overwrite
  // each other's changes.
  WriteLock lock(path);
  json doc = Load(path);
  change(doc);
  Store(path, doc);
}

}  // namespace

// The first non-empty value wins. With QVS_HART_REGISTRY unset and XDG_CONFIG_HOME=/x the path is
// /x/qvshart/registry.json; with only HOME=/h it is /h/.config/qvshart/registry.json.
std::string Path() {
  if (const char* p = std::getenv("QVS_HART_REGISTRY"); p && *p) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/qvshart/registry.json";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/qvshart/registry.json";
  throw std::runtime_error("component registry: none of QVS_HART_REGISTRY, XDG_CONFIG_HOME and HOME is set");
}

void Register(const std::vector<ClassEntry>& classes, const TypeLibraryEntry& type_library) {
  // Every identity is checked before Update, so an empty one stops the call before the file is
  // touched.
  for (const auto& c : classes) {
    if (c.class_id.empty()) throw std::runtime_error("component registry " + Path() + ": class without identity");
  }
  Update([&](json& doc) {
    for (const auto& c : classes) {
      // Erasing first lets "K1" replace a stored "k1" instead of adding a second key; the new key
      // keeps the spelling given.
      EraseId(doc[kClasses], c.class_id);
      doc[kClasses][c.class_id] = ToJson(c);
    }
    // A type library with an empty identity is skipped, so classes can be registered alone.
    if (!type_library.id.empty()) {
      EraseId(doc[kTypeLibraries], type_library.id);
      doc[kTypeLibraries][type_library.id] = ToJson(type_library);
    }
  });
}

void Unregister(const std::vector<std::string>& class_ids, const std::string& type_library_id) {
  std::error_code ec;
  // The error-code form of exists returns false on error, so an unreadable location is also
  // treated as empty; no folder or lock file is created.
  if (!fs::exists(Path(), ec)) return;  // nothing registered, nothing to remove
  Update([&](json& doc) {
    for (const auto& id : class_ids) EraseId(doc[kClasses], id);
    if (!type_library_id.empty()) EraseId(doc[kTypeLibraries], type_library_id);
  });
}

// The first pass matches identities case-insensitively; the second matches class_name exactly and
// case-sensitively, so an identity match wins. The second pass parses each entry it visits, so a
// malformed entry before the match throws.
std::optional<ClassEntry> FindClass(std::string_view id_or_name) {
  const std::string path = Path();
  const json doc = Load(path);
  const json& classes = doc[kClasses];
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (SameId(it.key(), id_or_name)) return ClassFromJson(path, it.key(), it.value());
  }
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    ClassEntry c = ClassFromJson(path, it.key(), it.value());
    if (c.class_name == id_or_name) return c;
  }
  return std::nullopt;
}

// nlohmann::json keeps objects in a std::map, so entries come out ordered by identity string.
std::vector<ClassEntry> Classes() {
  const std::string path = Path();
  const json doc = Load(path);
  std::vector<ClassEntry> all;
  for (auto it = doc[kClasses].begin(); it != doc[kClasses].end(); ++it) {
    all.push_back(ClassFromJson(path, it.key(), it.value()));
  }
  return all;
}

}  // namespace qvs::hart::registry
