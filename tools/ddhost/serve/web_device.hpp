// The device behind ddhost serve: one host and one device connection shared by every browser
// tab. Transactions are serialized by one lock (one HART master); values the host holds are the
// cache the views are built from, and only reads, writes and methods go to the device.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostkit/session/connection.hpp"
#include "hostkit/host.hpp"
#include "hostkit/language.hpp"
#include "hostkit/model_json.hpp"
#include "hostkit/session/status.hpp"

namespace ddhost::web {

using hostkit::Json;
using hostkit::Language;

// Why a request failed, in ddhost's terms where it has them: bad input (exit status 2), the device
// refused or did not answer (exit status 1); and the server's own reasons.
enum class Failure { BadInput, Device, Busy, Forbidden, NotFound };

class ApiError : public std::runtime_error {
 public:
  ApiError(Failure failure, const std::string& message) : std::runtime_error(message), failure_(failure) {}
  Failure failure() const { return failure_; }

 private:
  Failure failure_;
};

// {"error": message, "status": "bad-input" | "device" | "busy" | "forbidden" | "not-found",
//  "exit": 2 | 1 | null} and the HTTP status that goes with it.
Json ErrorJson(Failure failure, const std::string& message);
int HttpStatus(Failure failure);

// One frame of the log: a request sent or a reply received (an empty wire: no reply came).
struct FrameRecord {
  double time = 0;
  bool to_device = false;
  int command = -1;  // -1: no frame
  std::string summary;
  std::vector<std::uint8_t> wire;
};

// The status in words: "severity" ("ok", "info", "warning", "error") and "conditions", the texts of
// the set bits: the status byte's, and the device-specific ones while the device says more status
// is available.
Json StatusWords(const hostkit::DeviceStatus& status);

class WebDevice {
 public:
  static constexpr std::size_t kFrameLogSize = 500;

  // Opens the device (HostFailure for a bad device name or state file).
  WebDevice(std::shared_ptr<hostkit::Host> host, hostkit::device::ConnectOptions options);
  ~WebDevice();

  // The session lock, held while a request talks to the host or the device, and by a method's
  // worker for the whole run. `holder` says who holds it, for the busy message others get.
  class Session {
   public:
    Session(WebDevice& device, std::chrono::milliseconds wait, std::string holder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

   private:
    WebDevice& device_;
  };

  hostkit::Host& Host() { return *host_; }
  hostkit::device::Connection& Connection() { return *connection_; }

  // Each of these needs a Session.
  Json Identity(Language language);
  Json Menu(const std::string& name, Language language);
  Json Variable(const std::string& name, Language language);
  Json Value(const std::string& name, Language language);  // value, text, unit, valid as held
  std::string Label(const std::string& variable, Language language);
  Json Read(const std::vector<std::string>& names, Language language);
  Json Write(const std::string& name, const std::string& text, Language language);
  // The device's status read from it and decoded in `language`: "severity", "conditions" (words)
  // and "detail" (every status byte, as ddhost status --json prints it).
  Json Status(Language language);

  // Configuration (hostkit/transfer.hpp): the upload document of the device; a file's text
  // compared with the device; the writes a restore of it would make, in order, with what is
  // skipped; the restore itself, refused unless its writes are exactly those `previewed`:
  // [{"name", "after"}] in order, as the preview gave them.
  Json Save();
  Json Compare(const std::string& file_name, const std::string& text, Language language);
  Json RestorePreview(const std::string& file_name, const std::string& text);
  Json Restore(const std::string& file_name, const std::string& text, const Json& previewed, Language language);

  // The frame log, without the session lock.
  Json Frames(std::size_t last);
  // The frames of the log as a HART-IP capture file.
  std::string Capture();

  // Saves what the simulated device keeps; closes the link.
  void Close();

 private:
  void Record(bool to_device, hostkit::comm::ByteView frame, const std::string& summary, double time);
  std::vector<std::string> Refreshed(const std::string& written);

  std::shared_ptr<hostkit::Host> host_;
  std::unique_ptr<hostkit::device::Connection> connection_;
  std::timed_mutex lock_;
  std::mutex holder_mutex_;
  std::string holder_;
  std::mutex frames_mutex_;
  std::deque<FrameRecord> frames_;
};

}  // namespace ddhost::web
