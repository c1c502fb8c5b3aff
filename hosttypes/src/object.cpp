#include "qvs/hart/object.hpp"

#include <atomic>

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

}  // namespace qvs::hart
