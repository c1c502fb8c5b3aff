// Where the simulated transmitter keeps its configuration between runs, and how a device is
// named on the command line ("sim", "sim:FILE").
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/transport.hpp"

namespace hostkit::device {

// $XDG_STATE_HOME/ddhost/device.json, else ~/.local/state/ddhost/device.json.
std::string DefaultStatePath();

// The transmitter kept in `path`; a new one with its defaults when the file does not exist.
// StateError naming the file and what is wrong for a file that cannot be read or used.
std::shared_ptr<SimulatedTransmitter> LoadTransmitter(const std::string& path, Clock clock = SystemClock());
// Writes the state (folders created, the old file replaced only once the new one is complete).
// HostFailure naming the file when that fails.
void SaveTransmitter(const SimulatedTransmitter& device, const std::string& path);

// An opened device: its transport, and for the simulated transmitter the state to save.
class DeviceSession {
 public:
  DeviceSession(std::shared_ptr<SimulatedTransmitter> device, std::string state_path);
  const std::shared_ptr<Transport>& Link() const { return transport_; }
  const std::shared_ptr<SimulatedTransmitter>& Simulator() const { return device_; }
  const std::string& StatePath() const { return state_path_; }
  // Keeps what the device was told (a real device keeps it by itself).
  void Save() const;

 private:
  std::shared_ptr<SimulatedTransmitter> device_;
  std::string state_path_;
  std::shared_ptr<Transport> transport_;
};

// "sim" (the default state file) or "sim:FILE". HostFailure for anything else or an empty FILE;
// StateError for a bad state file.
std::unique_ptr<DeviceSession> OpenDevice(std::string_view name, Clock clock = SystemClock());

}  // namespace hostkit::device
