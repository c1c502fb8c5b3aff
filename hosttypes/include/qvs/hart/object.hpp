// Base of every host object: identity, checked references and the host failure type.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace qvs::hart {

// A failure raised by a host object (an operation on Nothing, an object of the wrong kind,
// a type mismatch). Drivers never catch it: it ends the caller's operation.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an object answers when asked for one of its interfaces by type identity.
struct InterfaceView {
  bool answered = false;     // false: the object leaves the question to dynamic_cast
  void* pointer = nullptr;   // the object as that interface, or nullptr when it is not one
};

// Root of all host interfaces. Every object carries a process-wide creation number.
class IObject {
 public:
  static constexpr std::string_view kInterface = "IObject";
  virtual ~IObject();  // defined in the host type library: one type identity for every user
  virtual std::uint64_t ObjectId() const = 0;
  // Interface name of the object's own kind ("IVariable", "ITypeSpec", ...).
  virtual std::string_view KindName() const = 0;
  // The object as the interface whose type information is `iface`. The host's own objects
  // answer by comparing type identities (one each, in the host type library); others answer
  // nothing and are converted with dynamic_cast.
  virtual InterfaceView ViewAs(const std::type_info& iface) noexcept;
};

// `p` as interface T: asks the object first, dynamic_cast when it does not answer.
template <class T, class U>
std::shared_ptr<T> InterfaceCast(const std::shared_ptr<U>& p) {
  if (!p) return nullptr;
  InterfaceView view = p->ViewAs(typeid(T));
  if (!view.answered) return std::dynamic_pointer_cast<T>(p);
  return view.pointer ? std::shared_ptr<T>(p, static_cast<T*>(view.pointer)) : nullptr;
}

// A shared reference to a host object that may be Nothing. Using Nothing raises HostError,
// as an operation on Nothing does in the host.
template <class T>
class Ref {
 public:
  using element_type = T;
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}  // NOLINT(google-explicit-constructor)
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : p_(other.shared()) {}  // NOLINT(google-explicit-constructor)

  T* operator->() const {
    if (!p_) throw HostError(std::string("operation on Nothing (") + std::string(T::kInterface) + ")");
    return p_.get();
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return static_cast<bool>(p_); }
  bool IsNothing() const { return !p_; }
  T* get() const { return p_.get(); }
  const std::shared_ptr<T>& shared() const { return p_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

 private:
  std::shared_ptr<T> p_;
};

// Views an object as another interface. Nothing stays Nothing; an object of another kind is Nothing.
template <class T, class U>
Ref<T> TryAs(const Ref<U>& r) {
  return Ref<T>(InterfaceCast<T>(r.shared()));
}

// Views an object as another interface; Nothing or an object of another kind is a host failure.
template <class T, class U>
Ref<T> As(const Ref<U>& r) {
  if (!r) throw HostError(std::string("object expected, got Nothing (") + std::string(T::kInterface) + ")");
  auto p = InterfaceCast<T>(r.shared());
  if (!p) {
    throw HostError(std::string("object of kind ") + std::string(r->KindName()) + " does not support " +
                    std::string(T::kInterface));
  }
  return Ref<T>(std::move(p));
}

// Shared base of the concrete objects: hands out creation numbers and reports creations to an
// active trace.
class ObjectBase : public virtual IObject {
 public:
  ObjectBase();
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;
  std::uint64_t ObjectId() const override { return id_; }

 private:
  std::uint64_t id_;
};

// Number of host objects created in this process so far (benchmarks report objects per request).
std::uint64_t ObjectsCreated();

}  // namespace qvs::hart
