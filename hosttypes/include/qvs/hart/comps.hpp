// QVSHartComps: what a driver component implements (IKernelInformation, IDDDataModel), the
// picture objects of its icons, and the in-process component binding (class factory, entry
// points, result codes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvs/hart/types.hpp"

namespace qvs::hart {

// Identity of the host type library the drivers reference.
inline constexpr std::string_view kHartCompsLibraryId = "{5E86A626-92F9-11D4-80F3-00E0291221F9}";
inline constexpr std::string_view kHartCompsFileName = "QVSHartComps.dll";

// Result codes of the component binding.
enum HResult : std::int32_t {
  kOk = 0,
  kFalse = 1,
  kClassNotAvailable = static_cast<std::int32_t>(0x80040111u),  // no such class in this library
  kInvalidArgument = static_cast<std::int32_t>(0x80070057u),
  kPointer = static_cast<std::int32_t>(0x80004003u),
  kNotFound = static_cast<std::int32_t>(0x80070490u),            // no such resource
  kRegistryWrite = static_cast<std::int32_t>(0x80040154u),       // registration could not be stored
};

// A picture: an image of 24 bits per pixel.
class IPicture : public virtual IObject {
 public:
  ~IPicture() override;  // defined in the host type library (see QVS_INTERFACE)
  static constexpr std::string_view kInterface = "IPicture";
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  virtual std::int32_t BitsPerPixel() const = 0;
  // Pixels top row first, 3 bytes each in red, green, blue order.
  virtual const std::vector<std::uint8_t>& Pixels() const = 0;
  // Write the picture as a file; HostError when the file cannot be written.
  virtual void SaveBmp(const std::string& path) const = 0;
  virtual void SavePng(const std::string& path) const = 0;
};

// A new picture from an icon resource (the .ico layout: one image, 24 bits per pixel).
Ref<IPicture> NewPictureFromIcon(const std::vector<std::uint8_t>& icon);

class IKernelInformation : public virtual IObject {
 public:
  ~IKernelInformation() override;  // defined in the host type library (see QVS_INTERFACE)
  static constexpr std::string_view kInterface = "IKernelInformation";
  virtual std::string DeviceName() = 0;
  virtual std::string DeviceDescription() = 0;
  virtual std::string ManufacturerName() = 0;
  virtual std::string GetLocalVersion() = 0;
  virtual std::string ServerName() = 0;
  virtual std::string ServerPath() = 0;
  virtual std::string ExternalHelpFile() = 0;
  virtual Ref<IPicture> DeviceIcon() = 0;
  virtual Ref<IPicture> ManufacturerIcon() = 0;
  virtual std::string StdMenuEntry(std::int32_t MenuId) = 0;
  virtual std::string ExtMenuEntry(std::int32_t Index) = 0;
  virtual void GetExtMenuDescription(std::int32_t Index, std::int32_t& ApplicationID, std::string& Name,
                                     std::string& Description) = 0;
};

using Kernel = Ref<IKernel>;
using ComponentModel = Ref<IComponentModel>;
using ItemReferenceList = Ref<IItemReferenceList>;
using Object = Ref<IObject>;

class IDDDataModel : public virtual IObject {
 public:
  ~IDDDataModel() override;  // defined in the host type library (see QVS_INTERFACE)
  static constexpr std::string_view kInterface = "IDDDataModel";
  virtual void InitVariables(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                             const ItemReferenceList& RelationList) = 0;
  virtual void InitCommands(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                            const ItemReferenceList& RelationList) = 0;
  virtual void InitMenus(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                         const ItemReferenceList& RelationList) = 0;
  virtual void InitEditDisplays(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                                const ItemReferenceList& RelationList) = 0;
  virtual void InitMethods(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                           const ItemReferenceList& RelationList) = 0;
  virtual void InitRelations(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                             const ItemReferenceList& RelationList) = 0;
  virtual void InitArrays(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                          const ItemReferenceList& RelationList) = 0;
  virtual void InitCollections(const ComponentModel& ComponentModel, const ItemReferenceList& CommandList,
                               const ItemReferenceList& RelationList) = 0;

  // `Obj` is passed by reference: on return it holds the object the operation returns.
  virtual Object ComputeVarAttrs(const Kernel& Kernel, const ComponentModel& ComponentModel, const std::string& Name,
                                 Object& Obj) = 0;
  virtual Object ComputeVarType(const Kernel& Kernel, const ComponentModel& ComponentModel, const std::string& Name,
                                Object& Obj) = 0;
  virtual bool ComputeVarValidity(const Kernel& Kernel, const ComponentModel& ComponentModel, const std::string& Name,
                                  Object& Obj) = 0;
  virtual Object ComputeCmdAttrs(const Kernel& Kernel, const ComponentModel& ComponentModel, const std::string& Name,
                                 Object& Obj) = 0;
  virtual Object ComputeMenuAttrs(const Kernel& Kernel, const ComponentModel& ComponentModel, const std::string& Name,
                                  Object& Obj) = 0;
  virtual Object ComputeEditDisplayAttrs(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                         const std::string& Name, Object& Obj) = 0;
  virtual Object ComputeMethodAttrs(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                    const std::string& Name, Object& Obj) = 0;
  virtual bool ComputeMethodValidity(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                     const std::string& Name, Object& Obj) = 0;
  virtual void ExecuteMethodBody(const Kernel& Kernel, const ComponentModel& ComponentModel, const std::string& Name,
                                 Object& Obj, bool& InAbort) = 0;
  virtual Object ComputeRefreshSpecifier(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                         const std::string& Name, Object& Obj) = 0;
  virtual Object ComputeUnitSpecifier(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                      const std::string& Name, Object& Obj) = 0;
  virtual Object ComputeWriteAsOneSpecifier(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                            const std::string& Name, Object& Obj) = 0;
  virtual Object ComputeArrayAttrs(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                   const std::string& Name, Object& Obj) = 0;
  virtual Object ComputeCollectionAttrs(const Kernel& Kernel, const ComponentModel& ComponentModel,
                                        const std::string& Name, Object& Obj) = 0;
  virtual Ref<IGeneralCollection> GetCompilerAttrs() = 0;
};

// Creates objects of one class of a component.
class IClassFactory : public virtual IObject {
 public:
  ~IClassFactory() override;  // defined in the host type library (see QVS_INTERFACE)
  static constexpr std::string_view kInterface = "IClassFactory";
  virtual Ref<IObject> CreateInstance() = 0;
  virtual void LockServer(bool lock) = 0;
};

}  // namespace qvs::hart

// Entry points of a component library (C linkage, looked up by name):
//   DllGetClassObject(class identity "{...}" or class name, factory out) -> HResult
//   DllCanUnloadNow() -> kOk when nothing of the library is alive, else kFalse
//   DllRegisterServer() / DllUnregisterServer() -> HResult
//   DllGetResource(type, id, bytes out) -> HResult: the resources carried in the library
extern "C" {
using DllGetClassObjectFn = std::int32_t (*)(const char* class_id, qvs::hart::Ref<qvs::hart::IClassFactory>* factory);
using DllCanUnloadNowFn = std::int32_t (*)();
using DllRegisterServerFn = std::int32_t (*)();
using DllUnregisterServerFn = std::int32_t (*)();
using DllGetResourceFn = std::int32_t (*)(const char* type, std::int32_t id, std::vector<std::uint8_t>* data);
}
