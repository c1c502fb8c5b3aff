// The resources carried in the library: two icons, one string, the interface identities of the
// two classes, a type library description and the version block. Each is built when asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvsmrw {

inline constexpr std::string_view kIconGroupType = "ICON_GROUP";
inline constexpr std::string_view kStringType = "STRING";
inline constexpr std::string_view kKernelInformationIidType = "_IID_KERNELINFORMATION";
inline constexpr std::string_view kDataModelIidType = "_IID_DDDATAMODEL";
inline constexpr std::string_view kVersionType = "VERSION";
inline constexpr std::string_view kTypeLibraryType = "TYPELIB";

inline constexpr std::int32_t kManufacturerIconId = 100;  // 32x32, 24 bits per pixel
inline constexpr std::int32_t kDeviceIconId = 101;        // 48x48, 24 bits per pixel

// The bytes of one resource; nullopt when the library carries no resource of that type and id.
// Icons are complete .ico files, the string is UTF-8, the version block is a VS_VERSIONINFO
// structure, the type library an IDL text.
std::optional<std::vector<std::uint8_t>> FindResource(std::string_view type, std::int32_t id);

}  // namespace qvsmrw
