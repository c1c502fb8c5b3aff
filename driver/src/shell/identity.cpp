/*
 * Lists every identity constant as key/value text for Properties(), in one fixed order: server and
 * type library, host library, threading model, each class with its interfaces, device data, the
 * version block and the string resource. The version string fields are fetched through
 * VersionString, so a key missing from kVersionStrings stops compilation.
 */
#include "shell/identity.hpp"

namespace qvsmrw::identity {
namespace {

// Most values point at the constants in identity.hpp and change with them. The four fixed texts
// for file type, file OS, language and code page are written out by hand and are not derived from
// the numeric constants.
constexpr Field kProperties[] = {
    {"ServerName", kServerName},
    {"FileName", kFileName},
    {"Title", kTitle},
    {"HelpFile", kHelpFileName},
    {"TypeLibrary.Id", kTypeLibraryId},
    {"TypeLibrary.Version", kTypeLibraryVersion},
    {"TypeLibrary.Locale", kTypeLibraryLocale},
    {"TypeLibrary.Platform", kTypeLibraryPlatform},
    {"HostTypeLibrary.Name", kHostTypeLibrary.name},
    {"HostTypeLibrary.Id", kHostTypeLibrary.id},
    {"HostTypeLibrary.FileName", kHostTypeLibrary.file_name},
    {"ThreadingModel", kThreadingModel},
    {"KernelInformation.ClassId", kKernelInformation.class_id},
    {"KernelInformation.ClassName", kKernelInformation.class_name},
    {"KernelInformation.DefaultInterface", kKernelInformation.default_interface.name},
    {"KernelInformation.DefaultInterfaceId", kKernelInformation.default_interface.id},
    {"KernelInformation.HostInterface", kKernelInformation.host_interface.name},
    {"KernelInformation.HostInterfaceId", kKernelInformation.host_interface.id},
    {"DDDataModel.ClassId", kDataModel.class_id},
    {"DDDataModel.ClassName", kDataModel.class_name},
    {"DDDataModel.DefaultInterface", kDataModel.default_interface.name},
    {"DDDataModel.DefaultInterfaceId", kDataModel.default_interface.id},
    {"DDDataModel.HostInterface", kDataModel.host_interface.name},
    {"DDDataModel.HostInterfaceId", kDataModel.host_interface.id},
    {"DeviceName", kDeviceName},
    {"DeviceDescription", kDeviceDescription},
    {"ManufacturerName", kManufacturerName},
    {"LocalVersion", kLocalVersion},
    {"Version.FileVersion", kFileVersionText},
    {"Version.ProductVersion", kProductVersionText},
    {"Version.FileType", "DLL"},
    {"Version.FileOS", "Windows32"},
    {"Version.Language", "0x0409"},
    {"Version.CodePage", "1200"},
    {"Version.CompanyName", VersionString("CompanyName")},
    {"Version.ProductName", VersionString("ProductName")},
    {"Version.FileVersionString", VersionString("FileVersion")},
    {"Version.ProductVersionString", VersionString("ProductVersion")},
    {"Version.InternalName", VersionString("InternalName")},
    {"Version.OriginalFilename", VersionString("OriginalFilename")},
    {"Version.OLESelfRegister", VersionString("OLESelfRegister")},
    {"String.1000", kStringResource},
};

// Changing kFileType, kFileOs, the language, the code page or the string resource id stops the
// build here until the hand-written text entries above are brought in line.
static_assert(kFileType == 2 && kFileOs == 4 && kVersionLanguage == 0x0409 && kVersionCodePage == 1200 &&
              kStringResourceId == 1000,
              "the listing above spells these out");

}  // namespace

// The span views the static array, so it stays valid for the whole run, and callers see the
// entries in the order listed.
std::span<const Field> Properties() { return kProperties; }

}  // namespace qvsmrw::identity
