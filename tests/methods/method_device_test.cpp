// Methods end to end: the driver's bodies, the host's runtime, the HART channel and the simulated
// transmitter, with device time advanced by the delays instead of waiting.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/wire/frame.hpp"
#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/session/hart_channel.hpp"
#include "hostkit/method_runtime.hpp"
#include "qvs/hart/trace.hpp"

namespace methods_test {
namespace {

using hostkit::MethodEnd;

// Answers prompts from a list and aborts once it is used up; every delay passes after moving the
// device's clock on by its time, until `delays` are used up.
class ClockUser final : public hostkit::MethodUser {
 public:
  explicit ClockUser(double& now) : now_(now) {}
  std::optional<std::string> Ask(const std::string& prompt, const std::string& current) override {
    log.push_back("ask " + prompt);
    currents.push_back(current);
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
  std::vector<std::string> currents;  // the value each prompt offered
  int delays = 0;
  std::vector<std::string> log;

 private:
  double& now_;
};

// The simulated transmitter, keeping every request frame it was sent.
class RecordingTransport final : public hostkit::device::Transport {
 public:
  explicit RecordingTransport(std::shared_ptr<hostkit::device::SimulatedTransmitter> device) : inner_(std::move(device)) {}
  std::optional<hostkit::comm::Bytes> Exchange(hostkit::comm::ByteView request) override {
    requests.push_back(hostkit::comm::ParseFrame(request));
    return inner_.Exchange(request);
  }
  std::string Describe() const override { return inner_.Describe(); }
  // The data of the first request of command `number`; empty when none was sent.
  hostkit::comm::Bytes FirstRequest(std::uint8_t number) const {
    for (const auto& f : requests)
      if (f.command == number) return f.data;
    return {};
  }
  std::vector<hostkit::comm::Frame> requests;

 private:
  hostkit::device::InProcessTransport inner_;
};

class OnTheDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = std::make_shared<hostkit::device::SimulatedTransmitter>([this] { return now_; });
    host_ = hostkit::Host::OpenDefault();
    transport_ = std::make_shared<RecordingTransport>(device_);
    channel_ = std::make_shared<hostkit::comm::HartChannel>(host_, transport_);
    link_ = hostkit::comm::DeviceLink::Attach(host_, channel_);
    session_ = hostkit::MethodSession::Create(*host_, *channel_, user_);
    session_->Install();
  }

  double now_ = 1.8e9;
  std::shared_ptr<hostkit::device::SimulatedTransmitter> device_;
  std::shared_ptr<hostkit::Host> host_;
  std::shared_ptr<RecordingTransport> transport_;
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

// The range write of a recording is refused while the device is write protected: the method's
// own error branch shows the response, its 2-second notice, and aborts itself before any
// countdown. Without protection the countdown runs to its end.
TEST_F(OnTheDevice, TdtWatchHandlesARefusedRangeWriteItself) {
  struct Case {
    int write_protect;
    MethodEnd end;
    hostkit::RunReport::Abort abort;
    bool error_branch;
    double range_after;
  };
  for (const Case& c : {Case{1, MethodEnd::Aborted, hostkit::RunReport::Abort::Method, true, 0},
                        Case{0, MethodEnd::Normal, hostkit::RunReport::Abort::None, false, 2.5}}) {
    SCOPED_TRACE("write protect " + std::to_string(c.write_protect));
    SetUp();
    user_.log.clear();
    user_.currents.clear();
    device_->SetNumber("write_protect", c.write_protect);
    device_->SetNumber("vh30_evaluation_mode", 4);
    device_->SetNumber("vh31_auto_suppr_range", 0);
    user_.answers = {"2.5"};
    user_.delays = 100;
    EXPECT_EQ(session_->Run("tdt_watch"), c.end);
    EXPECT_EQ(session_->LastRun().abort, c.abort);
    EXPECT_EQ(user_.Logged("show In write protect mode"), c.error_branch);
    EXPECT_EQ(user_.Logged("delay Aborting method due to last error"), c.error_branch);
    EXPECT_EQ(user_.Logged("note tdt_watch aborts itself"), c.error_branch);
    EXPECT_FALSE(user_.Logged("note abort method abort_countdown_TDT"));
    EXPECT_DOUBLE_EQ(device_->Number("vh31_auto_suppr_range"), c.range_after);
  }
}

// A code the command does not list still aborts a method that set no reaction; one it lists is
// the method's to handle (the display loop of sim_level goes on after a refused write).
TEST_F(OnTheDevice, RefusedSimulationWritesLeaveTheLoopRunning) {
  device_->SetNumber("vh80_operating_mode", 7);
  device_->SetNumber("write_protect", 1);
  user_.answers = {"12.5", "3.25"};
  EXPECT_EQ(session_->Run("sim_level"), MethodEnd::Aborted);
  EXPECT_EQ(session_->LastRun().abort, hostkit::RunReport::Abort::User);
  EXPECT_TRUE(session_->LastRun().refused);
  // The prompt after a refusal offers the device's value, not the refused one.
  auto asks = std::count_if(user_.log.begin(), user_.log.end(),
                            [](const std::string& l) { return l.starts_with("ask SIM. LEVEL"); });
  EXPECT_EQ(asks, 3);
  EXPECT_EQ(user_.currents.at(1), user_.currents.at(0));
  EXPECT_EQ(user_.currents.at(2), user_.currents.at(0));
  EXPECT_NE(user_.currents.at(1).find(" METER"), std::string::npos) << user_.currents.at(1);
}

// The unit code a write carries along is the one the device reports for that element now, not
// one left from reading another element.
TEST_F(OnTheDevice, TheFirstSimulationWriteCarriesTheDevicesUnitCode) {
  device_->SetNumber("vh80_operating_mode", 7);
  link_->Read("vh04_output_damping");  // element of another unit (seconds) read before
  ASSERT_NE(host_->Value("unit_code").ToInteger(), 45);
  user_.answers = {"12.5"};
  EXPECT_EQ(session_->Run("sim_level"), MethodEnd::Aborted);
  auto request = transport_->FirstRequest(145);
  ASSERT_EQ(request.size(), 6u);  // index, unit code, value
  EXPECT_EQ(request[1], 45) << "unit code of the first write";
  EXPECT_DOUBLE_EQ(device_->Number("vh97_simulation_level"), 12.5);
  EXPECT_TRUE(user_.Logged("note writes SIM. LEVEL = 12.500 METER"));
}

TEST_F(OnTheDevice, ALockedCalibrationSaysWhyItDidNothing) {
  EXPECT_EQ(session_->Run("calib_current_4ma"), MethodEnd::Normal);
  EXPECT_EQ(session_->Unfinished(), "service access is closed: enter the access code in SECURITY LOCKING");
  host_->SetValue("vh89_security_locking", qvs::hart::Variant::I4(863));
  EXPECT_EQ(session_->Run("calib_current_4ma"), MethodEnd::Aborted);
  EXPECT_EQ(session_->Unfinished(), "");
}

// A trace of a run holds the body's calls alone: the runtime's operations are recorded, and what
// the host does to answer them (entries checked against a fresh build, values read from the
// device, commands built and sent) is not, though it calls host objects throughout.
TEST_F(OnTheDevice, ATraceOfARunRecordsTheBodysCallsAlone) {
  device_->SetNumber("vh80_operating_mode", 7);
  user_.answers = {"12.5"};
  qvs::hart::Trace trace;
  {
    qvs::hart::Trace::Scope scope(&trace);
    EXPECT_EQ(session_->Run("sim_level"), MethodEnd::Aborted);
  }
  // The body's own objects, and the runtime it asks the host for.
  const std::set<std::string> body = {"IByteArray", "IComponentModel", "IGeneralCollection", "IItemReferenceList",
                                      "IMethodRuntime"};
  std::vector<std::string> runtime;
  for (const auto& line : trace.Lines()) {
    std::string iface = line.substr(0, line.find('#'));
    EXPECT_TRUE(body.contains(iface)) << line;
    if (iface == "IMethodRuntime") runtime.push_back(line.substr(line.find('.') + 1, line.find('(') - line.find('.') - 1));
  }
  for (const char* operation : {"IntegerValue", "GetDevVarValue", "AssignInteger", "Send"})
    EXPECT_NE(std::find(runtime.begin(), runtime.end(), operation), runtime.end()) << operation;
  // The host read the operating mode from the device and wrote the level while the trace ran.
  EXPECT_GT(transport_->requests.size(), 1u);
  EXPECT_FALSE(transport_->FirstRequest(145).empty());
}

}  // namespace
}  // namespace methods_test
