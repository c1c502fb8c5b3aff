// The simulated transmitter on its own, at the command level: what it answers, what it refuses
// and how it behaves over time. Requests are written byte by byte here, not by the host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "hostkit/device/state_file.hpp"

namespace hostkit::device {
namespace {

// Encodes a float in the 4-byte form that `comm::PutFloat` writes and `comm::GetFloat` reads back.
Bytes Float(float v) {
  Bytes b;
  comm::PutFloat(b, v);
  return b;
}
// Concatenates byte strings in order, to build requests field by field.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Decodes the 4-byte float starting at offset `at`. `subspan` takes exactly 4 bytes from that
// position.
float FloatAt(const Bytes& data, std::size_t at) { return comm::GetFloat(ByteView(data).subspan(at, 4)); }

// Requests of the table commands.
Bytes Element(std::uint8_t index, std::uint8_t unit, Bytes value) { return Cat({{index, unit}, value}); }
// The 16-bit service matrix index goes high byte first, followed by the value bytes if any. A read
// request sends only the index.
Bytes ServiceElement(std::uint16_t index, Bytes value = {}) {
  return Cat({{static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)}, value});
}

class TransmitterTest : public ::testing::Test {
 protected:
  // A fixed start time. The device reads its time through the lambda below, so tests move time
  // forward by adding to `now`.
  double now = 1'700'000'000;
  SimulatedTransmitter device{[this] { return now; }};
  SimulatedTransmitter::Answer Run(std::uint8_t command, const Bytes& request = {}) {
    return device.Execute(command, request);
  }
  // Value of a float element of the parameter matrix, read with command 144.
  float ReadElement(std::uint8_t index) {
    // A command 144 reply holds the index, the unit and then the float, so the value starts at
    // offset 2.
    auto a = Run(144, {index});
    EXPECT_EQ(a.response_code, 0);
    return FloatAt(a.data, 2);
  }
};

TEST_F(TransmitterTest, IdentifiesItselfAsTheKzt13x) {
  auto a = Run(0);
  EXPECT_EQ(a.response_code, 0);
  // The reply is compared byte for byte. Its last three bytes are the device id that uploads
  // record.
  EXPECT_EQ(a.data, (Bytes{254, 17, 6, 5, 5, 4, 3, 1 << 3, 0, 0x04, 0xD2, 0xE1}));
}

TEST_F(TransmitterTest, RefusesBadRequestsWithTheirResponseCodes) {
  struct Case {
    const char* what;
    std::uint8_t command;
    Bytes request;
    std::uint8_t code;
  };
  const Case cases[] = {
      {"empty calibration above 37 m", 145, Element(1, 45, Float(40)), kTooHigh},
      {"empty calibration below 0", 145, Element(1, 45, Float(-1)), kTooLow},
      {"distance unit not meters or feet", 145, Element(133, 0, {46}), kInvalidSelection},
      {"no element 10 in the matrix (write)", 145, Element(10, 0, Float(1)), kInvalidSelection},
      {"no element 10 in the matrix (read)", 144, {10}, kInvalidSelection},
      {"element without its value", 145, {1}, kTooFewBytes},
      {"read without an index", 144, {}, kTooFewBytes},
      {"measured value is read-only", 145, Element(0, 45, Float(1)), kWriteProtected},
      {"suppression range outside the recording modes", 145, Element(49, 45, Float(1)), kWriteProtected},
      {"service matrix while locked", 136, ServiceElement(113), kInvalidSelection},
      {"no linearization point 33", 130, {33}, kInvalidSelection},
      {"linearization point without Y", 131, Cat({{1}, Float(1)}), kTooFewBytes},
      {"damping above 300 s", 34, Float(301), kTooHigh},
      {"damping below 0 s", 34, Float(-1), kTooLow},
      {"4 response preambles", 59, {4}, kTooLow},
      {"21 response preambles", 59, {21}, kTooHigh},
      {"polling address 16", 6, {16}, kInvalidSelection},
      {"unknown PV unit", 44, {99}, kInvalidSelection},
      {"both range values out", 35, Cat({{45}, Float(30000), Float(-30000)}), kBothRangeValuesOut},
      {"upper range value too high", 35, Cat({{45}, Float(30000), Float(0)}), kUpperRangeTooHigh},
      {"lower range value too low", 35, Cat({{45}, Float(20), Float(-20000)}), kLowerRangeTooLow},
      {"range in another unit", 35, Cat({{57}, Float(20), Float(0)}), kInvalidSelection},
      {"sort trigger 1", 143, {1, 0}, kInvalidSelection},
      {"message cut short", 17, Bytes(10, 0), kTooFewBytes},
      {"unknown command", 200, {}, kCommandNotImplemented},
  };
  // A refusal must carry no data. Afterwards the configuration-changed bit is clear and the empty
  // calibration is still its factory 20, so no refused request changed anything.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = Run(c.command, c.request);
    EXPECT_EQ(a.response_code, c.code);
    EXPECT_TRUE(a.data.empty()) << "a refusal carries no data";
  }
  EXPECT_FALSE(device.ConfigurationChanged());
  EXPECT_EQ(device.Number("vh01_empty_calibration"), 20);
}

TEST_F(TransmitterTest, WriteProtectionRefusesEveryWrite) {
  // The service access code is set first, so command 137 reaches the write check instead of being
  // refused as a locked service matrix.
  device.SetNumber("vh89_security_locking", 863);
  device.SetNumber("write_protect", 1);
  struct Case {
    std::uint8_t command;
    Bytes request;
  };
  const Case cases[] = {
      {6, {0}}, {17, Bytes(24, 0x82)}, {18, Bytes(21, 0x82)}, {19, {0, 0, 1}}, {34, Float(1)},
      {35, Cat({{45}, Float(20), Float(0)})}, {38, {}}, {44, {45}}, {49, {0, 0, 1}}, {59, {5}}, {108, {1}},
      {109, {0}}, {131, Cat({{1}, Float(1), Float(1)})}, {137, ServiceElement(113, {0, 5})},
      {145, Element(1, 45, Float(10))},
  };
  // Every write command, whether standard or device-specific, must answer `kWriteProtected`.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    EXPECT_EQ(Run(c.command, c.request).response_code, kWriteProtected);
  }
  // Command 144 only reads, so it still succeeds under write protection.
  EXPECT_EQ(Run(144, {1}).response_code, 0) << "reads stay open";
}

TEST_F(TransmitterTest, EveryWriteSetsTheConfigurationChangedBitAndCommand38ClearsIt) {
  // Starts from a fresh device with the bit clear. A write sets it, reads keep it, and command 38
  // clears it.
  EXPECT_EQ(Run(1).device_status & kConfigurationChanged, 0);
  auto written = Run(145, Element(1, 45, Float(15)));
  EXPECT_EQ(written.response_code, 0);
  EXPECT_NE(written.device_status & kConfigurationChanged, 0);
  EXPECT_NE(Run(1).device_status & kConfigurationChanged, 0) << "reads keep it";
  EXPECT_EQ(Run(38).device_status & kConfigurationChanged, 0);
  EXPECT_EQ(Run(1).device_status & kConfigurationChanged, 0);
}

TEST_F(TransmitterTest, TheLevelMovesSlowlyAroundHalfOfTheTank) {
  double first = ReadElement(9);
  // The level starts near 10 m, half of the factory empty calibration of 20 m.
  EXPECT_NEAR(first, 10, 0.5);
  now += 30;
  double later = ReadElement(9);
  // After 30 simulated seconds the level has moved, but by less than 0.1 m.
  EXPECT_NE(later, first);
  EXPECT_LT(std::abs(later - first), 0.1);
  // Element 8 is the distance and element 9 the height. Their sum stays at the 20 m empty
  // calibration.
  EXPECT_NEAR(ReadElement(8) + later, 20, 1e-4) << "distance and height add up to the empty calibration";
}

TEST_F(TransmitterTest, SimulationValuesDriveTheMeasuredValues) {
  // Operating mode 7 turns simulation on. Elements 151, 152 and 153 then set the simulated level,
  // measured value and current.
  ASSERT_EQ(Run(145, Element(128, 0, {7})).response_code, 0);
  ASSERT_EQ(Run(145, Element(151, 45, Float(5))).response_code, 0);  // level
  auto pv = Run(1);
  EXPECT_EQ(pv.data[0], 45);
  EXPECT_FLOAT_EQ(FloatAt(pv.data, 1), 5);
  // 5 m of a 0 to 20 m range is 25 %. 4 mA + 0.25 × 16 mA = 8 mA.
  EXPECT_FLOAT_EQ(FloatAt(Run(2).data, 0), 8) << "5 m of 0..20 m is 25 %, 8 mA";
  ASSERT_EQ(Run(145, Element(152, 45, Float(15))).response_code, 0);  // measured value
  EXPECT_FLOAT_EQ(FloatAt(Run(1).data, 1), 15);
  ASSERT_EQ(Run(145, Element(153, 39, Float(17.5))).response_code, 0);  // current
  auto current = Run(2);
  EXPECT_FLOAT_EQ(FloatAt(current.data, 0), 17.5);
  // A simulated current fixes the loop current, which shows in the device status.
  EXPECT_NE(current.device_status & kLoopCurrentFixed, 0);
  // 23 mA is above what the current simulation accepts.
  EXPECT_EQ(Run(145, Element(153, 39, Float(23))).response_code, kTooHigh);
}

TEST_F(TransmitterTest, SuppressionRecordingCountsDownThenShowsTheRangeAgain) {
  // In recording mode element 49 reads as a countdown in percent: 100 at the start, 50 after half
  // of `kRecordingSeconds`, 0 once it is over.
  ASSERT_EQ(Run(145, Element(48, 0, {4})).response_code, 0);  // TDT_RECORDING
  ASSERT_EQ(Run(145, Element(49, 45, Float(2.5))).response_code, 0);
  EXPECT_FLOAT_EQ(ReadElement(49), 100);
  now += SimulatedTransmitter::kRecordingSeconds / 2;
  EXPECT_FLOAT_EQ(ReadElement(49), 50);
  now += SimulatedTransmitter::kRecordingSeconds / 2 + 1;
  EXPECT_FLOAT_EQ(ReadElement(49), 0);
  now += SimulatedTransmitter::kRecordingDoneSeconds;
  // After `kRecordingDoneSeconds` more, element 49 shows the written range of 2.5 again.
  EXPECT_FLOAT_EQ(ReadElement(49), 2.5);
}

TEST_F(TransmitterTest, OnlyTheServiceAccessCodesOpenTheServiceMatrix) {
  struct Case {
    std::uint16_t code;
    std::uint8_t expected;
  };
  // Only 863 and 6839 open the service matrix. Their neighbours and 0 leave it closed with
  // response code 2. The code is written high byte first into element 137.
  for (auto [code, expected] : {Case{863, 0}, Case{6839, 0}, Case{0, 2}, Case{864, 2}, Case{6838, 2}}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(Run(145, Element(137, 0, {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)}))
                  .response_code,
              0);
    EXPECT_EQ(Run(136, ServiceElement(113)).response_code, expected);
  }
  device.SetNumber("vh89_security_locking", kServiceAccessCodes[0]);
  auto a = Run(137, ServiceElement(113, {0, 7}));
  EXPECT_EQ(a.response_code, 0);
  EXPECT_EQ(a.data, (Bytes{0, 113, 0, 7}));
  // 101 is refused as too high for service element 113, while 7 is accepted and echoed back.
  EXPECT_EQ(Run(137, ServiceElement(113, {0, 101})).response_code, kTooHigh);
}

TEST_F(TransmitterTest, SortedLinearizationTableShapesTheMeasuredValue) {
  // Writes table point `n` as one index byte followed by the X and Y floats.
  auto point = [&](std::uint8_t n, float x, float y) {
    ASSERT_EQ(Run(131, Cat({{n}, Float(x), Float(y)})).response_code, 0);
  };
  // Points are written out of X order on purpose. Command 143 with START must sort them, so point
  // 1 ends up at X = 2.
  point(1, 12, 120);
  point(2, 2, 10);
  point(3, 4, 30);
  point(4, 8, 70);
  ASSERT_EQ(Run(143, {0, 0}).response_code, 0);  // START
  const float xs[] = {2, 4, 8, 12};
  for (std::uint8_t n = 1; n <= 4; ++n) {
    auto a = Run(130, {n});
    EXPECT_EQ(a.data[0], n);
    EXPECT_FLOAT_EQ(FloatAt(a.data, 1), xs[n - 1]);
  }
  ASSERT_EQ(Run(145, Element(32, 0, {2})).response_code, 0);  // manual linearization
  ASSERT_EQ(Run(145, Element(128, 0, {7})).response_code, 0);
  ASSERT_EQ(Run(145, Element(151, 45, Float(6))).response_code, 0);
  // 6 m lies between X = 4 (Y = 30) and X = 8 (Y = 70). Linear interpolation gives 30 + (6 − 4) /
  // (8 − 4) × 40 = 50.
  EXPECT_FLOAT_EQ(FloatAt(Run(1).data, 1), 50) << "6 m lies halfway between 30 and 70";
  ASSERT_EQ(Run(145, Element(32, 0, {4})).response_code, 0);  // RESET clears the table
  // Writing RESET to element 32 clears the table, so point 4 reads X = 0.
  EXPECT_FLOAT_EQ(FloatAt(Run(130, {4}).data, 1), 0);
}

TEST_F(TransmitterTest, DistancesTravelInFeetOnceFeetAreSelected) {
  ASSERT_EQ(Run(145, Element(133, 0, {44})).response_code, 0);
  // 121.5 ft is about 37.03 m, above the 37 m limit, so the device converts before checking the
  // range.
  EXPECT_EQ(Run(145, Element(1, 44, Float(121.5))).response_code, kTooHigh);
  auto a = Run(145, Element(1, 44, Float(40)));
  EXPECT_EQ(a.response_code, 0);
  EXPECT_EQ(a.data[1], 44);
  // The device stores 40 ft as meters (40 × 0.3048 = 12.192) and converts back to feet when read.
  EXPECT_NEAR(device.Number("vh01_empty_calibration"), 12.192, 1e-6);
  EXPECT_NEAR(ReadElement(1), 40, 1e-4);
}

TEST_F(TransmitterTest, AnswersFramesForItsAddressesOnly) {
  auto frame = [](bool long_address, comm::Bytes address, std::uint8_t command, Bytes data = {}) {
    comm::Frame f;
    f.long_address = long_address;
    f.address = std::move(address);
    f.command = command;
    f.data = std::move(data);
    f.preambles = 5;
    return comm::EncodeFrame(f);
  };
  auto own = comm::WithMaster(device.UniqueAddress());
  // A short address answers only command 0. A long address must be the device's own unique
  // address, or the broadcast address with command 11 and the matching tag.
  EXPECT_TRUE(device.HandleFrame(frame(false, comm::ShortAddress(0), 0)));
  EXPECT_FALSE(device.HandleFrame(frame(false, comm::ShortAddress(3), 0))) << "another polling address";
  EXPECT_FALSE(device.HandleFrame(frame(false, comm::ShortAddress(0), 1))) << "HART 5 short frames carry command 0";
  EXPECT_TRUE(device.HandleFrame(frame(true, own, 1)));
  EXPECT_FALSE(device.HandleFrame(frame(true, comm::WithMaster(comm::UniqueAddress(17, 6, 1)), 1)));
  auto broadcast = comm::WithMaster(comm::LongAddress{});
  EXPECT_TRUE(device.HandleFrame(frame(true, broadcast, 11, comm::PackAscii("LT-101", 8))));
  EXPECT_FALSE(device.HandleFrame(frame(true, broadcast, 11, comm::PackAscii("OTHER", 8))));
  auto garbled = frame(true, own, 1);
  // Flipping a bit of the last byte corrupts the frame's check byte, so the frame is ignored.
  garbled.back() ^= 1;
  EXPECT_FALSE(device.HandleFrame(garbled));
  auto reply = comm::ParseFrame(*device.HandleFrame(frame(true, own, 1)));
  // The reply uses as many preambles as the request carried.
  EXPECT_EQ(reply.preambles, 5u);
  EXPECT_EQ(reply.type, comm::FrameType::Reply);
}

TEST_F(TransmitterTest, StateCarriesTheConfigurationToTheNextRun) {
  ASSERT_EQ(Run(145, Element(133, 0, {44})).response_code, 0);
  // Command 18 carries an 8-character tag, a 16-character descriptor and a date of day, month and
  // year since 1900. So {1, 2, 99} reads back as 1999-02-01.
  ASSERT_EQ(Run(18, Cat({comm::PackAscii("TANK 7", 8), comm::PackAscii("", 16), {1, 2, 99}})).response_code, 0);
  SimulatedTransmitter next([this] { return now; });
  // The state goes through a JSON dump and parse, as it would through a file. The
  // configuration-changed bit is kept too.
  next.LoadState(nlohmann::json::parse(device.SaveState().dump()), "state.json");
  EXPECT_EQ(next.Number("vh85_select_distance_unit"), 44);
  EXPECT_EQ(next.Text("tag"), "TANK 7");
  EXPECT_EQ(next.Text("date"), "1999-02-01");
  EXPECT_TRUE(next.ConfigurationChanged());
  // Command 1 answers alike from both, so the process state carries over as well.
  EXPECT_EQ(next.Execute(1, {}).data, device.Execute(1, {}).data);
}

TEST(StateFileTest, BadStateFilesNameTheFileAndTheFault) {
  auto dir = std::filesystem::temp_directory_path() / ("hart-state-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* text;
    const char* says;
  };
  // Each bad file must throw `StateError`, whose message begins with the file path and names the
  // fault. The file is refused rather than repaired.
  const Case cases[] = {
      {"{ not json", "not valid JSON"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"colour": 1})", "unknown key 'colour'"},
      {R"({"format": 2})", "state format 2"},
      {R"({"parameters": {"vh99_flux": 1}})", "unknown parameter 'vh99_flux'"},
      {R"({"parameters": {"vh01_empty_calibration": "far"}})", "must be a number"},
      {R"({"parameters": {"vh01_empty_calibration": 40}})", "= 40 is outside 0 to 37 (meters)"},
      {R"({"parameters": {"vh85_select_distance_unit": 46}})", "not one of the values"},
      {R"({"parameters": {"vh89_security_locking": 1.5}})", "whole number"},
      {R"({"parameters": {"tag": "ONE TOO LONG"}})", "longer than 8"},
      {R"({"parameters": {"vh00_measured_parameter": 1}})", "measured by the device"},
      {R"({"process": {"mean_level_m": -3}})", "mean_level_m"},
      // doubtful files are refused, not repaired: unknown keys anywhere, numbers the device cannot hold
      {R"({"process": {"mean_level_m": 3, "colour": 1}})", "unknown key 'process.colour'"},
      {R"({"device": "another transmitter"})", "'device' is \"another transmitter\""},
      {R"({"recording_started": 1e300})", "'recording_started' = 1e+300 is no time"},
      {R"({"recording_started": -5})", "'recording_started' = -5 is no time"},
      {R"({"parameters": {"vh04_output_damping": 1e39}})", "does not fit the device's 4-byte float"},
      {R"({"parameters": {"vh04_output_damping": 1e400}})", "'parameters.vh04_output_damping': a number too large"},
      {R"({"parameters": {"vh89_security_locking": 4294968159}})", "whole number that fits 2 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto path = (dir / "device.json").string();
    std::ofstream(path) << c.text;
    try {
      LoadTransmitter(path);
      ADD_FAILURE() << "loaded";
    } catch (const StateError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // Messages quote a short, escaped excerpt of what the file holds, never all of it.
  std::ofstream(dir / "device.json") << R"({"parameters": {")" << std::string(100'000, 'x') << R"(\u0000y": 1}})";
  try {
    LoadTransmitter((dir / "device.json").string());
    ADD_FAILURE() << "loaded";
  } catch (const StateError& e) {
    std::string what = e.what();
    EXPECT_LT(what.size(), 400u);
    EXPECT_NE(what.find("unknown parameter 'xxx"), std::string::npos) << what;
  }
  // A missing file is a new device.
  auto fresh = (dir / "device.json").string();
  // Loading a path that does not exist gives a new factory device. Saving it creates the file, and
  // the next load reads the stored damping back.
  std::filesystem::remove(fresh);
  auto device = LoadTransmitter(fresh);
  device->SetNumber("vh04_output_damping", 9);
  SaveTransmitter(*device, fresh);
  EXPECT_EQ(LoadTransmitter(fresh)->Number("vh04_output_damping"), 9);
  std::filesystem::remove_all(dir);
}

// Another process holding the device longer than the wait: the message names it.
TEST(StateFileTest, ABusyDeviceNamesTheProcessHoldingIt) {
  auto dir = std::filesystem::temp_directory_path() / ("hart-busy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string state = (dir / "device.json").string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  // The child takes a write lock on the whole `.lock` file, signals through the pipe, then waits
  // until it is killed.
  if (holder == 0) {
    int fd = ::open((state + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0) ::_exit(1);
    (void)!::write(ready[1], "r", 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  try {
    // The device is opened with a 100 ms wait. The held lock must make it throw `DeviceBusy`
    // naming the holder's process id.
    OpenDevice("sim:" + state, SystemClock(), std::chrono::milliseconds(100));
    ADD_FAILURE() << "opened a device another process holds";
  } catch (const DeviceBusy& e) {
    EXPECT_NE(std::string(e.what()).find("process " + std::to_string(holder)), std::string::npos) << e.what();
  }
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // `fcntl` locks are released when their process exits, so after the holder is reaped the same
  // open succeeds.
  EXPECT_NO_THROW(OpenDevice("sim:" + state, SystemClock(), std::chrono::milliseconds(100)));
  std::filesystem::remove_all(dir);
}

TEST(OpenDeviceTest, DeviceNamesOtherThanSimAreRefused) {
  // Only `sim:` device names are accepted, and `sim:` still needs a state file path.
  EXPECT_THROW(OpenDevice("modem:/dev/ttyS0"), HostFailure);
  EXPECT_THROW(OpenDevice("sim:"), HostFailure);
}

}  // namespace
}  // namespace hostkit::device
