#include "shell/lifetime.hpp"

namespace qvsmrw {
namespace {

// Constant-initialized, so it is valid before any constructor of the host process has run.
constinit std::atomic<long> g_live_objects{0};

}  // namespace

long LiveObjects() { return g_live_objects.load(std::memory_order_acquire); }

Counted::Counted() { g_live_objects.fetch_add(1, std::memory_order_relaxed); }

Counted::Counted(const Counted&) { g_live_objects.fetch_add(1, std::memory_order_relaxed); }

Counted::~Counted() { g_live_objects.fetch_sub(1, std::memory_order_acq_rel); }

}  // namespace qvsmrw
