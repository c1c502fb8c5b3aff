// Who the driver is: server and file names, class and interface identities, type library and
// version block. Everything is a compile-time constant; registration, the resources and
// KernelInformation all read it from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "qvs/hart/comps.hpp"

namespace qvsmrw::identity {

// ---- GUIDs --------------------------------------------------------------------------------------

// A GUID in its in-memory layout: Data1, Data2, Data3 little-endian, then Data4 as written.
using GuidBytes = std::array<std::uint8_t, 16>;

namespace detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in any letter case; anything else is nullopt.
constexpr std::optional<GuidBytes> ParseGuid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  text = text.substr(1, 36);
  GuidBytes written{};  // bytes in the order they are written
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = detail::HexDigit(text[i]);
    const int lo = i + 1 < text.size() ? detail::HexDigit(text[i + 1]) : -1;
    if (hi < 0 || lo < 0 || n == written.size()) return std::nullopt;
    written[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  if (n != written.size()) return std::nullopt;
  // Data1..Data3 are stored little-endian, Data4 byte for byte.
  constexpr std::array<std::size_t, 16> kOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  GuidBytes layout{};
  for (std::size_t i = 0; i < layout.size(); ++i) layout[i] = written[kOrder[i]];
  return layout;
}

// ---- server and type library --------------------------------------------------------------------

inline constexpr std::string_view kServerName = "QVSMRW_D11060401";
inline constexpr std::string_view kFileName = "QVSMRW_D11060401.dll";
inline constexpr std::string_view kTitle = "Raduvex I / KZT 13x / V2.1";
inline constexpr std::string_view kHelpFileName = "";

inline constexpr std::string_view kTypeLibraryId = "{12AC29BC-69F9-4A37-BED9-5AD2C5073AB8}";
inline constexpr std::string_view kTypeLibraryVersion = "1.0";
inline constexpr std::string_view kTypeLibraryLocale = "0x0409";
inline constexpr std::string_view kTypeLibraryPlatform = "win32";

inline constexpr std::string_view kThreadingModel = "Apartment";

struct TypeLibraryRef {
  std::string_view name;
  std::string_view id;
  std::string_view file_name;
};
inline constexpr TypeLibraryRef kHostTypeLibrary = {"QVSHartComps", qvs::hart::kHartCompsLibraryId,
                                                    qvs::hart::kHartCompsFileName};

// ---- the two creatable classes ------------------------------------------------------------------

struct Interface {
  std::string_view name;
  std::string_view id;
};

struct ClassInfo {
  std::string_view name;        // coclass name in the type library
  std::string_view class_id;
  std::string_view class_name;  // "<server>.<class>", the name a host may open the class by
  Interface default_interface;  // dual, no members of its own
  Interface host_interface;     // what the host calls
};

inline constexpr ClassInfo kKernelInformation = {
    "KernelInformation",
    "{FC89CCD3-31BE-419A-8B5F-E7D2662B53A8}",
    "QVSMRW_D11060401.KernelInformation",
    {"_KernelInformation", "{E3A140B2-763A-4652-BE0B-CBC5928BB527}"},
    {"IKernelInformation", "{4D50156D-83C6-443F-9E64-EA9E2CF0CB36}"},
};

inline constexpr ClassInfo kDataModel = {
    "DDDataModel",
    "{D75A54B6-3703-485B-8AB6-2BA4F5B0DD94}",
    "QVSMRW_D11060401.DDDataModel",
    {"_DDDataModel", "{32AAF7E4-C878-4384-B082-4B481EFCBAF9}"},
    {"IDDDataModel", "{A2BFC9E3-753C-4753-9783-141CAB744611}"},
};

inline constexpr std::array<ClassInfo, 2> kClasses = {kKernelInformation, kDataModel};

// ---- what KernelInformation reports -------------------------------------------------------------

inline constexpr std::string_view kDeviceName = "Raduvex I / KZT 13x / V2.1";
inline constexpr std::string_view kDeviceDescription = "Level (Microwave)";
inline constexpr std::string_view kManufacturerName = "Oskarlund";
inline constexpr std::string_view kLocalVersion = " 1.4.188.39";  // the leading blank is part of it

// ---- version block ------------------------------------------------------------------------------

struct Version {
  std::uint16_t major, minor, build, revision;
};

inline constexpr Version kFileVersion = {1, 4, 188, 39};
inline constexpr Version kProductVersion = {1, 4, 0, 188};
inline constexpr std::string_view kFileVersionText = "1.4.188.39";
inline constexpr std::string_view kProductVersionText = "1.4.0.188";
inline constexpr std::uint32_t kFileOs = 0x00000004;    // 32-bit Windows
inline constexpr std::uint32_t kFileType = 0x00000002;  // dynamic-link library
inline constexpr std::uint16_t kVersionLanguage = 0x0409;
inline constexpr std::uint16_t kVersionCodePage = 1200;  // UTF-16LE

struct Field {
  std::string_view key;
  std::string_view value;
};

// String fields of the version block, in the order they are written.
inline constexpr std::array<Field, 7> kVersionStrings = {{
    {"CompanyName", "Oskarlund"},
    {"ProductName", "Raduvex I / KZT 13x / V2.1"},
    {"FileVersion", "1.04.0188"},
    {"ProductVersion", "1.4.188.39"},
    {"InternalName", kServerName},
    {"OriginalFilename", kFileName},
    {"OLESelfRegister", ""},  // present and empty: announces self-registration
}};

// The value of one version string field; an unknown key does not compile where constant-evaluated.
constexpr std::string_view VersionString(std::string_view key) {
  for (const Field& f : kVersionStrings) {
    if (f.key == key) return f.value;
  }
  throw "no such version string field";
}

// The one string resource (not read by any operation).
inline constexpr std::int32_t kStringResourceId = 1000;
inline constexpr std::string_view kStringResource = "OSKARLUND";

// Every identity value as key/value text, for hosts and tools that list them.
std::span<const Field> Properties();

// ---- consistency checks -------------------------------------------------------------------------

namespace detail {
// True when `text` is "a.b.c.d" with the numbers of `v`.
constexpr bool SpellsVersion(std::string_view text, const Version& v) {
  const std::array<std::uint32_t, 4> want = {v.major, v.minor, v.build, v.revision};
  std::size_t part = 0;
  std::uint32_t value = 0;
  bool digits = false;
  for (char c : text) {
    if (c == '.') {
      if (!digits || part >= 3 || value != want[part]) return false;
      ++part;
      value = 0;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      digits = true;
    } else {
      return false;
    }
  }
  return digits && part == 3 && value == want[3];
}

constexpr bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}

constexpr bool NamesClass(const ClassInfo& c) {
  return c.class_name.size() == kServerName.size() + 1 + c.name.size() && c.class_name.starts_with(kServerName) &&
         c.class_name[kServerName.size()] == '.' && c.class_name.ends_with(c.name);
}
}  // namespace detail

static_assert(ParseGuid(kTypeLibraryId) && ParseGuid(kHostTypeLibrary.id));
static_assert(ParseGuid(kKernelInformation.class_id) && ParseGuid(kKernelInformation.default_interface.id) &&
              ParseGuid(kKernelInformation.host_interface.id));
static_assert(ParseGuid(kDataModel.class_id) && ParseGuid(kDataModel.default_interface.id) &&
              ParseGuid(kDataModel.host_interface.id));
static_assert(detail::NamesClass(kKernelInformation) && detail::NamesClass(kDataModel));
static_assert(kLocalVersion.starts_with(' ') && detail::SpellsVersion(kLocalVersion.substr(1), kFileVersion));
static_assert(detail::SpellsVersion(kFileVersionText, kFileVersion) &&
              detail::SpellsVersion(kProductVersionText, kProductVersion));
static_assert(detail::SpellsVersion(VersionString("ProductVersion"), kFileVersion));
static_assert([] {
  for (const Field& f : kVersionStrings) {
    if (!detail::IsAscii(f.key) || !detail::IsAscii(f.value)) return false;  // written as UTF-16 unit by unit
  }
  return true;
}());

}  // namespace qvsmrw::identity
