// Memory of a long-running host or server, measured as resident size growth against a generous
// bound after a warm-up, never as a timing.
#pragma once

#include <unistd.h>

#include <fstream>

namespace host_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

inline long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Growth that a leak of a few hundred bytes per build or per read clearly passes, and that the
// allocator's own slack never reaches.
inline constexpr long kGenerousGrowthKiB = 1024;

// Resident size growth over `rounds` runs of `f`, after `warm_up` runs that fill the caches and
// the allocator's free lists.
template <class F>
long GrowthKiB(int warm_up, int rounds, F f) {
  for (int i = 0; i < warm_up; ++i) f();
  const long before = ResidentKiB();
  for (int i = 0; i < rounds; ++i) f();
  return ResidentKiB() - before;
}

}  // namespace host_test
