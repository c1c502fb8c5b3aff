// Recording of host calls: when a trace is active on the calling thread, every host object
// appends one line per operation called on it, in order:
//   IVariable#1.SetLabel("EMPTY CALIBRATION|049ABGLEICH LEER ")
//   ITypeSpec#4.SetMaxValue(0, 121.4)
// Strings are quoted with backslash escapes, Booleans are True/False, objects are shown by the
// interface they are passed as and a number: objects created while the trace is active are
// numbered in creation order, older objects when first seen. While no trace records on any
// thread the cost of a call is one check of a plain flag, inline.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qvs/hart/object.hpp"
#include "qvs/hart/variant.hpp"

namespace qvs::hart {

namespace detail {
// How many traces record on all threads together. While none does, which is always outside a
// trace request, a host call reads only this and records nothing.
extern std::atomic<int> g_recording;
inline bool AnyTraceRecording() { return g_recording.load(std::memory_order_relaxed) != 0; }
}  // namespace detail

class Trace {
 public:
  // The trace recording on this thread, or nullptr.
  static Trace* Active();

  // Makes a trace active for a scope (restores the previous one afterwards). Pausing while no
  // trace records anywhere changes nothing and costs only the flag check.
  class Scope {
   public:
    explicit Scope(Trace* t) : engaged_(t != nullptr || detail::AnyTraceRecording()) {
      if (engaged_) Enter(t);
    }
    ~Scope() {
      if (engaged_) Leave();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    void Enter(Trace* t);
    void Leave();
    bool engaged_;
    bool counted_ = false;
    Trace* previous_ = nullptr;
  };

  // Stops recording for a scope (host-internal work that is not part of the traced request).
  // Where the driver's calls enter the host, QVS_TRACE_AND_PAUSE places it.
  class Pause : public Scope {
   public:
    Pause() : Scope(nullptr) {}
  };

  const std::vector<std::string>& Lines() const { return lines_; }
  std::uint64_t ObjectsCreated() const { return created_; }
  std::string Text() const;  // all lines, each ended by '\n'

  // Called by host objects.
  void OnCreate(std::uint64_t id);
  int Number(std::uint64_t id);
  template <class... A>
  void Call(const IObject* self, std::string_view iface, std::string_view op, const A&... args) {
    std::string line;
    line.reserve(64);
    line.append(iface).append("#").append(std::to_string(Number(self->ObjectId()))).append(".").append(op).append("(");
    [[maybe_unused]] bool first = true;  // unused when the operation has no arguments
    (AppendArg(line, first, args), ...);
    line.append(")");
    lines_.push_back(std::move(line));
  }

  // Argument formatting.
  static void Quote(std::string& out, std::string_view s);
  void Format(std::string& out, std::string_view s) { Quote(out, s); }
  void Format(std::string& out, const std::string& s) { Quote(out, s); }
  void Format(std::string& out, const char* s) { Quote(out, s); }
  void Format(std::string& out, bool b) { out.append(b ? "True" : "False"); }
  void Format(std::string& out, std::int16_t v) { out.append(std::to_string(v)); }
  void Format(std::string& out, std::int32_t v) { out.append(std::to_string(v)); }
  void Format(std::string& out, std::int64_t v) { out.append(std::to_string(v)); }
  void Format(std::string& out, std::uint8_t v) { out.append(std::to_string(v)); }
  void Format(std::string& out, double v);
  void Format(std::string& out, const Variant& v);
  template <class T>
  void Format(std::string& out, const Ref<T>& r) {
    if (!r) {
      out.append("Nothing");
      return;
    }
    out.append(T::kInterface).append("#").append(std::to_string(Number(r->ObjectId())));
  }

 private:
  template <class A>
  void AppendArg(std::string& line, bool& first, const A& a) {
    if (!first) line.append(", ");
    first = false;
    Format(line, a);
  }

  std::vector<std::string> lines_;
  std::unordered_map<std::uint64_t, int> numbers_;
  int next_number_ = 1;
  std::uint64_t created_ = 0;
};

}  // namespace qvs::hart

// Records a call on `this` when a trace is active. IFACE is the interface the call came through.
#define QVS_TRACE(IFACE, OP, ...)                                                       \
  do {                                                                                  \
    if (::qvs::hart::detail::AnyTraceRecording()) [[unlikely]] {                        \
      if (auto* qvs_trace_ = ::qvs::hart::Trace::Active())                              \
        qvs_trace_->Call(this, IFACE::kInterface, OP __VA_OPT__(, ) __VA_ARGS__);       \
    }                                                                                   \
  } while (0)

// Where a call from the driver enters host code that does more than hand back what it holds:
// records the call as QVS_TRACE does, then pauses the trace until the enclosing block ends. The
// host's own work to answer (lookups, building other items, reading the device, a method's
// commands) stays out of the trace without a pause of its own: a trace of a driver request shows
// the driver's calls alone. The host's kernel, component model and method runtime begin each
// operation with it, as do the host kinds that call out (a variable's value source).
#define QVS_TRACE_AND_PAUSE(IFACE, OP, ...)         \
  QVS_TRACE(IFACE, OP __VA_OPT__(, ) __VA_ARGS__); \
  const ::qvs::hart::Trace::Pause qvs_trace_pause_
