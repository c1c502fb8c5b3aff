// Reading a version block resource (VS_VERSIONINFO).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hostkit {

struct VersionInfo {
  std::string file_version;     // fixed, "1.4.188.39"
  std::string product_version;  // fixed
  std::uint32_t file_type = 0;
  std::uint32_t file_os = 0;
  std::string language;         // "040904B0"
  std::vector<std::pair<std::string, std::string>> strings;  // in block order
};

// HostFailure when the block is malformed.
VersionInfo ParseVersionInfo(const std::vector<std::uint8_t>& block);

// "{FC89CCD3-31BE-419A-8B5F-E7D2662B53A8}" from a 16-byte identity in its standard layout.
std::string GuidText(const std::uint8_t* bytes);

}  // namespace hostkit
