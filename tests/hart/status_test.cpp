// The device status decoded by the model's bit entries, against the simulated transmitter.
#include <gtest/gtest.h>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/session/hart_channel.hpp"
#include "hostkit/session/monitor.hpp"
#include "hostkit/session/status.hpp"

namespace {

using hostkit::Severity;

// Each test gets a fresh simulated transmitter (given a callable that always returns 1.8e9), a
// default host, and a HartChannel over an in-process transport to that transmitter. A DeviceLink
// is attached to the host and channel, so status reads go through the same framing as a real
// device.
class DeviceStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = std::make_shared<hostkit::device::SimulatedTransmitter>([] { return 1.8e9; });
    host_ = hostkit::Host::OpenDefault();
    channel_ = std::make_shared<hostkit::comm::HartChannel>(
        host_, std::make_shared<hostkit::device::InProcessTransport>(device_));
    link_ = hostkit::comm::DeviceLink::Attach(host_, channel_);
  }
  std::shared_ptr<hostkit::device::SimulatedTransmitter> device_;
  std::shared_ptr<hostkit::Host> host_;
  std::shared_ptr<hostkit::comm::HartChannel> channel_;
  std::shared_ptr<hostkit::comm::DeviceLink> link_;
};

// Each set bit is named by its entry, with its classes; the worst class decides the summary.
TEST_F(DeviceStatusTest, SetBitsAreNamedAndTheWorstClassDecides) {
  struct Case {
    std::size_t byte;
    std::uint8_t bits;
    const char* text;
    std::vector<std::string> classes;
    Severity severity;
  };
  for (const Case& c : {Case{0, 0x01, "111: Error:RAM", {"hardware"}, Severity::Error},
                        Case{1, 0x20, "602: Linearization Failure", {"data"}, Severity::Warning},
                        Case{2, 0x04, "643: Level Within Safety Distance", {"process", "state", "correctable"},
                             Severity::Warning},
                        Case{4, 0x01, "", {}, Severity::Information}}) {
    SCOPED_TRACE(c.text);
    // SetUp is called again for each case, so every case starts with a new device, host and link,
    // and the bits set by an earlier case are not seen by the next one.
    SetUp();
    device_->SetFault(c.byte, c.bits);
    hostkit::TextPicker texts;
    auto status = hostkit::ReadDeviceStatus(*link_, texts);
    // A device-specific fault also raises bit 0x10 of the device status byte. That bit is what
    // makes the device-specific bytes worth reading.
    EXPECT_EQ(status.device_status.value & 0x10, 0x10) << "more status available";
    const auto& byte = status.device_specific.at(c.byte);
    EXPECT_EQ(byte.value, c.bits);
    // An empty text marks a spare bit that no entry names; it appears in unnamed as its bit value
    // (0x01 here) and leaves the summary at Information.
    if (*c.text) {
      ASSERT_EQ(byte.set.size(), 1u);
      EXPECT_EQ(byte.set[0].text, c.text);
      EXPECT_EQ(byte.set[0].classes, c.classes);
    } else {
      EXPECT_EQ(byte.unnamed, std::vector<std::int32_t>{c.bits});  // a spare bit
    }
    EXPECT_EQ(status.Worst(), c.severity);
  }
}

TEST_F(DeviceStatusTest, DiagnosticCodeAndLoopCurrentFollowTheDevice) {
  device_->SetNumber("vh80_operating_mode", 7);
  device_->SetNumber("vh99_simulation_current", 8);
  device_->SetNumber("vh90_diagnostic_code", 613);
  // Writing through the link is what makes configuration_changed expected true in the status read
  // next.
  link_->Write("vh99_simulation_current", qvs::hart::Variant::R8(8));
  hostkit::TextPicker german(hostkit::Language::German);
  auto status = hostkit::ReadDeviceStatus(*link_, german);
  EXPECT_TRUE(status.loop_current_fixed);
  EXPECT_FALSE(status.loop_current_saturated);
  EXPECT_TRUE(status.configuration_changed);
  EXPECT_EQ(status.diagnostic_code, 613);
  // The German TextPicker makes the diagnostic text come from the entry's German wording.
  EXPECT_EQ(status.diagnostic_text, "Betriebsart Simulation Geraete_Test");
  auto json = hostkit::DeviceStatusJson(status);
  EXPECT_EQ(json["loop_current"]["fixed"], true);
  EXPECT_EQ(json["diagnostic_code"]["code"], 613);
}

// The monitor reads the device-specific bytes only while the device says more status is
// available; once the condition is over, what an earlier sample read no longer counts.
TEST_F(DeviceStatusTest, MonitorForgetsADeviceSpecificConditionThatIsOver) {
  hostkit::Monitor monitor(*link_, {}, hostkit::Language::English);
  auto has_simulation = [](const hostkit::MonitorSample& s) {
    return std::find(s.conditions.begin(), s.conditions.end(), "613: Operating Mode Simulation Device Test") !=
           s.conditions.end();
  };
  device_->SetNumber("vh80_operating_mode", 7);
  auto during = monitor.Take(0);
  ASSERT_TRUE(during.error.empty()) << during.error;
  EXPECT_EQ(during.severity, Severity::Warning);
  EXPECT_TRUE(has_simulation(during));

  // With the mode back to 0, the more-status bit clears, so this sample does not read the
  // device-specific bytes. The simulation condition from the first sample must not carry over.
  device_->SetNumber("vh80_operating_mode", 0);
  auto after = monitor.Take(1);
  ASSERT_TRUE(after.error.empty()) << after.error;
  EXPECT_EQ(after.device_status & hostkit::kMoreStatusAvailable, 0);
  EXPECT_LT(after.severity, Severity::Warning);
  EXPECT_FALSE(has_simulation(after));
}

}  // namespace
