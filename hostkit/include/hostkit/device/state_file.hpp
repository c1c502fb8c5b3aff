// Where the simulated transmitter keeps its configuration between runs, how a device is named on
// the command line ("sim", "sim:FILE"), and how several processes share one state file the way
// several masters share one real device.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/in_process_transport.hpp"

namespace hostkit::device {

// The largest state file read (the real ones are a few KiB).
inline constexpr std::size_t kMaxStateFileBytes = 1 << 20;
// How long an exchange waits for another process's exchange on the same state file.
inline constexpr std::chrono::milliseconds kStateLockWait{5000};

// Another process held the state file's lock for longer than the wait; the message names it.
class DeviceBusy : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

// The device's state as JSON: the configuration in the parameter table's order, numbers as the
// device keeps them (whole numbers for integer parameters), the process and the recording.
nlohmann::ordered_json SaveState(const SimulatedTransmitter& device);
// The reverse: every key and value is checked against the parameter table, and StateError names
// `origin` and what is wrong; nothing changes when it throws. Keys left out keep their values.
void LoadState(SimulatedTransmitter& device, const nlohmann::json& state, const std::string& origin);

// $XDG_STATE_HOME/ddhost/device.json, else ~/.local/state/ddhost/device.json.
std::string DefaultStatePath();

// The transmitter kept in `path`; a new one with its defaults when the file does not exist.
// StateError naming the file and what is wrong for a file that cannot be read or used: not a
// regular file (a folder, a FIFO, a device), larger than kMaxStateFileBytes, not JSON, or a state
// LoadState refuses.
std::shared_ptr<SimulatedTransmitter> LoadTransmitter(const std::string& path, Clock clock = SystemClock());
// Replaces the state file at once and whole: the state goes into a new temporary file of the
// same folder (created exclusively, never through a link), is flushed to disk, takes the old
// file's permission bits (0600 for a new file) and is renamed over it; the folder is flushed
// after. A crash at any moment leaves the old file or the new one. The caller holds the lock.
// HostFailure naming the file and the reason ("permission denied") when that fails.
void SaveTransmitter(const SimulatedTransmitter& device, const std::string& path);

// An opened simulated device on its state file. Every exchange is one transaction under an
// exclusive lock of FILE.lock (an fcntl lock, beside the state file): the state is loaded again
// when another process changed it, the device answers, and the state is saved when the exchange
// changed it, all before the lock is released. So no accepted write is lost, whatever other
// processes do meanwhile; an exchange that only reads rewrites nothing.
class DeviceSession {
 public:
  struct Options {
    Clock clock;                                       // the system clock when empty
    std::chrono::milliseconds lock_wait = kStateLockWait;
  };
  // `path` names the state file; a symlink is followed to its target, which is what is written.
  // StateError for a file that cannot be used or a folder that does not exist (never created).
  DeviceSession(std::string path, Options options);
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  const std::shared_ptr<Transport>& Link() const { return transport_; }
  // The device as the last exchange left it.
  const std::shared_ptr<SimulatedTransmitter>& Simulator() const { return device_; }
  const std::string& StatePath() const { return state_path_; }
  // True when the state file did not exist when the session opened (a device fresh from the
  // factory, saved at its first change).
  bool Created() const { return created_; }

  // One transaction: `work` runs on the device as the state file holds it, under the lock; the
  // state is saved when `work` changed it. DeviceBusy after the lock wait, StateError for a state
  // file another process spoiled, HostFailure when saving fails.
  template <typename Work>
  auto Transaction(Work&& work) {
    Lock lock(*this);
    Refresh();
    auto result = work(*device_);
    SaveIfChanged();
    return result;
  }
  // Saves what a caller changed on Simulator() directly (tests and set-up).
  void Save();

 private:
  class Lock {
   public:
    explicit Lock(DeviceSession& s);
    ~Lock();

   private:
    DeviceSession& s_;
  };
  void Refresh();
  void SaveIfChanged();

  std::string state_path_;
  Options options_;
  int lock_fd_ = -1;  // -1 when the folder is read-only: nobody can write there anyway
  bool created_ = false;
  bool swept_ = false;
  std::optional<std::string> loaded_;  // the state file's identity (device, inode, size, time)
  std::string saved_;                  // the state as last loaded or saved
  std::shared_ptr<SimulatedTransmitter> device_;
  std::shared_ptr<Transport> transport_;
};

// "sim" (the default state file, its folder created when missing) or "sim:FILE" (its folder must
// exist). HostFailure for anything else or an empty FILE; StateError for a bad state file.
std::unique_ptr<DeviceSession> OpenDevice(std::string_view name, Clock clock = SystemClock(),
                                          std::chrono::milliseconds lock_wait = kStateLockWait);

}  // namespace hostkit::device
