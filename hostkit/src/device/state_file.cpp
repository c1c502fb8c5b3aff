/*
 * Keeps the simulated transmitter's state in a JSON file shared between processes. SaveState and
 * LoadState convert between the device and JSON, and LoadState validates everything into a copy
 * before applying it. WriteStateText replaces the file through a temporary file, fsync, rename and
 * a folder fsync, so readers see either the old or the new text. DeviceSession guards the file
 * with an fcntl lock on STATE.lock: Refresh reloads the device only when the file text has
 * changed, and SaveIfChanged writes only when the device's text differs from what was last saved.
 * StateFileTransport passes each frame to the session's Transaction, and OpenDevice maps the names
 * sim and sim:FILE to a state path.
 */
#include "hostkit/device/state_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>
#include <utility>

#include "hostkit/base/excerpt.hpp"
#include "hostkit/base/input_file.hpp"
#include "parameters.hpp"

namespace hostkit::device {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

// A state naming any other format is refused by LoadState.
constexpr int kStateFormat = 1;
constexpr std::string_view kDeviceText = "Raduvex I / KZT 13x simulated transmitter";
// The latest time a state may name (year 2286): later ones are no time the device can count from.
constexpr double kLatestTime = 1e10;

// How the state names the simulation sources.
constexpr std::pair<SimulationSource, std::string_view> kSimulationSources[] = {
    {SimulationSource::Level, "level"}, {SimulationSource::Volume, "volume"}, {SimulationSource::Current, "current"}};

// Returns an empty view for a source missing from kSimulationSources.
std::string_view SourceName(SimulationSource source) {
  for (const auto& [s, name] : kSimulationSources)
    if (s == source) return name;
  return {};
}

// Numbers in messages: 37, 0.5, -19999.
std::string Num(double v) {
  // Whole numbers below 1e15 are printed without a fraction, for example 37 rather than 37.0.
  // Anything else uses JSON's shortest form, for example 0.5.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return Json(v).dump();
}

// The whole-number range an integer parameter's size allows.
std::pair<double, double> SizeRange(const Parameter& p) {
  // The span is 2 to the power of the size in bits. For example, 2 signed bytes give -32768 to
  // 32767, and 1 unsigned byte gives 0 to 255.
  double span = std::ldexp(1.0, 8 * p.size);
  if (p.kind == Kind::Signed) return {-span / 2, span / 2 - 1};
  return {0, span - 1};
}

std::string Reason(int error) { return error == EACCES ? "permission denied" : std::strerror(error); }

// A closed descriptor whatever happens.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A bare file name such as device.json yields ".", so stat and opendir get a usable folder.
std::string FolderOf(const std::string& path) {
  auto parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// Temporary files are named STATE.tmp followed by letters and digits (mkstemp's six, or the
// process number of older versions).
constexpr std::string_view kTemporary = ".tmp";
bool IsTemporaryOf(std::string_view file, std::string_view base) {
  // For example, with base device.json, the name device.json.tmpAb12Cd matches. The size test
  // demands at least one character after .tmp, and at most 12 alphanumerics are allowed.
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
    // A write interrupted by a signal is retried, and a short write continues from where it
    // stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw HostFailure("cannot write the device state " + path + ": " + Reason(errno));
    done += static_cast<std::size_t>(n);
  }
}

void SyncFolder(const std::string& folder) {
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // A folder that cannot be opened is skipped silently, because the rename has already happened.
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
    // The new file keeps the permission bits of the file it replaces, or 0600 when none exists
    // yet.
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    if (::fchmod(temporary.fd, mode) != 0)
      throw HostFailure("cannot set the permissions of the device state " + path + ": " + Reason(errno));
    WriteAll(temporary.fd, text, path);
    if (::fsync(temporary.fd) != 0) throw HostFailure("cannot write the device state " + path + ": " + Reason(errno));
    // The rename comes after the fsync, so the new name never points at text that is not yet on
    // disk.
    if (::rename(pattern.c_str(), path.c_str()) != 0)
      throw HostFailure("cannot replace the device state " + path + ": " + Reason(errno));
  } catch (...) {
    ::unlink(pattern.c_str());
    throw;
  }
  SyncFolder(folder);
}

// The canonical text: the session compares these strings to tell whether anything changed.
std::string StateText(const SimulatedTransmitter& device) { return SaveState(device).dump(2) + "\n"; }

std::shared_ptr<SimulatedTransmitter> FromText(const std::string& text, const std::string& path, Clock clock) {
  auto device = std::make_shared<SimulatedTransmitter>(std::move(clock));
  nlohmann::json state;
  try {
    // Parse failures are rethrown as StateError, the same error type LoadState uses.
    state = ParseJsonText(text, path);
  } catch (const InputRefused& e) {
    throw StateError(e.what());
  }
  LoadState(*device, state, path);
  return device;
}

std::optional<std::string> ReadState(const std::string& path) {
  try {
    // Callers take an empty result as meaning there is no state file, and a fresh device is used.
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
    // After Detach, exchanges get no answer instead of using a session that is gone.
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

// ---- the state as JSON ----

Json SaveState(const SimulatedTransmitter& device) {
  const TransmitterState& s = device.State();
  Json parameters = Json::object();
  // The table's names are unique: each is appended in the table's order, without the search by
  // name that makes operator[] on an ordered object linear in its size.
  auto& ordered = parameters.get_ref<Json::object_t&>();
  ordered.reserve(Parameters().size());
  for (const auto& p : Parameters()) {
    if (p.Measured()) continue;
    std::string name(p.name);
    if (p.IsText()) {
      ordered.emplace_back(name, s.texts[Row(p.id)]);
    } else if (p.kind == Kind::Float) {
      ordered.emplace_back(name, s.numbers[Row(p.id)]);
    } else {
      // Integer kinds are written as whole numbers, truncated toward zero.
      ordered.emplace_back(name, static_cast<std::int64_t>(s.numbers[Row(p.id)]));
    }
  }
  Json state;
  state["device"] = kDeviceText;
  state["format"] = kStateFormat;
  state["configuration_changed"] = s.configuration_changed;
  state["simulation_source"] = SourceName(s.simulation_source);
  state["process"] = {{"mean_level_m", s.mean_level}, {"swing_m", s.swing}, {"period_s", s.period}};
  state["recording_started"] = s.recording_started ? Json(*s.recording_started) : Json(nullptr);
  state["parameters"] = std::move(parameters);
  return state;
}

void LoadState(SimulatedTransmitter& device, const nlohmann::json& state, const std::string& origin) {
  // Returns the error rather than throwing it, so each call site reads as `throw fail(...)`.
  auto fail = [&](const std::string& what) { return StateError(origin + ": " + what); };
  if (!state.is_object()) throw fail("the state must be a JSON object");
  // Any key outside this list is refused. Keys that are missing leave the device's current values
  // in place.
  for (const auto& [key, value] : state.items()) {
    static constexpr std::string_view kKeys[] = {"device", "format", "configuration_changed", "simulation_source",
                                                 "process", "recording_started", "parameters"};
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
      throw fail("unknown key '" + Excerpt(key) + "'");
  }
  // Format and device are optional, but when present they must match exactly.
  if (state.contains("format") && state["format"] != kStateFormat)
    throw fail("state format " + Excerpt(state["format"].dump()) + " is not " + std::to_string(kStateFormat));
  if (state.contains("device") && state["device"] != kDeviceText)
    throw fail("'device' is " + Excerpt(state["device"].dump()) + ", not \"" + std::string(kDeviceText) + "\"");
  // Every change goes into this copy. Any throw below leaves the device exactly as it was.
  TransmitterState next = device.State();

  if (state.contains("configuration_changed")) {
    if (!state["configuration_changed"].is_boolean()) throw fail("'configuration_changed' must be true or false");
    next.configuration_changed = state["configuration_changed"].get<bool>();
  }
  if (state.contains("simulation_source")) {
    const auto& s = state["simulation_source"];
    auto known = std::find_if(std::begin(kSimulationSources), std::end(kSimulationSources),
                              [&](const auto& source) { return s.is_string() && s == source.second; });
    if (known == std::end(kSimulationSources))
      throw fail("'simulation_source' must be \"level\", \"volume\" or \"current\"");
    next.simulation_source = known->first;
  }
  if (state.contains("recording_started")) {
    const auto& r = state["recording_started"];
    if (r.is_null()) {
      next.recording_started.reset();
    } else if (r.is_number()) {
      next.recording_started = r.get<double>();
      // The negated form also refuses any value that does not compare, keeping the time between 0
      // and kLatestTime.
      if (!(*next.recording_started >= 0 && *next.recording_started <= kLatestTime))
        throw fail("'recording_started' = " + r.dump() + " is no time the device can count from (0 to " +
                   Num(kLatestTime) + " s)");
    } else {
      throw fail("'recording_started' must be a time in seconds or null");
    }
  }
  if (state.contains("process")) {
    const auto& pr = state["process"];
    if (!pr.is_object()) throw fail("'process' must be an object");
    for (const auto& [key, value] : pr.items()) {
      if (key != "mean_level_m" && key != "swing_m" && key != "period_s")
        throw fail("unknown key 'process." + Excerpt(key) + "'");
    }
    auto number = [&](const char* key, double& out, double low, double high) {
      if (!pr.contains(key)) return;
      if (!pr[key].is_number()) throw fail(std::string("process '") + key + "' must be a number");
      double v = pr[key].get<double>();
      if (!(v >= low && v <= high))
        throw fail(std::string("process '") + key + "' = " + pr[key].dump() + " is outside " + Num(low) + " to " +
                   Num(high));
      out = v;
    };
    // The limits, inclusive on both ends: mean level 0 to 37 m, swing 0 to 10 m, and period 1 to
    // 1e6 s.
    number("mean_level_m", next.mean_level, 0, 37);
    number("swing_m", next.swing, 0, 10);
    number("period_s", next.period, 1, 1e6);
  }
  if (state.contains("parameters")) {
    const auto& params = state["parameters"];
    if (!params.is_object()) throw fail("'parameters' must be an object");
    for (const auto& [name, value] : params.items()) {
      const Parameter* p = FindParameter(name);
      if (!p) throw fail("unknown parameter '" + Excerpt(name) + "'");
      if (p->Measured()) throw fail("parameter '" + name + "' is measured by the device and cannot be set");
      std::string where = "parameter '" + name + "'";
      if (p->IsText()) {
        if (!value.is_string()) throw fail(where + " must be a text");
        try {
          next.texts[Row(p->id)] = p->kind == Kind::Date
                                       ? (comm::ParseDate(value.get<std::string>()), value.get<std::string>())
                                       : comm::NormalizeAscii(value.get<std::string>(), p->size);
        } catch (const comm::CodecError& e) {
          throw fail(where + ": " + e.what());
        }
        continue;
      }
      if (!value.is_number()) throw fail(where + " must be a number");
      double v = value.get<double>();
      // A float value must fit a 4-byte float: for example 1e39 is refused, while 1e38 passes.
      if (p->kind == Kind::Float && !(std::fabs(v) <= std::numeric_limits<float>::max()))
        throw fail(where + " = " + value.dump() + " does not fit the device's 4-byte float");
      if (p->kind != Kind::Float) {
        auto [low, high] = SizeRange(*p);
        // Integer kinds must be whole and must fit their byte size. For example, 256 is refused
        // for a 1-byte unsigned parameter.
        if (v != std::floor(v) || v < low || v > high)
          throw fail(where + " = " + value.dump() + " is not a whole number that fits " + std::to_string(p->size) +
                     (p->size == 1 ? " byte" : " bytes"));
      }
      if (!p->choices.empty() && std::find(p->choices.begin(), p->choices.end(), static_cast<int>(v)) == p->choices.end())
        throw fail(where + " = " + value.dump() + " is not one of the values the device knows");
      // Only the meter limits apply here, since a stored distance is always in meters.
      if ((!std::isnan(p->max) && v > p->max) || (!std::isnan(p->min) && v < p->min)) {
        std::string range = (std::isnan(p->min) ? std::string("-") : Num(p->min)) + " to " +
                            (std::isnan(p->max) ? std::string("-") : Num(p->max));
        throw fail(where + " = " + value.dump() + " is outside " + range +
                   (p->unit == Unit::Distance ? " (meters)" : ""));
      }
      next.numbers[Row(p->id)] = v;
    }
  }
  // The whole validated state is applied in one step.
  device.SetState(std::move(next));
}

Json SimulatedTransmitter::SaveState() const { return device::SaveState(*this); }

void SimulatedTransmitter::LoadState(const nlohmann::json& state, const std::string& origin) {
  device::LoadState(*this, state, origin);
}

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
  // The path is XDG_STATE_HOME/ddhost/device.json, or HOME/.local/state/ddhost/device.json when
  // XDG_STATE_HOME is unset or empty.
  return (base / "ddhost" / "device.json").string();
}

std::shared_ptr<SimulatedTransmitter> LoadTransmitter(const std::string& path, Clock clock) {
  auto text = ReadState(path);
  // With no state file, the device starts from the table's initial values, and nothing is written.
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
  // Only a link at the path itself is resolved, through realpath, so saves replace the target
  // rather than the link.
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
  // These errors leave lock_fd_ negative. Lock then does nothing, which the note above allows for.
  if (lock_fd_ < 0 && errno != EACCES && errno != EROFS && errno != EPERM)
    throw StateError(state_path_ + ".lock: cannot be opened: " + Reason(errno));
  device_ = std::make_shared<SimulatedTransmitter>(options_.clock);
  {
    Lock lock(*this);
    // The first load happens under the lock, so it does not read a file while another process is
    // writing it.
    Refresh();
  }
  // The session counts as created only when no file was read at construction.
  created_ = !loaded_;
  transport_ = std::make_shared<StateFileTransport>(this);
}

DeviceSession::~DeviceSession() {
  // The transport may outlive the session, so it is detached here.
  if (transport_) static_cast<StateFileTransport&>(*transport_).Detach();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

DeviceSession::Lock::Lock(DeviceSession& s) : s_(s) {
  if (s_.lock_fd_ < 0) return;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  auto deadline = std::chrono::steady_clock::now() + s_.options_.lock_wait;
  // F_SETLK does not block, so the lock is polled every 5 ms until options_.lock_wait has passed.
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
  // An unchanged file is skipped only when something was loaded before. Two empty results fall
  // through and simply recompute saved_.
  if (text == loaded_ && loaded_) return;
  if (!text) {
    // When the file never existed, the device is left as it is.
    if (loaded_) *device_ = SimulatedTransmitter(options_.clock);  // removed meanwhile: fresh again
  } else {
    *device_ = std::move(*FromText(*text, state_path_, options_.clock));
  }
  loaded_ = std::move(text);
  // saved_ is always the canonical text of the device as loaded, so SaveIfChanged writes only real
  // changes.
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
  // After a successful write, the file holds exactly this text, so the next Refresh sees it as
  // unchanged.
  saved_ = now;
  loaded_ = std::move(now);
}

void DeviceSession::Save() {
  // The first comparison runs without the lock. SaveIfChanged compares again under the lock before
  // writing.
  if (StateText(*device_) == saved_) return;  // the usual case: every exchange saved already
  Lock lock(*this);
  SaveIfChanged();
}

std::unique_ptr<DeviceSession> OpenDevice(std::string_view name, Clock clock, std::chrono::milliseconds lock_wait) {
  std::string path;
  if (name == "sim") {
    path = DefaultStatePath();
    std::error_code ec;
    // Only the default folder is created. A folder named by sim:FILE must already exist, or the
    // DeviceSession constructor throws.
    fs::create_directories(FolderOf(path), ec);  // the default place is the host's own
    if (ec) throw HostFailure("cannot create the folder of " + path + ": " + ec.message());
  } else if (name.starts_with("sim:")) {
    // Everything after "sim:" is taken as the path.
    path = std::string(name.substr(4));
    if (path.empty()) throw HostFailure("device 'sim:' names no state file (expected sim:FILE)");
  } else {
    throw HostFailure("unknown device '" + Excerpt(name) + "' (expected sim or sim:FILE)");
  }
  return std::make_unique<DeviceSession>(std::move(path), DeviceSession::Options{std::move(clock), lock_wait});
}

}  // namespace hostkit::device
