// Server-sent events for the open pages: each page has a bounded queue (the oldest events give
// way when a page does not keep up), and the number of pages is bounded too.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostkit/language.hpp"
#include "hostkit/model_json.hpp"

namespace ddhost::web {

class EventHub {
 public:
  static constexpr std::size_t kQueueSize = 256;
  static constexpr std::size_t kSubscribers = 8;

  struct Subscriber {
    hostkit::Language language = hostkit::Language::English;  // of the page's texts
    std::deque<std::string> queue;
    std::size_t dropped = 0;
  };

  // Nothing when kSubscribers pages listen already, or the hub is closed.
  std::shared_ptr<Subscriber> Subscribe(hostkit::Language language) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (closed_ || subscribers_.size() >= kSubscribers) return nullptr;
    auto s = std::make_shared<Subscriber>();
    s->language = language;
    subscribers_.insert(s);
    changed_.notify_all();
    return s;
  }
  void Unsubscribe(const std::shared_ptr<Subscriber>& s) {
    std::lock_guard<std::mutex> guard(mutex_);
    subscribers_.erase(s);
    changed_.notify_all();
  }

  // The languages of the pages listening now.
  std::set<hostkit::Language> Languages() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::set<hostkit::Language> out;
    for (const auto& s : subscribers_) out.insert(s->language);
    return out;
  }

  // One event to every page (or to the pages in `only`), as an SSE message.
  void Publish(const std::string& event, const hostkit::Json& data,
               std::optional<hostkit::Language> only = std::nullopt) {
    std::string message = "event: " + event + "\ndata: " + data.dump() + "\n\n";
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& s : subscribers_) {
      if (only && s->language != *only) continue;
      s->queue.push_back(message);
      while (s->queue.size() > kQueueSize) {
        s->queue.pop_front();
        ++s->dropped;
      }
    }
    changed_.notify_all();
  }

  // The messages queued for `s`, waiting up to `wait` for one; nothing once the hub is closed.
  std::optional<std::string> Next(const std::shared_ptr<Subscriber>& s, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return closed_ || !s->queue.empty(); });
    if (closed_) return std::nullopt;
    std::string out;
    while (!s->queue.empty()) {
      out += s->queue.front();
      s->queue.pop_front();
    }
    return out;
  }

  // Waits until a page listens or `wait` passed; false when the hub is closed.
  bool WaitForListeners(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return closed_ || !subscribers_.empty(); });
    return !closed_;
  }
  bool Listened() {
    std::lock_guard<std::mutex> guard(mutex_);
    return !subscribers_.empty();
  }
  // Waits `wait`, or less when the hub closes; false when it is closed.
  bool Sleep(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return closed_; });
    return !closed_;
  }

  void Close() {
    std::lock_guard<std::mutex> guard(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::shared_ptr<Subscriber>> subscribers_;
  bool closed_ = false;
};

}  // namespace ddhost::web
