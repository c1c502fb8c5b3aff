// The HART frame decoder on any bytes. A frame it reads must encode again to a frame that reads
// back the same (type, address form, address, command, data), and the text for people must not
// fail on it; anything else it must refuse with a FrameError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "hostkit/wire/frame.hpp"

using namespace hostkit::comm;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Frame frame;
  try {
    frame = ParseFrame(ByteView(data, size));
  } catch (const FrameError&) {
    return 0;
  }
  Check(frame.address.size() == (frame.long_address ? 5u : 1u), "an address of the wrong size", input);
  Check(frame.data.size() <= kMaxData, "more data than a frame carries", input);
  Check(!Summary(frame).empty(), "an empty summary", input);
  Bytes again;
  try {
    again = EncodeFrame(frame);
  } catch (const FrameError&) {
    fuzz::Fail("a frame that was read cannot be written", input);
  }
  Frame back = ParseFrame(again);
  Check(back.type == frame.type && back.long_address == frame.long_address && back.address == frame.address &&
            back.command == frame.command && back.data == frame.data,
        "a frame does not read back as it was written", input);
  return 0;
}
