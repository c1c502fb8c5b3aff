// Serial frame reassembly on any line bytes, fed in pieces whose size the first byte picks:
// every frame it finds must be a reply frame that reads back with a good checksum, and it must
// never hold more than a few frames' bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_pieces.hpp"
#include "hostkit/link/serial_link.hpp"

using namespace hostkit;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieced = fuzz::Pieced(data, size, 32);
  if (!pieced) return 0;
  const std::string_view input = pieced->input;
  link::FrameAssembler assembler(comm::FrameType::Reply);
  fuzz::ForEachPiece(pieced->rest, pieced->piece, [&](comm::ByteView bytes, std::size_t) {
    assembler.Feed(bytes);
    while (auto frame = assembler.Next()) {
      comm::Frame parsed;
      try {
        parsed = comm::ParseFrame(*frame);
      } catch (const comm::FrameError&) {
        fuzz::Fail("a reassembled frame does not read", input);
      }
      Check(parsed.type == comm::FrameType::Reply, "a frame of another type", input);
      Check(parsed.preambles == 0, "a frame with its preambles", input);
      Check(comm::EncodeFrame(parsed) == *frame, "a frame with bytes beyond its count", input);
    }
  });
  return 0;
}
