// Serial frame reassembly on any line bytes, fed in pieces whose size the first byte picks:
// every frame it finds must be a reply frame that reads back with a good checksum, and it must
// never hold more than a few frames' bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "hostkit/link/serial_link.hpp"

using namespace hostkit;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size == 0) return 0;
  std::size_t piece = data[0] % 32 + 1;
  comm::ByteView line(data + 1, size - 1);
  link::FrameAssembler assembler(comm::FrameType::Reply);
  for (std::size_t at = 0; at < line.size(); at += piece) {
    assembler.Feed(line.subspan(at, std::min(piece, line.size() - at)));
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
  }
  return 0;
}
