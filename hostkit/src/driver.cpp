/*
 * Loads a driver shared library with dlopen, binds its five exported entry points and wraps them,
 * so callers get class factories, kernel information and data model objects, registration calls
 * and resources. Load looks up every symbol at once and throws HostFailure on the first one that
 * is missing, so a returned library has all five pointers set. LoadRegistered first turns a class
 * id or name into a server path through the registry. The library unloads only when the driver's
 * DllCanUnloadNow answers kOk, whether asked directly or from the destructor.
 */
#include "hostkit/driver.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "qvs/hart/registry.hpp"

namespace hostkit {

// The environment variable is used only when it is set and not empty; an empty value falls back to
// the build-time path.
std::string DefaultDriverPath() {
  if (const char* env = std::getenv("QVSMRW_DRIVER"); env && *env) return env;
  return HOSTKIT_DRIVER_PATH;
}

namespace {

// Formats a result code as eight uppercase hex digits; the cast to unsigned makes a negative code
// print as its two's-complement bits instead of with a minus sign.
std::string Hex(std::int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

template <class Fn>
Fn Symbol(void* handle, const char* name, const std::string& path) {
  // A missing symbol throws instead of returning null, so callers never store an unbound function
  // pointer.
  void* symbol = dlsym(handle, name);
  if (!symbol) throw HostFailure(path + ": no entry point " + name);
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

std::shared_ptr<DriverLibrary> DriverLibrary::Load(const std::string& path) {
  std::shared_ptr<DriverLibrary> library(new DriverLibrary(path));
  // RTLD_NOW resolves all of the library's undefined symbols at load time, so a broken driver
  // fails here and not at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
  library->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library->handle_) {
    const char* error = dlerror();
    throw HostFailure("cannot load driver " + path + ": " + (error ? error : "unknown error"));
  }
  library->get_class_object_ = Symbol<DllGetClassObjectFn>(library->handle_, "DllGetClassObject", path);
  library->can_unload_now_ = Symbol<DllCanUnloadNowFn>(library->handle_, "DllCanUnloadNow", path);
  library->register_server_ = Symbol<DllRegisterServerFn>(library->handle_, "DllRegisterServer", path);
  library->unregister_server_ = Symbol<DllUnregisterServerFn>(library->handle_, "DllUnregisterServer", path);
  library->get_resource_ = Symbol<DllGetResourceFn>(library->handle_, "DllGetResource", path);
  return library;
}

std::shared_ptr<DriverLibrary> DriverLibrary::LoadRegistered(const std::string& class_id_or_name) {
  auto entry = hart::registry::FindClass(class_id_or_name);
  if (!entry) throw HostFailure("no registered class " + class_id_or_name + " in " + hart::registry::Path());
  return Load(entry->server_path);
}

DriverLibrary::~DriverLibrary() {
  // Objects of the library may still be alive in the host: then the library stays loaded.
  UnloadIfUnused();
}

std::int32_t DriverLibrary::GetClassObject(const std::string& class_id_or_name,
                                           hart::Ref<hart::IClassFactory>* factory) const {
  // After UnloadIfUnused has closed the handle, the stored function pointers point into unmapped
  // code, so the call is refused here.
  if (!handle_) throw HostFailure(path_ + " is not loaded");
  return get_class_object_(class_id_or_name.c_str(), factory);
}

hart::Ref<hart::IClassFactory> DriverLibrary::ClassFactory(const std::string& class_id_or_name) const {
  hart::Ref<hart::IClassFactory> factory;
  std::int32_t result = GetClassObject(class_id_or_name, &factory);
  // A success code with a null factory also counts as a refusal, so ClassFactory always returns a
  // usable factory or throws.
  if (result != hart::kOk || !factory)
    throw HostFailure("driver " + path_ + " refuses class " + class_id_or_name + " (" + Hex(result) + ")");
  return factory;
}

hart::Ref<hart::IKernelInformation> DriverLibrary::CreateKernelInformation() const {
  return hart::As<hart::IKernelInformation>(ClassFactory(kKernelInformationClass)->CreateInstance());
}

hart::Ref<hart::IDDDataModel> DriverLibrary::CreateDataModel() const {
  return hart::As<hart::IDDDataModel>(ClassFactory(kDataModelClass)->CreateInstance());
}

// Returns false once unloaded, without calling into the library.
bool DriverLibrary::CanUnloadNow() const { return handle_ && can_unload_now_() == hart::kOk; }

std::int32_t DriverLibrary::RegisterServer() const { return register_server_(); }
std::int32_t DriverLibrary::UnregisterServer() const { return unregister_server_(); }

std::optional<std::vector<std::uint8_t>> DriverLibrary::Resource(const std::string& type, std::int32_t id) const {
  std::vector<std::uint8_t> data;
  if (get_resource_(type.c_str(), id, &data) != hart::kOk) return std::nullopt;
  return data;
}

// When the handle is cleared, later GetClassObject calls throw, and a repeated unload does nothing
// and returns false.
bool DriverLibrary::UnloadIfUnused() {
  if (!handle_ || can_unload_now_() != hart::kOk) return false;
  dlclose(handle_);
  handle_ = nullptr;
  return true;
}

}  // namespace hostkit
