// Counts the library's own live objects (class factories, KernelInformation, DDDataModel), so
// the host knows when the library may be unloaded.
#pragma once

#include <atomic>

namespace qvsmrw {

long LiveObjects();

// Base of every object this library hands out: alive from construction to destruction.
class Counted {
 public:
  Counted();
  Counted(const Counted&);
  Counted& operator=(const Counted&) = default;
  ~Counted();
};

}  // namespace qvsmrw
