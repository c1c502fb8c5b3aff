/*
 * Runs one device method at a time on a worker thread and lets the page drive it. Start checks the
 * name, resets the job's fields under the mutex and launches Run. Run holds the device session and
 * builds the method runtime with a User that routes prompts and delays back into this job. The
 * User's Ask and Delay block on the condition variable until Answer fills the answer slot, Abort
 * sets the abort flag, or Shutdown sets the shutdown flag. Every change goes through Publish,
 * which bumps the revision and sends a StateLocked snapshot as a "method" event.
 */
#include "method_job.hpp"

#include <chrono>

#include "hostkit/method_runtime.hpp"
#include "hostkit/value_text.hpp"

namespace ddhost::web {

namespace hart = qvs::hart;
using hostkit::Json;

// The page as the method's user: prompts and delays wait on the job's state.
class MethodJob::User final : public hostkit::MethodUser {
 public:
  explicit User(MethodJob& job) : job_(job) {}

  // Blocks the worker until the page answers this prompt or aborts, and returns nullopt on abort.
  // The abort flag is consumed here, so it ends only this one step. The shutdown flag stays set,
  // so it also ends every later prompt.
  std::optional<std::string> Ask(const std::string& prompt, const std::string& current) override {
    std::unique_lock<std::mutex> lock(job_.mutex_);
    Begin(lock, "prompt", prompt, current, 0);
    // The predicate absorbs spurious wakeups. Begin cleared the slot, so only an answer given for
    // this step satisfies it.
    job_.changed_.wait(lock, [&] { return job_.answer_ || job_.abort_ || job_.shutdown_; });
    std::optional<std::string> answer;
    if (job_.abort_ || job_.shutdown_) {
      job_.abort_ = false;
      job_.Line("> abort");
    } else {
      answer = job_.answer_;
      job_.Line("> " + *answer);
    }
    End(lock);
    return answer;
  }

  // Returns true when the full time passed. wait_for with a predicate returns the predicate's
  // value, so `aborted` is true only when an abort or shutdown cut the wait short. With 0 seconds
  // it returns at once, reporting a pending abort if there is one.
  bool Delay(const std::string& text, std::int32_t seconds) override {
    std::unique_lock<std::mutex> lock(job_.mutex_);
    Begin(lock, "delay", text, {}, seconds);
    bool aborted = job_.changed_.wait_for(lock, std::chrono::seconds(seconds),
                                          [&] { return job_.abort_ || job_.shutdown_; });
    if (aborted) {
      job_.abort_ = false;
      job_.Line("> abort");
    }
    End(lock);
    return !aborted;
  }

  void Show(const std::string& text) override { Say(text); }
  void Note(const std::string& text) override { Say(text); }

 private:
  // Logs the text, with the current value in brackets when it is non-empty. It then gives the step
  // the new number that Answer must match and drops any leftover answer, so a late answer cannot
  // satisfy this step.
  void Begin(std::unique_lock<std::mutex>& lock, const char* type, const std::string& text,
             const std::string& current, std::int32_t seconds) {
    job_.Line(text + (current.empty() ? "" : "  [" + current + "]"));
    ++job_.step_;
    job_.step_type_ = type;
    job_.step_text_ = text;
    job_.step_current_ = current;
    job_.step_seconds_ = seconds;
    job_.answer_.reset();
    job_.Publish(lock);
  }
  // Back to "none", so Answer refuses further answers and StateLocked publishes a null step.
  void End(std::unique_lock<std::mutex>& lock) {
    job_.step_type_ = "none";
    job_.answer_.reset();
    job_.Publish(lock);
  }
  void Say(const std::string& text) {
    std::unique_lock<std::mutex> lock(job_.mutex_);
    job_.Line(text);
    job_.Publish(lock);
  }

  MethodJob& job_;
};

// Caller holds the mutex. Past kTranscriptLines the oldest lines are dropped, one per new line.
void MethodJob::Line(const std::string& text) {
  transcript_.push_back(text);
  while (transcript_.size() > kTranscriptLines) transcript_.pop_front();
}

// Caller holds the mutex. Empty method, end and error become JSON null. "current" appears only for
// prompts and "seconds" only for delays.
Json MethodJob::StateLocked() const {
  Json step = nullptr;
  if (step_type_ != "none") {
    step = {{"id", step_}, {"type", step_type_}, {"text", step_text_}};
    if (step_type_ == "prompt") step["current"] = step_current_;
    if (step_type_ == "delay") step["seconds"] = step_seconds_;
  }
  return {{"revision", revision_},
          {"method", method_.empty() ? Json() : Json(method_)},
          {"label", label_},
          {"running", running_},
          {"step", step},
          {"end", end_.empty() ? Json() : Json(end_)},
          {"error", error_.empty() ? Json() : Json(error_)},
          {"transcript", transcript_}};
}

// The snapshot is taken under the lock, but the lock is released while the event hub delivers it,
// so delivery does not hold this job's mutex. Other threads may change fields before the caller
// gets the lock back.
void MethodJob::Publish(std::unique_lock<std::mutex>& lock) {
  ++revision_;
  Json state = StateLocked();
  changed_.notify_all();
  lock.unlock();
  events_.Publish("method", state);
  lock.lock();
}

// The name is checked before locking. A finished worker may still be inside its last Publish,
// which relocks the mutex, so it is joined with the lock released.
Json MethodJob::Start(const std::string& method, Language language) {
  if (!device_.Host().FindOfKind(hostkit::Kind::Method, method))
    throw ApiError(Failure::BadInput, "no method named '" + method + "'");
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_) throw ApiError(Failure::Busy, "method " + method_ + " is running");
  if (shutdown_) throw ApiError(Failure::Busy, "the server is stopping");
  if (worker_.joinable()) {
    lock.unlock();
    worker_.join();
    lock.lock();
  }
  running_ = true;
  abort_ = false;
  method_ = method;
  label_.clear();
  end_.clear();
  error_.clear();
  transcript_.clear();
  step_type_ = "none";
  // The thread gets its own copies of the method name and the language. The state returned
  // afterwards is taken once Publish has relocked.
  worker_ = std::thread([this, method, language] { Run(method, language); });
  Publish(lock);
  return StateLocked();
}

// Any std::exception from opening the session, building or running the method ends the run as
// "error" with its message. A normal return maps the runtime's end to "normal" or "aborted".
void MethodJob::Run(const std::string& method, Language language) {
  std::string end = "aborted", error;
  try {
    // Holds the device lock for the whole run, waiting up to 30 seconds for it. The holder text is
    // what other callers see in their Busy error.
    WebDevice::Session session(device_, std::chrono::seconds(30), "method " + method + " is running");
    User user(*this);
    auto& host = device_.Host();
    auto runtime = hostkit::MethodSession::Create(host, device_.Connection().Channel(), user, language);
    runtime->Install();
    auto built = host.Build<hart::IMethod>(hostkit::Kind::Method, method);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Uses the method's label in the runtime's language, trimmed, or the method name when it has
      // no label.
      label_ = built->Label() ? hostkit::Trimmed(runtime->Pick(*built->Label())) : method;
      Line("run " + method + ": " + label_ + " (" + device_.Connection().DeviceTransport().Describe() + ")");
      Publish(lock);
    }
    end = runtime->Run(method) == hostkit::MethodEnd::Aborted ? "aborted" : "normal";
  } catch (const std::exception& e) {
    end = "error";
    error = e.what();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // For method m: "normal" gives "m ended", "aborted" gives "m ended by abort", and "error" gives
  // "m failed: " plus the message.
  Line(method + (end == "normal" ? " ended" : end == "aborted" ? " ended by abort" : " failed: " + error));
  running_ = false;
  end_ = end;
  error_ = error;
  step_type_ = "none";
  Publish(lock);
}

// Refuses when nothing runs, no prompt is pending, the step number is stale, or the slot is
// already filled, so a second submit for the same prompt gets BadInput. It does not publish; the
// woken Ask does.
Json MethodJob::Answer(std::uint64_t step, const std::string& value) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_ || step_type_ != "prompt" || step != step_ || answer_)
    throw ApiError(Failure::BadInput, "no prompt " + std::to_string(step) + " waits for an answer");
  answer_ = value;
  changed_.notify_all();
  return StateLocked();
}

// The flag stays set until the next Ask or Delay consumes it, so an abort between steps ends the
// next step.
Json MethodJob::Abort() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_) throw ApiError(Failure::BadInput, "no method is running");
  abort_ = true;
  changed_.notify_all();
  return StateLocked();
}

Json MethodJob::State() {
  std::lock_guard<std::mutex> guard(mutex_);
  return StateLocked();
}

// shutdown_ is only ever set, so afterwards Start refuses and every remaining prompt or delay ends
// at once. The join happens outside the lock because Run needs the mutex to finish.
void MethodJob::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    shutdown_ = true;
    changed_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
}

}  // namespace ddhost::web
