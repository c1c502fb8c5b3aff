// Reading capture files with tshark, the independent decoder of our HART-IP traffic.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace hostkit::test {

inline std::optional<std::string> RunTshark(const std::string& arguments) {
  std::string tshark = TSHARK_EXECUTABLE;
  if (tshark.empty() || tshark.ends_with("-NOTFOUND")) return std::nullopt;
  std::string command = "'" + tshark + "' " + arguments + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

// One row per packet, one column per field; nullopt without tshark.
inline std::optional<std::vector<std::vector<std::string>>> TsharkFields(const std::string& path,
                                                                         const std::vector<std::string>& fields) {
  std::string arguments = "-r '" + path + "' -T fields -E separator=/t";
  for (const auto& f : fields) arguments += " -e " + f;
  auto out = RunTshark(arguments);
  if (!out) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < out->size()) {
    std::size_t end = out->find('\n', start);
    if (end == std::string::npos) end = out->size();
    std::vector<std::string> row;
    std::size_t cell = start;
    for (std::size_t i = start; i <= end; ++i) {
      if (i == end || (*out)[i] == '\t') {
        row.push_back(out->substr(cell, i - cell));
        cell = i + 1;
      }
    }
    rows.push_back(std::move(row));
    start = end + 1;
  }
  return rows;
}

// Packets matching a display filter; -1 without tshark.
inline int TsharkCount(const std::string& path, const std::string& filter) {
  auto out = RunTshark("-r '" + path + "' -Y '" + filter + "'");
  if (!out) return -1;
  int lines = 0;
  for (char c : *out) lines += c == '\n';
  return lines;
}

}  // namespace hostkit::test
