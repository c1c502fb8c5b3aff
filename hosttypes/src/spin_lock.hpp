// A lock for the library's process-wide tables (the object pool, the reference names). A host
// serves one caller at a time, so it is nearly always free: taking it is one atomic exchange,
// far cheaper than a mutex's call into the thread library on every object made.
#pragma once

#include <atomic>
#include <thread>

namespace qvs::hart::detail {

class SpinLock {
 public:
  void lock() noexcept {
    while (busy_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() noexcept { busy_.clear(std::memory_order_release); }

 private:
  std::atomic_flag busy_;
};

}  // namespace qvs::hart::detail
