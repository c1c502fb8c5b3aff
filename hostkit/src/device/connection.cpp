/*
 * Opens a device connection: it picks the clock, opens the device, optionally starts a capture,
 * builds the HART channel over the device's link and attaches the device link to it. Close undoes
 * this once: it drops the link, saves the device and closes the capture.
 */
#include "hostkit/device/connection.hpp"

namespace hostkit::device {

std::unique_ptr<Connection> Connection::Open(std::shared_ptr<Host> host, const ConnectOptions& options) {
  std::unique_ptr<Connection> c(new Connection());
  // The clock is set first because both the device and the capture take it.
  c->clock_ = options.clock ? options.clock : SystemClock();
  c->device_ = OpenDevice(options.device, c->clock_);
  if (!options.capture_path.empty()) c->capture_ = comm::CaptureWriter::Create(options.capture_path, c->clock_());
  comm::ChannelOptions channel;
  channel.polling_address = options.polling_address;
  channel.frame_log = options.frame_log;
  channel.frame_observer = options.frame_observer;
  channel.capture = c->capture_.get();
  channel.clock = c->clock_;
  c->channel_ = std::make_shared<comm::HartChannel>(host, c->device_->Link(), channel);
  c->link_ = comm::DeviceLink::Attach(std::move(host), c->channel_);
  return c;
}

Connection::~Connection() {
  try {
    Close();
  } catch (const std::exception&) {
    // Close() reports failures to callers that ask; a destructor cannot.
  }
}

void Connection::Close() {
  if (closed_) return;
  // Marked closed before any step runs, so after a step throws, a later Close, including the
  // destructor's, does nothing.
  closed_ = true;
  link_.reset();
  if (device_) device_->Save();
  if (capture_) capture_->Close(clock_());
}

}  // namespace hostkit::device
