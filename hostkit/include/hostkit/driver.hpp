// Loading a driver component: by path, or by class identity or class name through the registry.
// Everything goes through the library's entry points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostkit/base/failure.hpp"
#include "qvs/hart/comps.hpp"

namespace hostkit {

namespace hart = qvs::hart;

// The driver library that the build produced (or $QVSMRW_DRIVER when set).
std::string DefaultDriverPath();

class DriverLibrary {
 public:
  // dlopen()s the library and looks up its entry points; HostFailure when that fails.
  static std::shared_ptr<DriverLibrary> Load(const std::string& path);
  // Finds the class in the registry and loads the library that serves it.
  static std::shared_ptr<DriverLibrary> LoadRegistered(const std::string& class_id_or_name);
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;

  const std::string& Path() const { return path_; }

  // DllGetClassObject, then CreateInstance; HostFailure with the result code when refused.
  hart::Ref<hart::IClassFactory> ClassFactory(const std::string& class_id_or_name) const;
  std::int32_t GetClassObject(const std::string& class_id_or_name, hart::Ref<hart::IClassFactory>* factory) const;
  hart::Ref<hart::IKernelInformation> CreateKernelInformation() const;
  hart::Ref<hart::IDDDataModel> CreateDataModel() const;

  bool CanUnloadNow() const;
  std::int32_t RegisterServer() const;
  std::int32_t UnregisterServer() const;
  std::optional<std::vector<std::uint8_t>> Resource(const std::string& type, std::int32_t id) const;

  // Closes the library when nothing of it is alive any more; returns whether it was closed.
  bool UnloadIfUnused();
  bool Loaded() const { return handle_ != nullptr; }

 private:
  explicit DriverLibrary(std::string path) : path_(std::move(path)) {}
  std::string path_;
  void* handle_ = nullptr;
  DllGetClassObjectFn get_class_object_ = nullptr;
  DllCanUnloadNowFn can_unload_now_ = nullptr;
  DllRegisterServerFn register_server_ = nullptr;
  DllUnregisterServerFn unregister_server_ = nullptr;
  DllGetResourceFn get_resource_ = nullptr;
};

// The class names of this driver.
inline constexpr const char* kKernelInformationClass = "QVSMRW_D11060401.KernelInformation";
inline constexpr const char* kDataModelClass = "QVSMRW_D11060401.DDDataModel";

}  // namespace hostkit
