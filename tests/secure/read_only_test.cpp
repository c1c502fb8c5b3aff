// The simulated transmitter for a client that may only read.
#include <gtest/gtest.h>

#include "hostkit/device/simulated_transmitter.hpp"

namespace {

using namespace hostkit;

// A fixed clock: the two devices below must measure the same level.
device::SimulatedTransmitter Device() { return device::SimulatedTransmitter([] { return 1.7e9; }); }

comm::Bytes Request(const device::SimulatedTransmitter& device, std::uint8_t command, comm::Bytes data) {
  comm::Frame f;
  f.long_address = true;
  f.address = comm::WithMaster(device.UniqueAddress());
  f.command = command;
  f.data = std::move(data);
  f.preambles = 5;
  return comm::EncodeFrame(f);
}

TEST(ReadOnlyDevice, EveryCommandThatWouldChangeTheDeviceIsWriteProtectedAndChangesNothing) {
  auto device = Device();
  auto reference = Device();
  const auto before = device.SaveState().dump();
  int refused = 0;
  for (int command = 0; command < 256; ++command) {
    SCOPED_TRACE(command);
    // Request bytes a write would accept: enough for every command's data.
    const comm::Bytes data(24, 0x01);
    const auto request = Request(device, static_cast<std::uint8_t>(command), data);
    const auto answer = device.HandleFrameReadOnly(request);
    if (device::SimulatedTransmitter::OnlyReads(static_cast<std::uint8_t>(command))) {
      EXPECT_EQ(answer, reference.HandleFrame(request)) << "a read is answered as usual";
      continue;
    }
    ASSERT_TRUE(answer);
    const comm::Frame reply = comm::ParseFrame(*answer);
    EXPECT_EQ(reply.command, command);
    ASSERT_EQ(reply.data.size(), 2u);
    EXPECT_EQ(reply.data[0], device::kWriteProtected);
    ++refused;
  }
  EXPECT_EQ(device.SaveState().dump(), before);
  EXPECT_FALSE(device.ConfigurationChanged());
  // The writes the device has (6, 17, 18, 19, 34, 35, 38, 44, 49, 59, 108, 109, 131, 137, 143, 145)
  // are among them, and so is every command it does not know.
  for (std::uint8_t write : {6, 17, 18, 19, 34, 35, 38, 44, 49, 59, 108, 109, 131, 137, 143, 145})
    EXPECT_FALSE(device::SimulatedTransmitter::OnlyReads(write)) << int(write);
  EXPECT_GT(refused, 200);
}

}  // namespace
