// The host's side of a HART exchange with replies from a device that misbehaves: the first byte
// picks one of the driver's commands, the second whether the rest comes back as the raw reply
// bytes or as the data of a well-formed reply frame (so the reply codec sees them). Every other
// exchange is answered by the simulated transmitter. Send must never throw: a reply it cannot
// use is an outcome with a reason.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/session/hart_channel.hpp"
#include "commands/command_table.hpp"

namespace {

using namespace hostkit::comm;
using fuzz::Check;
using hostkit::device::SimulatedTransmitter;

using qvsmrw::kCommands;

// The device as the host sees it: the simulated transmitter answers, except the one command an
// input picks, which gets the input's reply.
class FuzzedTransport final : public hostkit::device::Transport {
 public:
  explicit FuzzedTransport(const SimulatedTransmitter& device) : device_(device) {}
  void Arm(std::optional<std::uint8_t> command, bool raw, ByteView reply) {
    command_ = command;
    raw_ = raw;
    reply_ = reply;
  }
  // The device as it was before the input, when a request may have changed it (a command the
  // device does not only read).
  void Restore(const SimulatedTransmitter& device) {
    if (changed_) device_ = device;
    changed_ = false;
  }
  std::optional<Bytes> Exchange(ByteView request) override {
    Frame asked = ParseFrame(request);  // the host's own frame: it must read
    changed_ = changed_ || !SimulatedTransmitter::OnlyReads(asked.command);
    auto real = device_.HandleFrame(request);
    if (asked.command != command_) return real;
    if (raw_) return Bytes(reply_.begin(), reply_.end());
    Frame f;
    f.type = FrameType::Reply;
    f.long_address = asked.long_address;
    f.address = asked.address;
    f.command = asked.command;
    f.data.assign(reply_.begin(), reply_.begin() + std::min(reply_.size(), kMaxData));
    f.preambles = 5;
    return EncodeFrame(f);
  }
  std::string Describe() const override { return "fuzzed device"; }

 private:
  SimulatedTransmitter device_;
  bool changed_ = true;
  std::optional<std::uint8_t> command_;
  bool raw_ = false;
  ByteView reply_;
};

// One host, one device and one channel for every input, put back between inputs: opening a host
// registers the driver's items, and a new channel identifies the device and learns, by building
// every command through the driver, which read reports a write's information items; both cost
// far more than the exchange itself. Each input starts from a copy of a channel that did all of
// that with the real device (`warm`), except that a fuzzed reply to command 0 or 11 also meets a
// channel that has identified nothing yet (the session's first identification). A reply stores
// values and a request may change the device, so both are put back at the end of each input: a
// finding never depends on earlier inputs, and an input leaves the heap as it found it (libFuzzer
// checks for leaks, a full heap scan, after every input that allocates more than it frees).
struct Shared {
  std::shared_ptr<hostkit::Host> host = hostkit::Host::OpenDefault();
  std::vector<hostkit::hart::Ref<hostkit::hart::IVariable>> variables;
  const SimulatedTransmitter device{[] { return 1'700'000'000.0; }};
  std::shared_ptr<FuzzedTransport> transport = std::make_shared<FuzzedTransport>(device);
  std::optional<HartChannel> warm;

  Shared() {
    for (const auto& name : host->Names(hostkit::Kind::Variable)) variables.push_back(host->Variable(name));
    warm.emplace(host, transport);
    for (const auto& command : kCommands) warm->Send(static_cast<std::int16_t>(command.number));
    // The driver's diagnostics go to the host's error log, which keeps its newest lines: kept
    // full, each new line replaces one and the heap stays as it was.
    for (std::size_t i = 0; i < hostkit::hart::kErrorLogCapacity; ++i)
      host->ErrorLog()->AddError("a line to keep the log at its capacity");
    Reset();
  }
  void Reset() {
    for (const auto& v : variables)
      if (v->HoldsValue()) v->SetValue(hostkit::hart::Variant());
    transport->Restore(device);
  }
};

Shared& Fixture() {
  static Shared shared;
  return shared;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto command = static_cast<std::uint8_t>(kCommands[data[0] % std::size(kCommands)].number);
  bool raw = data[1] & 1;
  Shared& shared = Fixture();
  shared.transport->Arm(command, raw, ByteView(data + 2, size - 2));
  const bool identifies = command == 0 || command == 11;
  {
    HartChannel channel = identifies && (data[1] & 2) ? HartChannel(shared.host, shared.transport) : *shared.warm;
    hostkit::SendOutcome outcome;
    try {
      outcome = channel.Send(command);
    } catch (const std::exception& e) {
      fuzz::Fail(std::string("Send threw: ") + e.what(), input);
    }
    Check(outcome.answered || !outcome.error.empty(), "no answer and no reason", input);
  }
  shared.Reset();
  return 0;
}
