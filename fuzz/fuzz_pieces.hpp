// Inputs whose first byte picks how the rest is cut into pieces, so that one input also tries
// the same bytes arriving in reads of every size (stream framers, frame reassembly).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hostkit/wire/codec.hpp"

namespace fuzz {

struct PiecedInput {
  std::string_view input;        // the whole input, for a check's message
  std::size_t piece = 1;         // 1 to `most` bytes
  hostkit::comm::ByteView rest;  // what follows the first byte
};

// Nothing for an empty input.
inline std::optional<PiecedInput> Pieced(const std::uint8_t* data, std::size_t size, std::size_t most) {
  if (size == 0) return std::nullopt;
  return PiecedInput{std::string_view(reinterpret_cast<const char*>(data), size), data[0] % most + 1,
                     hostkit::comm::ByteView(data + 1, size - 1)};
}

// `each(piece_bytes, offset)` for every piece of `bytes`, in order; the last may be shorter.
template <class Each>
void ForEachPiece(hostkit::comm::ByteView bytes, std::size_t piece, Each&& each) {
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    each(bytes.subspan(at, std::min(piece, bytes.size() - at)), at);
}

}  // namespace fuzz
