#include "qvs/hart/object.hpp"

#include <atomic>
#include <mutex>
#include <new>

#include "object_pool.hpp"
#include "spin_lock.hpp"
#include "qvs/hart/trace.hpp"

namespace qvs::hart {

namespace {
// Constant-initialized: objects created by other libraries' static constructors still count.
constinit std::atomic<std::uint64_t> g_objects_created{0};
}  // namespace

ObjectBase::ObjectBase() : id_(g_objects_created.fetch_add(1, std::memory_order_relaxed) + 1) {
  if (detail::AnyTraceRecording()) [[unlikely]] {
    if (auto* trace = Trace::Active()) trace->OnCreate(id_);
  }
}

IObject::~IObject() = default;

InterfaceView IObject::ViewAs(const std::type_info&) noexcept { return {}; }

std::uint64_t ObjectsCreated() { return g_objects_created.load(std::memory_order_relaxed); }

namespace detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address sanitizer sees each object's own heap block
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kLargestBlock = 1024;  // larger objects come from the heap
constexpr std::size_t kClasses = kLargestBlock / kGranule;
constexpr std::size_t kChunkBytes = 16384;

struct FreeBlock {
  FreeBlock* next;
};

// One lock for all sizes: objects are created and dropped by one thread at a time in practice
// (a host serves one caller at a time), so it is taken without waiting.
struct Pool {
  SpinLock busy;
  FreeBlock* free[kClasses] = {};
  void* chunks = nullptr;  // every chunk, linked through its first bytes
};
constinit Pool g_pool;

// Carves a new chunk into blocks of `size` bytes for the free list `list`.
void Refill(FreeBlock*& list, std::size_t size) {
  auto* chunk = static_cast<unsigned char*>(::operator new(kChunkBytes));
  *reinterpret_cast<void**>(chunk) = g_pool.chunks;
  g_pool.chunks = chunk;
  for (std::size_t at = kGranule; at + size <= kChunkBytes; at += size) {
    auto* block = reinterpret_cast<FreeBlock*>(chunk + at);
    block->next = list;
    list = block;
  }
}

}  // namespace

void* PoolAllocate(std::size_t bytes) {
  if (!kPooled || bytes == 0 || bytes > kLargestBlock) return ::operator new(bytes);
  const std::size_t index = (bytes - 1) / kGranule;
  std::lock_guard lock(g_pool.busy);
  FreeBlock*& list = g_pool.free[index];
  if (!list) Refill(list, (index + 1) * kGranule);
  FreeBlock* block = list;
  list = block->next;
  return block;
}

void PoolRelease(void* block, std::size_t bytes) noexcept {
  if (!kPooled || bytes == 0 || bytes > kLargestBlock) return ::operator delete(block);
  const std::size_t index = (bytes - 1) / kGranule;
  std::lock_guard lock(g_pool.busy);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = g_pool.free[index];
  g_pool.free[index] = freed;
}

}  // namespace detail

}  // namespace qvs::hart
