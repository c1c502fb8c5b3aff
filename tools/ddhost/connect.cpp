// Opening the device for a ddhost call: always for the device commands, on request (--device)
// for the model commands and tree.
#include <iostream>

#include "ddhost.hpp"

namespace ddhost {

std::unique_ptr<hostkit::device::Connection> Connect(std::shared_ptr<hostkit::Host> host,
                                                     const hostkit::device::ConnectOptions& options) {
  std::unique_ptr<hostkit::device::Connection> connection;
  try {
    connection = hostkit::device::Connection::Open(std::move(host), options);
  } catch (const hostkit::device::DeviceBusy&) {
    throw;  // another process holds the device: not the user's input
  } catch (const HostFailure& e) {
    throw UsageError(e.what());  // a bad device name, state file or capture path
  }
  if (connection->Device().Created() && options.device != "sim")
    std::cerr << "new simulated device: " << connection->Device().StatePath() << "\n";
  return connection;
}

void AddDeviceChoice(CLI::App* app, DeviceChoice& choice, const std::string& device_help) {
  app->add_option("--device", choice.device, device_help);
  app->add_flag("--frames", choice.frames, "with --device: log every HART frame on stderr");
}

std::unique_ptr<hostkit::device::Connection> ConnectIfAsked(std::shared_ptr<hostkit::Host> host,
                                                            const DeviceChoice& choice) {
  if (choice.device.empty()) return nullptr;
  hostkit::device::ConnectOptions options;
  options.device = choice.device;
  options.frame_log = choice.frames ? &std::cerr : nullptr;
  return Connect(std::move(host), options);
}

}  // namespace ddhost
