#include "hostkit/device/state_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hostkit::device {

namespace fs = std::filesystem;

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
  auto device = std::make_shared<SimulatedTransmitter>(std::move(clock));
  std::error_code ec;
  if (!fs::exists(path, ec)) return device;
  if (fs::is_directory(path, ec)) throw StateError(path + ": is a folder, not a state file");
  std::ifstream in(path);
  if (!in) throw StateError(path + ": cannot be read: " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json state;
  try {
    state = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw StateError(path + ": not valid JSON: " + e.what());
  }
  device->LoadState(state, path);
  return device;
}

void SaveTransmitter(const SimulatedTransmitter& device, const std::string& path) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw HostFailure("cannot create the folder of " + path + ": " + ec.message());
  }
  fs::path temporary = target;
  temporary += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary);
    out << device.SaveState().dump(2) << "\n";
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      throw HostFailure("cannot write the device state " + path + ": " + std::strerror(errno));
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw HostFailure("cannot replace the device state " + path + ": " + ec.message());
  }
}

DeviceSession::DeviceSession(std::shared_ptr<SimulatedTransmitter> device, std::string state_path)
    : device_(std::move(device)),
      state_path_(std::move(state_path)),
      transport_(std::make_shared<InProcessTransport>(device_, "simulated transmitter (state in " + state_path_ + ")")) {}

void DeviceSession::Save() const { SaveTransmitter(*device_, state_path_); }

std::unique_ptr<DeviceSession> OpenDevice(std::string_view name, Clock clock) {
  std::string path;
  if (name == "sim") {
    path = DefaultStatePath();
  } else if (name.starts_with("sim:")) {
    path = std::string(name.substr(4));
    if (path.empty()) throw HostFailure("device 'sim:' names no state file (expected sim:FILE)");
  } else {
    throw HostFailure("unknown device '" + std::string(name) + "' (expected sim or sim:FILE)");
  }
  auto device = LoadTransmitter(path, std::move(clock));
  return std::make_unique<DeviceSession>(std::move(device), std::move(path));
}

}  // namespace hostkit::device
