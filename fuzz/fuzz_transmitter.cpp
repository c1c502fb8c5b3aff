// The simulated transmitter on any request bytes, as a device on the loop sees them. It either
// stays silent or answers with a reply frame that reads back: a reply to the same command, with
// response code and status, at most 255 data bytes. Its state must still save after any request.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "hostkit/device/simulated_transmitter.hpp"

using namespace hostkit::comm;
using fuzz::Check;
using hostkit::device::SimulatedTransmitter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // A fixed clock: the same input gives the same answer. Each input starts from one device made
  // once (building a device's parameter table costs more than answering a request), assigned over
  // the one the input before used, whose map nodes it reuses.
  static const SimulatedTransmitter kFresh([] { return 1'700'000'000.0; });
  static SimulatedTransmitter device = kFresh;
  device = kFresh;
  // The request bytes as they came, and once more as a well-formed frame to the device's unique
  // address, so that commands get past the address check.
  Bytes framed;
  if (size >= 1) {
    Frame f;
    f.type = FrameType::Request;
    f.long_address = true;
    f.address = WithMaster(device.UniqueAddress());
    f.command = data[0];
    f.data.assign(data + 1, data + std::min<std::size_t>(size, kMaxData + 1));
    f.preambles = 5;
    framed = EncodeFrame(f);
  }
  for (ByteView request : {ByteView(data, size), ByteView(framed)}) {
    std::optional<Bytes> reply;
    try {
      reply = device.HandleFrame(request);
    } catch (const std::exception& e) {
      fuzz::Fail(std::string("the device threw: ") + e.what(), input);
    }
    if (!reply) continue;
    Frame got;
    try {
      got = ParseFrame(*reply);
    } catch (const FrameError& e) {
      fuzz::Fail(std::string("an unreadable reply: ") + e.what(), input);
    }
    Check(got.type == FrameType::Reply, "a reply that is no reply frame", input);
    Check(got.data.size() >= 2, "a reply without response code and status", input);
    Frame asked;
    try {
      asked = ParseFrame(request);
    } catch (const FrameError& e) {
      fuzz::Fail(std::string("an answer to a frame the decoder refuses: ") + e.what(), input);
    }
    Check(got.command == asked.command, "a reply to another command", input);
  }
  Check(device.SaveState().is_object(), "the state no longer saves", input);
  return 0;
}
