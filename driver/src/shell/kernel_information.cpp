/*
 * Answers the host's questions about the driver: its names, version, server path, help file, icons
 * and standard menu slots, mostly from compile-time identity constants. Icons are rendered on each
 * request from the library's resources. The menu answers come from a fixed slot table.
 * LoadedFilePath finds the image this code was loaded from by looking up one of its own function
 * addresses, and LoadedFileFolder and ServerPath build on it. Each KernelInformation object also
 * derives from Counted, so it counts as live while the host holds it.
 */
#include "shell/kernel_information.hpp"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "shell/identity.hpp"
#include "shell/lifetime.hpp"
#include "shell/resources.hpp"

namespace qvsmrw {
namespace {

using qvs::hart::IPicture;
using qvs::hart::Ref;

struct MenuSlot {
  std::int32_t menu_id;
  std::string_view menu;
};

// The host's standard menu slots and the menus of this driver that fill them.
constexpr std::array<MenuSlot, 12> kStdMenuEntries = {{
    {1, "UPLOAD_MENU_DTM"},
    {2, "menu_Print_Offline"},
    {3, "menu_Print_Online"},
    {4, "__QVS__process_variables"},
    {5, "__QVS__process_variables"},
    {6, "__QVS__status_display"},
    {7, ""},
    {8, ""},
    {9, ""},
    {10, ""},
    {11, "menu_Simulation"},
    {12, "__QVS__connection_menu"},
}};

// Calls value() on FindResource's result, which throws if the id has no icon; both ids used below
// are among those FindResource builds.
Ref<IPicture> IconPicture(std::int32_t id) {
  return qvs::hart::NewPictureFromIcon(FindResource(kIconGroupType, id).value());
}

class KernelInformation final : public qvs::hart::ObjectBase, public qvs::hart::IKernelInformation, public Counted {
 public:
  std::string_view KindName() const override { return "KernelInformation"; }

  std::string DeviceName() override { return std::string(identity::kDeviceName); }
  std::string DeviceDescription() override { return std::string(identity::kDeviceDescription); }
  std::string ManufacturerName() override { return std::string(identity::kManufacturerName); }
  std::string GetLocalVersion() override { return std::string(identity::kLocalVersion); }
  std::string ServerName() override { return std::string(identity::kFileName); }
  std::string ServerPath() override { return LoadedFileFolder(); }

  std::string ExternalHelpFile() override {
    if (identity::kHelpFileName.empty()) return {};
    // Joins with a backslash, the host's path separator, whatever separator LoadedFileFolder
    // produced.
    return ServerPath() + "\\" + std::string(identity::kHelpFileName);
  }

  Ref<IPicture> DeviceIcon() override { return IconPicture(kDeviceIconId); }
  Ref<IPicture> ManufacturerIcon() override { return IconPicture(kManufacturerIconId); }

  // Linear search of the twelve slots: slots 7 to 10 and any unknown id give an empty string, and
  // slots 4 and 5 both name the same process-variables menu.
  std::string StdMenuEntry(std::int32_t MenuId) override {
    for (const MenuSlot& slot : kStdMenuEntries) {
      if (slot.menu_id == MenuId) return std::string(slot.menu);
    }
    return {};
  }

  // The driver offers no extended menu entries.
  std::string ExtMenuEntry(std::int32_t /*Index*/) override { return {}; }
  void GetExtMenuDescription(std::int32_t /*Index*/, std::int32_t& /*ApplicationID*/, std::string& /*Name*/,
                             std::string& /*Description*/) override {}
};

}  // namespace

Ref<qvs::hart::IKernelInformation> NewKernelInformation() {
  return Ref<qvs::hart::IKernelInformation>(std::make_shared<KernelInformation>());
}

std::string LoadedFilePath() {
  // Any function of this file lies in the loaded image we are asked about.
  Dl_info info{};
  // dladdr on the address of this very function reports the file of the image that contains it,
  // whether a shared library or the program itself.
  if (dladdr(reinterpret_cast<const void*>(&LoadedFilePath), &info) == 0 || info.dli_fname == nullptr) return {};
  // A program's own name comes as it was started (possibly relative); make it absolute.
  std::error_code ec;
  const auto path = std::filesystem::absolute(info.dli_fname, ec);
  // If making it absolute fails, the name is returned as dladdr reported it.
  if (ec) return info.dli_fname;
  return path.lexically_normal().string();
}

std::string LoadedFileFolder() {
  const std::filesystem::path file = LoadedFilePath();
  // When LoadedFilePath fails it returns an empty path, whose parent_path is also empty, so the
  // folder is empty too.
  return file.parent_path().string();
}

}  // namespace qvsmrw
