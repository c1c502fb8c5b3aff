// A device method run for the page: the method runtime asks its user synchronously, so the
// method runs on a worker thread that holds the device session for the whole run, and its
// prompts and delays wait for the page's answer (a single answer slot: a prompt takes one answer
// or an abort). Every change is published as a "method" event.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "events.hpp"
#include "web_device.hpp"

namespace ddhost::web {

class MethodJob {
 public:
  static constexpr std::size_t kTranscriptLines = 400;

  MethodJob(WebDevice& device, EventHub& events) : device_(device), events_(events) {}
  ~MethodJob() { Shutdown(); }
  MethodJob(const MethodJob&) = delete;
  MethodJob& operator=(const MethodJob&) = delete;

  // Starts a method. BadInput for a name no method bears, Busy while one runs.
  hostkit::Json Start(const std::string& method, Language language);
  // The answer to prompt `step`; BadInput when no prompt of that number waits.
  hostkit::Json Answer(std::uint64_t step, const std::string& value);
  // Aborts the prompt or delay in progress, or the next one.
  hostkit::Json Abort();
  hostkit::Json State();
  // Aborts what runs and waits for the worker.
  void Shutdown();

 private:
  class User;
  void Run(const std::string& method, Language language);
  hostkit::Json StateLocked() const;
  void Publish(std::unique_lock<std::mutex>& lock);
  void Line(const std::string& text);

  WebDevice& device_;
  EventHub& events_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread worker_;
  bool running_ = false;
  bool abort_ = false;
  bool shutdown_ = false;
  std::string method_, label_, end_, error_;
  std::uint64_t revision_ = 0;  // counts every change: a page keeps the newest state it got
  std::uint64_t step_ = 0;
  std::string step_type_ = "none";  // prompt, delay or none
  std::string step_text_, step_current_;
  std::int32_t step_seconds_ = 0;
  std::optional<std::string> answer_;
  std::deque<std::string> transcript_;
};

}  // namespace ddhost::web
