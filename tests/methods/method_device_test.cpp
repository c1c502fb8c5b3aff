// Methods end to end: the driver's bodies, the host's runtime, the HART channel and the simulated
// transmitter, with device time advanced by the delays instead of waiting.
#include <gtest/gtest.h>

#include <deque>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/transport.hpp"
#include "hostkit/hart/device_link.hpp"
#include "hostkit/hart/hart_channel.hpp"
#include "hostkit/method_runtime.hpp"

namespace methods_test {
namespace {

using hostkit::MethodEnd;

// Answers prompts from a list and aborts once it is used up; every delay passes after moving the
// device's clock on by its time, until `delays` are used up.
class ClockUser final : public hostkit::MethodUser {
 public:
  explicit ClockUser(double& now) : now_(now) {}
  std::optional<std::string> Ask(const std::string& prompt, const std::string&) override {
    log.push_back("ask " + prompt);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  bool Delay(const std::string& text, std::int32_t seconds) override {
    log.push_back("delay " + text);
    now_ += seconds;
    return delays-- > 0;
  }
  void Show(const std::string& text) override { log.push_back("show " + text); }
  void Note(const std::string& text) override { log.push_back("note " + text); }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  std::deque<std::string> answers;
  int delays = 0;
  std::vector<std::string> log;

 private:
  double& now_;
};

class OnTheDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = std::make_shared<hostkit::device::SimulatedTransmitter>([this] { return now_; });
    host_ = hostkit::Host::OpenDefault();
    channel_ = std::make_shared<hostkit::comm::HartChannel>(
        host_, std::make_shared<hostkit::device::InProcessTransport>(device_));
    link_ = hostkit::comm::DeviceLink::Attach(host_, channel_);
    session_ = hostkit::MethodSession::Create(*host_, *channel_, user_);
    session_->Install();
  }

  double now_ = 1.8e9;
  std::shared_ptr<hostkit::device::SimulatedTransmitter> device_;
  std::shared_ptr<hostkit::Host> host_;
  std::shared_ptr<hostkit::comm::HartChannel> channel_;
  std::shared_ptr<hostkit::comm::DeviceLink> link_;
  ClockUser user_{now_};
  std::shared_ptr<hostkit::MethodSession> session_;
};

TEST_F(OnTheDevice, SimulatedLevelFollowsTheEnteredLevels) {
  device_->SetNumber("vh80_operating_mode", 7);
  user_.answers = {"12.5", "3.25"};
  EXPECT_EQ(session_->Run("sim_level"), MethodEnd::Aborted);
  EXPECT_DOUBLE_EQ(device_->Number("vh97_simulation_level"), 3.25);
  EXPECT_FLOAT_EQ(static_cast<float>(link_->Read("vh09_fill_height").ToDouble()), 3.25f);
}

TEST_F(OnTheDevice, CalibrationWritesTheValueAndAbortRestoresTheEmptyCalibration) {
  device_->SetNumber("vh89_security_locking", 863);
  device_->SetNumber("vh01_empty_calibration", 21.5);
  user_.answers = {"1234"};
  EXPECT_EQ(session_->Run("calib_current_4ma"), MethodEnd::Aborted);
  EXPECT_DOUBLE_EQ(device_->Number("vh738_D_A_calibration_4mA"), 1234);
  EXPECT_TRUE(user_.Logged("note abort method abort_calibration"));
  EXPECT_TRUE(user_.Logged("note command 145 write_member_of_variable_array_with_unit: response code 0, device "
                           "status 0x40"));
  EXPECT_DOUBLE_EQ(device_->Number("vh01_empty_calibration"), 21.5);
}

TEST_F(OnTheDevice, LockedCalibrationSendsNothing) {
  user_.answers = {"1234"};
  EXPECT_EQ(session_->Run("calib_current_4ma"), MethodEnd::Normal);
  EXPECT_EQ(user_.log, std::vector<std::string>{});
}

TEST_F(OnTheDevice, RecordingCountdownIsFollowedToItsEnd) {
  device_->SetNumber("vh30_evaluation_mode", 4);
  user_.answers = {"2.5"};
  user_.delays = 100;
  EXPECT_EQ(session_->Run("tdt_watch"), MethodEnd::Normal);
  EXPECT_DOUBLE_EQ(device_->Number("vh31_auto_suppr_range"), 2.5);
  EXPECT_FALSE(user_.Logged("note abort method abort_countdown_TDT"));
  // 20 s of countdown and 5 s of 0 at 3 s a pass.
  auto countdowns = std::count_if(user_.log.begin(), user_.log.end(), [](const std::string& line) {
    return line.rfind("delay Please wait for Countdown:", 0) == 0;
  });
  EXPECT_GE(countdowns, 8);
  EXPECT_LE(countdowns, 11);
}

TEST_F(OnTheDevice, ResetMethodClearsTheConfigurationChangedFlag) {
  link_->Write("vh04_output_damping", qvs::hart::Variant::R8(5));
  ASSERT_TRUE(device_->ConfigurationChanged());
  EXPECT_EQ(session_->Run("__QVS__ResetCCFMethod"), MethodEnd::Normal);
  EXPECT_FALSE(device_->ConfigurationChanged());
}

// Editing activate_sort through the host sends the sort command, then holds HOLD again.
TEST_F(OnTheDevice, StartingTheSortLeavesActivateSortOnHold) {
  hostkit::EditVariable(*session_, "activate_sort", qvs::hart::Variant::I4(0));
  EXPECT_EQ(host_->Value("activate_sort"), qvs::hart::Variant::I4(1));
  EXPECT_TRUE(user_.Logged("note writing activate_sort with command 143: response code 0"));
}

}  // namespace
}  // namespace methods_test
