// The host talking to the simulated transmitter through the driver's command descriptions: the
// two were written independently, so every exchange checks one against the other.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/session/command_items.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/method_runtime.hpp"

namespace hostkit::comm {
namespace {

using device::SimulatedTransmitter;
using hart::Variant;

// Passes frames to the device, keeps them, and can alter a reply on its way back.
class RecordingTransport final : public device::Transport {
 public:
  // Keeps the device it forwards to; the recorded vectors and tamper are public so tests can read
  // and set them directly.
  explicit RecordingTransport(std::shared_ptr<SimulatedTransmitter> device) : device_(std::move(device)) {}
  // Each reply is altered before it is recorded, so replies holds what the channel actually
  // received; when the device gives no reply, nothing is recorded and the empty result is passed
  // on.
  std::optional<Bytes> Exchange(ByteView request) override {
    requests.emplace_back(request.begin(), request.end());
    auto reply = device_->HandleFrame(request);
    if (reply && tamper) tamper(*reply);
    if (reply) replies.push_back(*reply);
    return reply;
  }
  std::string Describe() const override { return "test device"; }
  std::vector<Bytes> requests, replies;
  std::function<void(Bytes&)> tamper;

 private:
  std::shared_ptr<SimulatedTransmitter> device_;
};

// Changes a frame's data and gives it a correct checksum again.
void Reframe(Bytes& wire, const std::function<void(Bytes&)>& edit) {
  // Parse, edit the data, then re-encode: the new frame gets a fresh checksum, so the tampering
  // reaches the channel's later checks instead of failing at the checksum.
  Frame f = ParseFrame(wire);
  edit(f.data);
  wire = EncodeFrame(f);
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    channel = std::make_shared<HartChannel>(host, transport);
    link = DeviceLink::Attach(host, channel);
  }
  Variant Value(const char* name) { return host->Variable(name)->Value(); }
  bool Holds(const char* name) { return host->Variable(name)->HoldsValue(); }
  std::vector<int> CommandsSent() {
    std::vector<int> out;
    // Command numbers of every request the transport saw, in order, including reads the channel
    // made on its own.
    for (const auto& r : transport->requests) out.push_back(ParseFrame(r).command);
    return out;
  }

  // Members are initialised in declaration order, so now must come before device, whose clock
  // reads it through this.
  double now = 1'700'000'000;
  std::shared_ptr<SimulatedTransmitter> device = std::make_shared<SimulatedTransmitter>([this] { return now; });
  std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>(device);
  std::shared_ptr<Host> host = Host::OpenDefault();
  std::shared_ptr<HartChannel> channel;
  std::shared_ptr<DeviceLink> link;
};

TEST_F(ChannelTest, CommandZeroGoesShortThenEveryCommandLongToTheReportedAddress) {
  // Reading the tag needs command 13, and a session opens with a short-address command 0 that
  // yields the device's unique address.
  link->Read("tag");
  ASSERT_EQ(transport->requests.size(), 2u);
  Frame first = ParseFrame(transport->requests[0]);
  EXPECT_FALSE(first.long_address);
  EXPECT_EQ(first.command, 0);
  Frame second = ParseFrame(transport->requests[1]);
  EXPECT_TRUE(second.long_address);
  EXPECT_EQ(second.command, 13);
  EXPECT_EQ(second.address, WithMaster(device->UniqueAddress()));
}

TEST_F(ChannelTest, EveryCommandAgreesWithTheSimulatedDevice) {
  // Opens the service commands by giving the device one of the access codes it accepts.
  device->SetNumber("vh89_security_locking", device::kServiceAccessCodes[1]);
  // The index variables are set so every indexed command addresses an element that exists.
  host->SetValue("variable_array_index", Variant::I4(1));
  host->SetValue("service_variable_array_index", Variant::I4(113));
  host->SetValue("vh23_xy_table_index", Variant::I4(1));
  host->SetValue("sort_index", Variant::I4(0));
  host->SetValue("activate_sort", Variant::I4(1));  // HOLD
  // Write-only values no command reads back: the host gives them.
  host->SetValue("response_preambles", Variant::I4(5));
  host->SetValue("burst_command_number", Variant::I4(1));
  // Reads and writes alike, each sent once in this order.
  const std::int16_t numbers[] = {0,  1,  2,  3,  6,  11, 12, 13,  14,  15,  16,  17,  18,  19,  34,  35,
                                  38, 44, 48, 49, 59, 108, 109, 130, 131, 136, 137, 142, 143, 144, 145};
  for (auto number : numbers) {
    SCOPED_TRACE(number);
    SendOutcome outcome = channel->Send(number);
    ASSERT_TRUE(outcome.answered) << outcome.error;
    EXPECT_EQ(outcome.response_code, 0);
    // The device's reply carries exactly the bytes the description's items take ...
    std::string name = channel->CommandName(number);
    auto transaction = ProbeCommand(*host, name)->Transactions()->Item(0);
    auto reply_items = ResolveItems(*host, transaction->Reply(), name, "reply");
    // ItemsSize sums the encoded sizes of the resolved reply items; a mismatch means the
    // description and the simulator disagree on the layout.
    EXPECT_EQ(ParseFrame(transport->replies.back()).data.size(), ItemsSize(reply_items));
    // ... and the values the host decoded are the device's own.
    for (const auto& item : reply_items) {
      if (item.constant) continue;
      Variant got = item.variable->Value();
      if (got.type() == Variant::Type::String) {
        EXPECT_EQ(got.AsString(), device->Text(item.name)) << item.name;
        continue;
      }
      double expected = 0;
      // device->Number throws HostFailure for names the simulator does not know.
      try {
        expected = device->Number(item.name);
      } catch (const HostFailure&) {
        continue;  // status bytes, indexes and units travel but are no parameters of the device
      }
      // The tolerance is relative, 1e-4, but never tighter than 1e-4 absolute: an expected 2000
      // allows 0.2, an expected 0.5 allows 0.0001.
      EXPECT_NEAR(got.ToDouble(), expected, 1e-4 * std::max(1.0, std::abs(expected))) << item.name;
    }
  }
}

TEST_F(ChannelTest, ValuesOutsideTheVariablesAttributesAreRefusedBeforeSending) {
  struct Case {
    const char* variable;
    Variant value;
    const char* says;
  };
  // Each case gives a variable, a value it must refuse, and a piece of the ValueError message.
  const Case cases[] = {
      {"vh01_empty_calibration", Variant::I4(40), "40 is out of range (must be between 0 and 37)"},
      {"vh01_empty_calibration", Variant::R8(-0.5), "-0.5 is out of range (must be between 0 and 37)"},
      {"vh01_empty_calibration", Variant::Str("deep"), "'deep' is not a number"},
      {"vh85_select_distance_unit", Variant::I4(46), "'46' is not one of its entries (45 METER, 44 FEET)"},
      {"vh85_select_distance_unit", Variant::Str("yards"), "not one of"},
      {"vh89_security_locking", Variant::I4(20000), "20000 is out of range (must be between 0 and 19999)"},
      {"vh31_auto_suppr_range", Variant::I4(1), "read-only"},  // outside the recording modes
      {"tag", Variant::Str("T~1"), "cannot carry"},
      {"date", Variant::Str("2024-13-01"), "no month 13"},
      {"vh00_measured_parameter", Variant::I4(1), "read-only"},
      {"manufacturer_id", Variant::I4(17), "no write command carries it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    // Cleared for each case, so CommandsSent covers only what this write sent.
    transport->requests.clear();
    try {
      link->Write(c.variable, c.value);
      ADD_FAILURE() << "written";
    } catch (const ValueError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    // Fetches needed for the checks may send command 0 or numbers from 142 up, but never the write
    // commands 18 or 145.
    for (int command : CommandsSent()) EXPECT_TRUE(command == 0 || command >= 142) << "only reads, got " << command;
    for (int command : CommandsSent()) EXPECT_TRUE(command != 18 && command != 145) << "sent " << command;
  }
  // None of the refused writes reached the device.
  EXPECT_FALSE(device->ConfigurationChanged());
}

TEST_F(ChannelTest, LimitsFollowTheDevicesDistanceUnit) {
  // 44 is FEET, as the entry list quoted in the previous test shows.
  device->SetNumber("vh85_select_distance_unit", 44);
  auto written = link->Write("vh01_empty_calibration", Variant::I4(40));
  // In feet the limit is 37 / 0.3048 ≈ 121.4, so 40 is accepted and held on the host as a real.
  EXPECT_EQ(written.value, Variant::R8(40));
  // The device stores metres: 40 ft * 0.3048 = 12.192 m.
  EXPECT_NEAR(device->Number("vh01_empty_calibration"), 40 * 0.3048, 1e-5);
  // The text meter selects entry 45.
  EXPECT_EQ(link->Write("vh85_select_distance_unit", Variant::Str("meter")).value, Variant::I4(45));
  // Back in metres, 40 is above 37 and is refused again.
  EXPECT_THROW(link->Write("vh01_empty_calibration", Variant::I4(40)), ValueError);
}

TEST_F(ChannelTest, ADeviceRefusalNamesTheResponseCodeAndKeepsTheHostsValue) {
  // Set first, so the check after the refusal can show the host's value survived.
  host->SetValue("vh701_intern_tau", Variant::I4(5));
  try {
    link->Write("vh701_intern_tau", Variant::I4(9));  // service access closed
    FAIL() << "written";
  } catch (const DeviceError& e) {
    EXPECT_NE(std::string(e.what()).find("response code 2 (Invalid selection)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Value("vh701_intern_tau"), Variant::I4(5));
  // The write-protect flag makes an ordinary write fail with its own response text.
  device->SetNumber("write_protect", 1);
  try {
    link->Write("vh04_output_damping", Variant::I4(9));
    FAIL() << "written";
  } catch (const DeviceError& e) {
    EXPECT_NE(std::string(e.what()).find("(In write protect mode)"), std::string::npos) << e.what();
  }
}

// Edited as a host edits it: 143 carries START (0), the device sorts its table, and the
// secondary action leaves HOLD (1) in the host.
TEST_F(ChannelTest, EditingActivateSortStartsTheSortAndHoldsAgain) {
  // Points stored out of order (x 5, then x 2), so the sort must swap them.
  device->SetNumber("x_1", 5);
  device->SetNumber("y_1", 50);
  device->SetNumber("x_2", 2);
  device->SetNumber("y_2", 20);
  EditVariable(*host, *channel, "activate_sort", Variant::I4(0));
  std::vector<Bytes> sorts;
  for (const auto& r : transport->requests)
    if (ParseFrame(r).command == 143) sorts.push_back(ParseFrame(r).data);
  // Exactly one 143 went out, carrying the sort index 0 and START.
  EXPECT_EQ(sorts, std::vector<Bytes>{Bytes({0, 0})});  // sort_index 0, activate_sort 0
  // After sorting, point 1 holds x 2 and point 2 holds the former y 50.
  EXPECT_EQ(device->Number("x_1"), 2);
  EXPECT_EQ(device->Number("y_2"), 50);
  EXPECT_EQ(Value("activate_sort"), Variant::I4(1));
}

// Whoever writes through the channel (a method, an edit), what the device refused to give may
// be open now.
TEST_F(ChannelTest, AWriteThroughTheChannelReopensRefusedValues) {
  // Before any write the fetch is refused, so the host holds no value.
  EXPECT_FALSE(host->Variable("vh701_intern_tau")->HoldsValue());
  EXPECT_EQ(host->Value("vh701_intern_tau"), Variant());  // fetch refused: service access closed
  EditVariable(*host, *channel, "vh89_security_locking", Variant::I4(863));
  // Writing the locking value through the channel leads the host to fetch again instead of keeping
  // the earlier refusal.
  EXPECT_EQ(host->Value("vh701_intern_tau"), Variant::I4(5));
}

TEST_F(ChannelTest, ServiceValuesAreReadableAndValidOnceTheAccessCodeIsWritten) {
  // Service access is closed at the start, so the read fails with the device's refusal.
  EXPECT_THROW(link->Read("vh701_intern_tau"), DeviceError);
  link->Write("vh89_security_locking", Variant::I4(863));
  EXPECT_EQ(link->Read("vh701_intern_tau"), Variant::I4(5));
  hart::Object obj(host->Variable("vh701_intern_tau").shared());
  // The data model evaluates the variable's validity rule against the host's state and must now
  // find it valid.
  EXPECT_TRUE(host->DataModel()->ComputeVarValidity(host->AsKernel(), host->AsComponentModel(), "vh701_intern_tau", obj));
}

TEST_F(ChannelTest, AShortReplyIsReportedAndWritesNothing) {
  // Command 0 first, so the tampered 144 goes out on an open session.
  channel->Send(0);
  host->SetValue("variable_array_index", Variant::I4(1));
  host->SetValue("vh01_empty_calibration", Variant::R8(1));
  // A status the device would not send, so any update from the reply would show.
  host->SetValue("device_status", Variant::I4(0x80));
  // Two data bytes are cut and the checksum is redone, so only the length check can catch it.
  transport->tamper = [](Bytes& wire) { Reframe(wire, [](Bytes& data) { data.resize(data.size() - 2); }); };
  SendOutcome outcome = channel->Send(144);
  EXPECT_FALSE(outcome.answered);
  EXPECT_NE(outcome.error.find("too short"), std::string::npos) << outcome.error;
  EXPECT_EQ(Value("vh01_empty_calibration"), Variant::R8(1));
  EXPECT_EQ(Value("device_status"), Variant::I4(0x80));
  // Nothing from the reply is stored, not even fields that arrived whole.
  EXPECT_FALSE(Holds("unit_code"));
}

TEST_F(ChannelTest, ACorruptedReplyIsReportedAndWritesNothing) {
  host->SetValue("tag", Variant::Str("BEFORE"));
  channel->Send(0);
  // Flips one bit without recomputing the checksum, so the frame fails its checksum.
  transport->tamper = [](Bytes& wire) { wire[wire.size() - 3] ^= 0x04; };
  SendOutcome outcome = channel->Send(13);
  EXPECT_FALSE(outcome.answered);
  EXPECT_NE(outcome.error.find("checksum"), std::string::npos) << outcome.error;
  EXPECT_EQ(Value("tag"), Variant::Str("BEFORE"));
}

TEST_F(ChannelTest, AReplyForAnotherElementIsRefused) {
  host->SetValue("variable_array_index", Variant::I4(1));
  host->SetValue("vh01_empty_calibration", Variant::R8(1));
  channel->Send(0);
  // data[2], after the two status bytes, is the array index; the reply names element 2 although
  // element 1 was asked for.
  transport->tamper = [](Bytes& wire) { Reframe(wire, [](Bytes& data) { data[2] = 2; }); };
  SendOutcome outcome = channel->Send(144);
  EXPECT_FALSE(outcome.answered);
  EXPECT_NE(outcome.error.find("addresses variable_array_index 2"), std::string::npos) << outcome.error;
  EXPECT_EQ(Value("vh01_empty_calibration"), Variant::R8(1));
}

// Tampered replies with full data: an error code of the command's list, or a code it does not
// list, stores the status bytes alone; a warning stores the data.
TEST_F(ChannelTest, ARefusalStoresOnlyTheStatusWhateverDataFollow) {
  struct Case {
    std::int16_t command;
    const char* variable;  // held as 1.5 before; the device holds another value
    std::uint8_t code;
    bool stored;
  };
  const Case cases[] = {
      {144, "vh01_empty_calibration", 2, false},   // Invalid selection: an error
      {144, "vh01_empty_calibration", 64, false},  // not in the command's list
      {145, "vh01_empty_calibration", 3, false},   // Value was too high: a refused write
      {145, "unit_code", 3, false},                // what the refused reply carries besides
      {34, "vh04_output_damping", 8, true},        // Set to nearest possible value: a warning
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.variable + " code " + std::to_string(c.code));
    // Reset for each case, so every case starts from 1.5, unit code 251 and status 0.
    host->SetValue("variable_array_index", Variant::I4(1));
    host->SetValue("vh01_empty_calibration", Variant::R8(1.5));
    host->SetValue("vh04_output_damping", Variant::R8(1.5));
    host->SetValue("unit_code", Variant::I4(251));
    host->SetValue("device_status", Variant::I4(0));
    channel->Send(0);
    transport->tamper = [&c](Bytes& wire) {
      Reframe(wire, [&c](Bytes& data) {
        // data[0] is the response code and data[1] the device status byte.
        data[0] = c.code;
        data[1] = 0x10;
        data.resize(data.size() - 4);  // each reply ends with its value, a float
        PutFloat(data, 7.0f);
      });
    };
    SendOutcome outcome = channel->Send(c.command);
    // Cleared at once, so the next case's command 0 travels untouched.
    transport->tamper = nullptr;
    ASSERT_TRUE(outcome.answered) << outcome.error;
    EXPECT_EQ(outcome.response_code, c.code);
    EXPECT_EQ(Value("device_status"), Variant::I4(0x10)) << "the status is stored either way";
    // unit_code is an integer held as 251; the other variables are reals held as 1.5.
    Variant before = std::string(c.variable) == "unit_code" ? Variant::I4(251) : Variant::R8(1.5);
    if (c.stored) {
      EXPECT_EQ(Value(c.variable), Variant::R8(7.0));
    } else {
      EXPECT_EQ(Value(c.variable), before);
    }
  }
}

// A reply that is no value of its type stores nothing: a date that does not exist.
TEST_F(ChannelTest, ADateThatDoesNotExistIsADecodingError) {
  // Month 13, day 0 and the 31st of April: each field fits its byte, but none names a real date.
  for (auto [day, month] : {std::pair{1, 13}, std::pair{0, 5}, std::pair{31, 4}}) {
    SCOPED_TRACE(std::to_string(day) + "." + std::to_string(month));
    host->SetValue("tag", Variant::Str("BEFORE"));
    host->SetValue("date", Variant::Str("2001-02-03"));
    channel->Send(0);
    // 13: tag (6), descriptor (12), date (day, month, year - 1900) after the status bytes.
    transport->tamper = [day = day, month = month](Bytes& wire) {
      Reframe(wire, [&](Bytes& data) {
        data[2 + 18] = static_cast<std::uint8_t>(day);
        data[2 + 19] = static_cast<std::uint8_t>(month);
      });
    };
    SendOutcome outcome = channel->Send(13);
    transport->tamper = nullptr;
    EXPECT_FALSE(outcome.answered);
    EXPECT_NE(outcome.error.find("date"), std::string::npos) << outcome.error;
    // The date and the tag come from the same reply, and neither is kept.
    EXPECT_EQ(Value("date"), Variant::Str("2001-02-03"));
    EXPECT_EQ(Value("tag"), Variant::Str("BEFORE"));
  }
}

// Another kind of device answering command 0 in the middle of a session (the device was
// swapped) ends the session: nothing it says is stored and nothing more is sent.
TEST_F(ChannelTest, AnotherDeviceAnsweringCommandZeroEndsTheSession) {
  struct Case {
    std::size_t byte;  // after the status bytes: 1 manufacturer, 2 device type
    const char* says;
  };
  // Each case raises one identity byte of command 0's reply by one.
  for (const auto& c : {Case{1, "manufacturer 18, device type 6"}, Case{2, "manufacturer 17, device type 7"}}) {
    SCOPED_TRACE(c.says);
    // A fresh channel for each case, so the session ended by the previous case plays no part here.
    auto fresh = std::make_shared<HartChannel>(host, transport);
    ASSERT_TRUE(fresh->Send(0).answered);
    host->SetValue("tag", Variant::Str("BEFORE"));
    transport->tamper = [&c](Bytes& wire) {
      Reframe(wire, [&c](Bytes& data) {
        // Guarded so a reply too short to hold the byte passes through unaltered.
        if (data.size() > 2 + c.byte) ++data[2 + c.byte];
      });
    };
    SendOutcome swapped = fresh->Send(0);
    transport->tamper = nullptr;
    EXPECT_FALSE(swapped.answered);
    EXPECT_NE(swapped.error.find("the device changed during the session"), std::string::npos) << swapped.error;
    EXPECT_NE(swapped.error.find(c.says), std::string::npos) << swapped.error;
    std::size_t sent = transport->requests.size();
    SendOutcome after = fresh->Send(13);
    EXPECT_FALSE(after.answered);
    // The ended session reports the same error for every later send.
    EXPECT_EQ(after.error, swapped.error);
    EXPECT_EQ(transport->requests.size(), sent) << "nothing is sent once the session ended";
    EXPECT_EQ(Value("tag"), Variant::Str("BEFORE"));
  }
}

TEST_F(ChannelTest, AnItemWithoutAVariableCannotBeSent) {
  host->SetValue("vh23_xy_table_index", Variant::I4(0));  // no point 0
  // The channel names the item that resolves to no variable and never sends 131.
  SendOutcome outcome = channel->Send(131);
  EXPECT_FALSE(outcome.answered);
  EXPECT_NE(outcome.error.find("write_member_of_xy_table"), std::string::npos) << outcome.error;
  for (int command : CommandsSent()) EXPECT_NE(command, 131);
}

TEST_F(ChannelTest, ConfigurationChangedFlagIsSetByAWriteAndClearedByCommand38) {
  link->Read("vh04_output_damping");
  // Bit 0x40 of the device status is the configuration-changed flag.
  EXPECT_EQ(Value("device_status").ToInteger() & 0x40, 0);
  link->Write("vh04_output_damping", Variant::I4(8));
  EXPECT_NE(Value("device_status").ToInteger() & 0x40, 0);
  // Command 38 resets the flag on the device, and its reply brings the cleared status back.
  SendOutcome outcome = channel->Send(38);
  ASSERT_TRUE(outcome.answered) << outcome.error;
  EXPECT_EQ(Value("device_status").ToInteger() & 0x40, 0);
  EXPECT_FALSE(device->ConfigurationChanged());
}

TEST_F(ChannelTest, MissingValuesComeFromTheDeviceWithoutOverwritingHeldOnes) {
  device->SetNumber("vh85_select_distance_unit", 44);
  // Rebuild makes the host recompute the variable's limits for the device's current unit.
  host->Rebuild(Kind::Variable, "vh01_empty_calibration");
  auto max = host->Variable("vh01_empty_calibration")->TypeSpec()->MaxValues();
  ASSERT_EQ(max.size(), 1u);
  // 37 m expressed in feet: 37 / 0.3048 ≈ 121.39.
  EXPECT_EQ(max[0], Variant::R8(121.4));
  // A method's entry stays what was entered while the unit code is fetched for the write.
  device->SetNumber("vh80_operating_mode", 7);
  // Entered in feet and converted by the write: 12 * 0.3048 = 3.6576 m on the device.
  host->SetValue("vh97_simulation_level", Variant::R8(12));
  host->SetValue("variable_array_index", Variant::I4(151));
  SendOutcome outcome = channel->Send(145);
  ASSERT_TRUE(outcome.answered) << outcome.error;
  EXPECT_NEAR(device->Number("vh97_simulation_level"), 12 * 0.3048, 1e-5);
  EXPECT_EQ(Value("variable_array_index"), Variant::I4(151));
}

TEST_F(ChannelTest, EveryReadableVariableCanBeRead) {
  // Opens service access, so the service variables can be read too.
  device->SetNumber("vh89_security_locking", 6839);
  auto names = link->ReadableVariables();
  // Requiring more than 200 names keeps a listing that returns only a few from passing.
  EXPECT_GT(names.size(), 200u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(link->Read(name));
  }
  // Spot checks of simulator values after all the reads.
  EXPECT_EQ(Value("x_32"), Variant::R8(0));
  EXPECT_EQ(Value("vh779_CompareYStandingEchosNumber"), Variant::R8(0));
  EXPECT_EQ(Value("device_id"), Variant::I4(0x04D2E1));
}

}  // namespace
}  // namespace hostkit::comm
