// The page's files, built into ddhost (cmake/embed_files.cmake writes the table).
#pragma once

#include <span>
#include <string_view>

namespace ddhost::web {

struct EmbeddedFile {
  std::string_view path;  // "/index.html"
  std::string_view content;
};

std::span<const EmbeddedFile> EmbeddedFiles();

}  // namespace ddhost::web
