// The simulated transmitter's state file, any text. Text that is no JSON is refused by the
// parser; JSON the device cannot use is refused with a StateError that leaves the device as it
// was; state it accepts saves again and loads back to the same state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_check.hpp"
#include "hostkit/device/simulated_transmitter.hpp"

using fuzz::Check;
using hostkit::device::SimulatedTransmitter;
using hostkit::device::StateError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  nlohmann::json state = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (state.is_discarded()) return 0;

  auto clock = [] { return 1'700'000'000.0; };
  SimulatedTransmitter device(clock);
  const auto before = device.SaveState();
  try {
    device.LoadState(state, "fuzz.json");
  } catch (const StateError& e) {
    Check(std::string_view(e.what()).starts_with("fuzz.json"), "a refusal that does not name the file", input);
    Check(device.SaveState() == before, "a refused state changed the device", input);
    return 0;
  } catch (const std::exception& e) {
    fuzz::Fail(std::string("a refusal that is no StateError: ") + e.what(), input);
  }
  const auto saved = device.SaveState();
  SimulatedTransmitter again(clock);
  try {
    again.LoadState(nlohmann::json::parse(saved.dump()), "saved.json");
  } catch (const std::exception& e) {
    fuzz::Fail(std::string("a saved state does not load: ") + e.what(), input);
  }
  Check(again.SaveState() == saved, "a saved state loads back different", input);
  return 0;
}
