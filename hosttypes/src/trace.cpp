/*
 * Records calls to a Trace chosen per thread, and renders values for its lines. Scope::Enter makes
 * a trace active on the calling thread and remembers the one it replaced; Leave restores it, so
 * scopes nest when left in reverse order. A process-wide counter tracks how many entered scopes
 * carry a trace. Each object id gets a small number, either at creation or when first formatted,
 * so lines name objects as Kind#N.
 */
#include "qvs/hart/trace.hpp"

#include "number_text.hpp"

namespace qvs::hart {

namespace detail {
// Counts entered scopes with a non-null trace across all threads. Relaxed ordering is enough
// because it only counts.
constinit std::atomic<int> g_recording{0};
}  // namespace detail

namespace {
// Each thread has its own active trace; constinit makes it statically initialised.
constinit thread_local Trace* t_active = nullptr;
}  // namespace

Trace* Trace::Active() { return t_active; }

void Trace::Scope::Enter(Trace* t) {
  previous_ = t_active;
  t_active = t;
  // counted_ records whether this scope incremented, so Leave decrements only then and the count
  // stays balanced for null traces.
  counted_ = t != nullptr;
  if (counted_) detail::g_recording.fetch_add(1, std::memory_order_relaxed);
}

void Trace::Scope::Leave() {
  t_active = previous_;
  if (counted_) detail::g_recording.fetch_sub(1, std::memory_order_relaxed);
}

std::string Trace::Text() const {
  std::string text;
  for (const auto& line : lines_) text.append(line).append("\n");
  return text;
}

void Trace::OnCreate(std::uint64_t id) {
  ++created_;
  numbers_.emplace(id, next_number_++);
}

// An unseen id takes next_number_: with next_number_ at 3 a new id gets 3 and the counter moves to
// 4; the same id later returns 3 again.
int Trace::Number(std::uint64_t id) {
  auto [it, inserted] = numbers_.try_emplace(id, next_number_);
  if (inserted) ++next_number_;
  return it->second;
}

// Escapes like a C string: a tab becomes \t, a quote \", byte 0x01 \x01 and 0x7f \x7f; bytes 0x80
// and above are copied as they are.
void Trace::Quote(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\r': out.append("\\r"); break;
      case '\n': out.append("\\n"); break;
      case '\t': out.append("\\t"); break;
      default: {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
          out.append("\\x").push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 0xf]);
        } else {
          out.push_back(c);  // UTF-8 sequences pass unchanged
        }
      }
    }
  }
  out.push_back('"');
}

// Goes through AppendFloat, so 2.0 prints as "2.0", not "2".
void Trace::Format(std::string& out, double v) { detail::AppendFloat(out, v); }

void Trace::Format(std::string& out, const Variant& value) {
  // References are followed first, so a ByRef prints as the value it reaches.
  const Variant& v = value.Deref();
  switch (v.type()) {
    case Variant::Type::Empty: out.append("Empty"); break;
    case Variant::Type::Boolean: Format(out, v.AsBool()); break;
    case Variant::Type::Int16: Format(out, v.AsInt16()); break;
    case Variant::Type::Int32: Format(out, v.AsInt32()); break;
    // Widened to double and printed in double's shortest form, so 0.1f prints as
    // 0.10000000149011612.
    case Variant::Type::Float32: Format(out, static_cast<double>(v.AsFloat32())); break;
    case Variant::Type::Float64: Format(out, v.AsFloat64()); break;
    case Variant::Type::String: Quote(out, v.AsString()); break;
    case Variant::Type::Object: {
      auto obj = v.AsObject();
      if (!obj) {
        out.append("Nothing");
      } else {
        out.append(obj->KindName()).append("#").append(std::to_string(Number(obj->ObjectId())));
      }
      break;
    }
    case Variant::Type::Array: {
      const auto& array = v.AsArray();
      // A null array pointer prints as Array(0).
      out.append("Array(").append(std::to_string(array ? array->size() : 0)).append(")");
      break;
    }
    case Variant::Type::ByRef: break;  // Deref never stops at a reference
  }
}

}  // namespace qvs::hart
