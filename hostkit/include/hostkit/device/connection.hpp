// A host connected to a device: the device opened from its name ("sim", "sim:FILE"), the HART
// channel over its transport, the frame log and capture file, and the device attached as the
// source of the host's values. Any host command that wants device values can open one.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "hostkit/device/state_file.hpp"
#include "hostkit/hart/device_link.hpp"

namespace hostkit::device {

struct ConnectOptions {
  std::string device = "sim";       // "sim" or "sim:FILE"
  std::ostream* frame_log = nullptr;  // --frames
  std::string capture_path;          // --pcap FILE
  // Every frame as it passes (ChannelOptions::frame_observer).
  decltype(comm::ChannelOptions::frame_observer) frame_observer;
  std::uint8_t polling_address = 0;
  Clock clock;                       // device and capture time; the system clock when empty
};

class Connection {
 public:
  // HostFailure for an unknown device name, StateError for a bad state file, HostFailure for a
  // capture file that cannot be written.
  static std::unique_ptr<Connection> Open(std::shared_ptr<Host> host, const ConnectOptions& options);
  ~Connection();

  comm::DeviceLink& Link() { return *link_; }
  comm::HartChannel& Channel() { return *channel_; }
  const std::shared_ptr<comm::HartChannel>& ChannelPtr() const { return channel_; }
  DeviceSession& Device() { return *device_; }

  // Saves what the device keeps and closes the capture file; HostFailure when either fails.
  void Close();

 private:
  Connection() = default;
  Clock clock_;
  std::unique_ptr<DeviceSession> device_;
  std::unique_ptr<comm::CaptureWriter> capture_;
  std::shared_ptr<comm::HartChannel> channel_;
  std::shared_ptr<comm::DeviceLink> link_;
  bool closed_ = false;
};

}  // namespace hostkit::device
