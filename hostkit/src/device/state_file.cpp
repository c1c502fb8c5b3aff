#include "hostkit/device/state_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "hostkit/base/input_file.hpp"

namespace hostkit::device {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return error == EACCES ? "permission denied" : std::strerror(error); }

// A closed descriptor whatever happens.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string FolderOf(const std::string& path) {
  auto parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// Temporary files are named STATE.tmp followed by letters and digits (mkstemp's six, or the
// process number of older versions).
constexpr std::string_view kTemporary = ".tmp";
bool IsTemporaryOf(std::string_view file, std::string_view base) {
  if (file.size() <= base.size() + kTemporary.size() || !file.starts_with(base)) return false;
  file.remove_prefix(base.size());
  if (!file.starts_with(kTemporary)) return false;
  file.remove_prefix(kTemporary.size());
  if (file.size() > 12) return false;
  for (char c : file)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw HostFailure("cannot write the device state " + path + ": " + Reason(errno));
    done += static_cast<std::size_t>(n);
  }
}

void SyncFolder(const std::string& folder) {
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
}

void WriteStateText(const std::string& path, const std::string& text) {
  std::string folder = FolderOf(path);
  std::string pattern = path + std::string(kTemporary) + "XXXXXX";
  // mkstemp opens with O_CREAT|O_EXCL, so a planted file or link at the name is never used.
  Fd temporary{::mkostemp(pattern.data(), O_CLOEXEC)};
  if (temporary.fd < 0) throw HostFailure("cannot write the device state " + path + ": " + Reason(errno));
  try {
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    if (::fchmod(temporary.fd, mode) != 0)
      throw HostFailure("cannot set the permissions of the device state " + path + ": " + Reason(errno));
    WriteAll(temporary.fd, text, path);
    if (::fsync(temporary.fd) != 0) throw HostFailure("cannot write the device state " + path + ": " + Reason(errno));
    if (::rename(pattern.c_str(), path.c_str()) != 0)
      throw HostFailure("cannot replace the device state " + path + ": " + Reason(errno));
  } catch (...) {
    ::unlink(pattern.c_str());
    throw;
  }
  SyncFolder(folder);
}

std::string StateText(const SimulatedTransmitter& device) { return device.SaveState().dump(2) + "\n"; }

std::shared_ptr<SimulatedTransmitter> FromText(const std::string& text, const std::string& path, Clock clock) {
  auto device = std::make_shared<SimulatedTransmitter>(std::move(clock));
  nlohmann::json state;
  try {
    state = ParseJsonText(text, path);
  } catch (const InputRefused& e) {
    throw StateError(e.what());
  }
  device->LoadState(state, path);
  return device;
}

std::optional<std::string> ReadState(const std::string& path) {
  try {
    return ReadInputFile(path, kMaxStateFileBytes);
  } catch (const InputRefused& e) {
    throw StateError(e.what());
  }
}

// Hands frames to the session's device, one transaction each.
class StateFileTransport final : public Transport {
 public:
  explicit StateFileTransport(DeviceSession* session) : session_(session), path_(session->StatePath()) {}
  std::optional<Bytes> Exchange(ByteView request) override {
    if (!session_) return std::nullopt;
    return session_->Transaction([&](SimulatedTransmitter& device) { return device.HandleFrame(request); });
  }
  std::string Describe() const override { return "simulated transmitter (state in " + path_ + ")"; }
  void Detach() { session_ = nullptr; }

 private:
  DeviceSession* session_;
  std::string path_;
};

}  // namespace

std::string DefaultStatePath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  fs::path base;
  if (state && *state) {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) throw HostFailure("cannot find a place for the device state: neither XDG_STATE_HOME nor HOME is set");
    base = fs::path(home) / ".local" / "state";
  }
  return (base / "ddhost" / "device.json").string();
}

std::shared_ptr<SimulatedTransmitter> LoadTransmitter(const std::string& path, Clock clock) {
  auto text = ReadState(path);
  if (!text) return std::make_shared<SimulatedTransmitter>(std::move(clock));
  return FromText(*text, path, std::move(clock));
}

void SaveTransmitter(const SimulatedTransmitter& device, const std::string& path) {
  WriteStateText(path, StateText(device));
}

DeviceSession::DeviceSession(std::string path, Options options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = SystemClock();
  // A link is written through: its target is the state file.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
      throw StateError(path + ": is a link to nothing usable (" + Reason(errno) + ")");
    path = resolved;
  }
  state_path_ = std::move(path);
  std::string folder = FolderOf(state_path_);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
    throw StateError(state_path_ + ": the folder " + folder + " does not exist");
  // The lock lives beside the state file, which is replaced on every save. Where nobody may
  // create it (a read-only folder) nobody can save either, and reads need no lock.
  lock_fd_ = ::open((state_path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (lock_fd_ < 0 && errno != EACCES && errno != EROFS && errno != EPERM)
    throw StateError(state_path_ + ".lock: cannot be opened: " + Reason(errno));
  device_ = std::make_shared<SimulatedTransmitter>(options_.clock);
  {
    Lock lock(*this);
    Refresh();
  }
  created_ = !loaded_;
  transport_ = std::make_shared<StateFileTransport>(this);
}

DeviceSession::~DeviceSession() {
  if (transport_) static_cast<StateFileTransport&>(*transport_).Detach();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

DeviceSession::Lock::Lock(DeviceSession& s) : s_(s) {
  if (s_.lock_fd_ < 0) return;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  auto deadline = std::chrono::steady_clock::now() + s_.options_.lock_wait;
  while (::fcntl(s_.lock_fd_, F_SETLK, &whole) != 0) {
    if (errno != EACCES && errno != EAGAIN && errno != EINTR)
      throw HostFailure(s_.state_path_ + ".lock: cannot be locked: " + Reason(errno));
    if (std::chrono::steady_clock::now() >= deadline) {
      struct flock holder = whole;
      std::string who = "another process";
      if (::fcntl(s_.lock_fd_, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK)
        who = "process " + std::to_string(holder.l_pid);
      auto ms = s_.options_.lock_wait.count();
      throw DeviceBusy(s_.state_path_ + ": the simulated device is busy: " + who + " has held it for more than " +
                       (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!s_.swept_) {
    // Whoever holds the lock is the only one saving: a temporary file seen now was left by a
    // process killed while saving.
    s_.swept_ = true;
    fs::path state(s_.state_path_);
    std::string base = state.filename().string();
    if (DIR* dir = ::opendir(FolderOf(s_.state_path_).c_str())) {
      while (dirent* entry = ::readdir(dir))
        if (IsTemporaryOf(entry->d_name, base)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
      ::closedir(dir);
    }
  }
}

DeviceSession::Lock::~Lock() {
  if (s_.lock_fd_ < 0) return;
  struct flock whole {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  ::fcntl(s_.lock_fd_, F_SETLK, &whole);
}

void DeviceSession::Refresh() {
  auto text = ReadState(state_path_);
  if (text == loaded_ && loaded_) return;
  if (!text) {
    if (loaded_) *device_ = SimulatedTransmitter(options_.clock);  // removed meanwhile: fresh again
  } else {
    *device_ = std::move(*FromText(*text, state_path_, options_.clock));
  }
  loaded_ = std::move(text);
  saved_ = StateText(*device_);
}

void DeviceSession::SaveIfChanged() {
  std::string now = StateText(*device_);
  if (now == saved_) return;
  try {
    WriteStateText(state_path_, now);
  } catch (...) {
    loaded_ = std::string(1, '\0');  // not what the file holds: the next transaction loads it again
    throw;
  }
  saved_ = now;
  loaded_ = std::move(now);
}

void DeviceSession::Save() {
  if (StateText(*device_) == saved_) return;  // the usual case: every exchange saved already
  Lock lock(*this);
  SaveIfChanged();
}

std::unique_ptr<DeviceSession> OpenDevice(std::string_view name, Clock clock, std::chrono::milliseconds lock_wait) {
  std::string path;
  if (name == "sim") {
    path = DefaultStatePath();
    std::error_code ec;
    fs::create_directories(FolderOf(path), ec);  // the default place is the host's own
    if (ec) throw HostFailure("cannot create the folder of " + path + ": " + ec.message());
  } else if (name.starts_with("sim:")) {
    path = std::string(name.substr(4));
    if (path.empty()) throw HostFailure("device 'sim:' names no state file (expected sim:FILE)");
  } else {
    throw HostFailure("unknown device '" + Excerpt(name) + "' (expected sim or sim:FILE)");
  }
  return std::make_unique<DeviceSession>(std::move(path), DeviceSession::Options{std::move(clock), lock_wait});
}

}  // namespace hostkit::device
