// A failed expectation in a fuzz target: print what was wrong and abort, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Fail(std::string_view what, std::string_view input) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n  input (%zu bytes): \"", static_cast<int>(what.size()), what.data(),
               input.size());
  for (unsigned char c : input) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') std::fputc(c, stderr);
    else std::fprintf(stderr, "\\x%02x", c);
  }
  std::fputs("\"\n", stderr);
  std::abort();
}

inline void Check(bool ok, std::string_view what, std::string_view input) {
  if (!ok) Fail(what, input);
}

}  // namespace fuzz
