// The library's exported entry points: class factories, unload accounting, self-registration and
// resources. No exception may leave them: they are called through C linkage.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qvs/hart/comps.hpp"
#include "qvs/hart/registry.hpp"
#include "shell/data_model.hpp"
#include "shell/identity.hpp"
#include "shell/kernel_information.hpp"
#include "shell/lifetime.hpp"
#include "shell/resources.hpp"

using namespace qvs::hart;
namespace identity = qvsmrw::identity;

namespace {

constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
constexpr std::int32_t kUnexpected = static_cast<std::int32_t>(0x8000FFFFu);

// Server locks taken through IClassFactory::LockServer; they keep the library loaded after the
// factory itself is gone.
constinit std::atomic<long> g_server_locks{0};

using Creator = Ref<IObject> (*)();

// The creators return the concrete objects as plain IObject references, so FindCreator can keep
// both in one table.
Ref<IObject> CreateKernelInformation() { return qvsmrw::NewKernelInformation(); }
Ref<IObject> CreateDataModel() { return qvsmrw::NewDataModel(); }

class ClassFactory final : public ObjectBase, public IClassFactory, public qvsmrw::Counted {
 public:
  explicit ClassFactory(Creator create) : create_(create) {}

  std::string_view KindName() const override { return "ClassFactory"; }
  // Each call creates a new object of the class this factory was made for.
  Ref<IObject> CreateInstance() override { return create_(); }

  void LockServer(bool lock) override {
    if (lock) {
      g_server_locks.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    // An unlock without a lock is ignored rather than let the count go negative.
    long locks = g_server_locks.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads locks with the current count. The loop therefore
    // retries until one decrement lands or the count is seen at 0, and unlocking at 0 leaves the
    // count at 0.
    while (locks > 0 && !g_server_locks.compare_exchange_weak(locks, locks - 1, std::memory_order_acq_rel)) {
    }
  }

 private:
  Creator create_;
};

bool SameGuid(std::string_view a, std::string_view b) {
  const auto ga = identity::ParseGuid(a);
  // An unparsable first text never matches, not even another unparsable one. Comparing parsed
  // bytes makes letter case irrelevant.
  return ga && ga == identity::ParseGuid(b);
}

// The creator of the class named by identity or class name, or nullptr.
Creator FindCreator(std::string_view id_or_name) {
  constexpr std::pair<const identity::ClassInfo*, Creator> kCreators[] = {
      {&identity::kKernelInformation, &CreateKernelInformation},
      {&identity::kDataModel, &CreateDataModel},
  };
  for (const auto& [info, create] : kCreators) {
    // A class name must match exactly, case included, while a class id matches in any letter case.
    if (id_or_name == info->class_name || SameGuid(id_or_name, info->class_id)) return create;
  }
  return nullptr;
}

std::vector<registry::ClassEntry> ClassEntries(const std::string& server_path) {
  std::vector<registry::ClassEntry> entries;
  for (const identity::ClassInfo& c : identity::kClasses) {
    registry::ClassEntry e;
    e.class_id = c.class_id;
    e.class_name = c.class_name;
    e.server_path = server_path;
    e.threading_model = identity::kThreadingModel;
    e.type_library_id = identity::kTypeLibraryId;
    e.type_library_version = identity::kTypeLibraryVersion;
    // Each interface is stored as "<id> <name>", with the default interface before the host
    // interface.
    for (const identity::Interface& i : {c.default_interface, c.host_interface}) {
      e.interfaces.push_back(std::string(i.id) + " " + std::string(i.name));
    }
    e.title = identity::kTitle;
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace

// C linkage and default visibility keep the exported names unmangled and visible from the shared
// library.
#define QVS_EXPORT extern "C" __attribute__((visibility("default")))

QVS_EXPORT std::int32_t DllGetClassObject(const char* class_id, Ref<IClassFactory>* factory) {
  if (factory == nullptr) return kPointer;
  *factory = nullptr;
  // *factory has already been cleared, so every failure from here on leaves the caller with a null
  // factory.
  if (class_id == nullptr) return kPointer;
  try {
    const Creator create = FindCreator(class_id);
    if (create == nullptr) return kClassNotAvailable;
    *factory = Ref<IClassFactory>(std::make_shared<ClassFactory>(create));
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kUnexpected;
  }
}

QVS_EXPORT std::int32_t DllCanUnloadNow() {
  // The library reports it can unload only when no counted object is alive and no server lock is
  // held; either one gives kFalse.
  const bool alive = qvsmrw::LiveObjects() > 0 || g_server_locks.load(std::memory_order_acquire) > 0;
  return alive ? kFalse : kOk;
}

QVS_EXPORT std::int32_t DllRegisterServer() {
  try {
    // Any exception, including one thrown while finding the loaded file's path, is reported as
    // kRegistryWrite.
    const std::string path = qvsmrw::LoadedFilePath();
    registry::TypeLibraryEntry library;
    library.id = identity::kTypeLibraryId;
    library.version = identity::kTypeLibraryVersion;
    library.locale = identity::kTypeLibraryLocale;
    library.platform = identity::kTypeLibraryPlatform;
    library.name = identity::kServerName;
    library.path = path;
    registry::Register(ClassEntries(path), library);
    return kOk;
  } catch (...) {
    return kRegistryWrite;
  }
}

QVS_EXPORT std::int32_t DllUnregisterServer() {
  try {
    std::vector<std::string> class_ids;
    for (const identity::ClassInfo& c : identity::kClasses) class_ids.emplace_back(c.class_id);
    // Removes the same class ids that ClassEntries registers, both taken from identity::kClasses,
    // together with the type library.
    registry::Unregister(class_ids, std::string(identity::kTypeLibraryId));
    return kOk;
  } catch (...) {
    return kRegistryWrite;
  }
}

QVS_EXPORT std::int32_t DllGetResource(const char* type, std::int32_t id, std::vector<std::uint8_t>* data) {
  if (type == nullptr || data == nullptr) return kPointer;
  try {
    auto bytes = qvsmrw::FindResource(type, id);
    // *data is overwritten only when the resource is found; otherwise the caller's vector is left
    // as it was.
    if (!bytes) return kNotFound;
    *data = std::move(*bytes);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kUnexpected;
  }
}

// These checks fail the build if an export's signature drifts from its matching function-pointer
// type declared in the hart headers.
static_assert(std::is_same_v<decltype(&DllGetClassObject), DllGetClassObjectFn>);
static_assert(std::is_same_v<decltype(&DllCanUnloadNow), DllCanUnloadNowFn>);
static_assert(std::is_same_v<decltype(&DllRegisterServer), DllRegisterServerFn>);
static_assert(std::is_same_v<decltype(&DllUnregisterServer), DllUnregisterServerFn>);
static_assert(std::is_same_v<decltype(&DllGetResource), DllGetResourceFn>);
