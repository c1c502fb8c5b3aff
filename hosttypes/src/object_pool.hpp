// Blocks for host objects from free lists by size, instead of the heap: building an item creates
// and drops thousands of small objects of a few dozen sizes, and a block given back is the next
// one handed out for that size. Blocks are kept for the life of the process: the pool holds at
// most as many as were ever alive at once.
#pragma once

#include <cstddef>
#include <memory>

namespace qvs::hart::detail {

void* PoolAllocate(std::size_t bytes);
void PoolRelease(void* block, std::size_t bytes) noexcept;

template <class T>
struct PoolAllocator {
  using value_type = T;
  static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks are aligned as the heap's");
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { PoolRelease(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

// A host object and its reference count in one pool block.
template <class C, class... Args>
std::shared_ptr<C> MakeObject(Args&&... args) {
  return std::allocate_shared<C>(PoolAllocator<C>(), std::forward<Args>(args)...);
}

}  // namespace qvs::hart::detail
