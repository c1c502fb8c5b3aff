// The host's method runtime: the real driver bodies against a fake channel and a fake user.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "hostkit/method_runtime.hpp"

namespace methods_test {
namespace {

namespace hart = qvs::hart;
using hart::Variant;
using hostkit::Language;
using hostkit::MethodEnd;

// Answers prompts and delays from queues; once a queue is empty the user aborts.
class FakeUser final : public hostkit::MethodUser {
 public:
  // Logs the prompt with the value it offered in brackets, so a test can check what each prompt
  // showed. A run out queue gives std::nullopt, which the runtime takes as the user leaving; the
  // German test ends with "sim_level vom Benutzer abgebrochen" once its four answers are used.
  std::optional<std::string> Ask(const std::string& prompt, const std::string& current) override {
    log.push_back("ask " + prompt + " [" + current + "]");
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  // With the default of 0 the first delay returns false and ends the method there. For example,
  // delays = 100 lets up to a hundred delays pass before the user stops.
  bool Delay(const std::string& text, std::int32_t seconds) override {
    log.push_back("delay " + std::to_string(seconds) + " " + text);
    if (delays == 0) return false;
    --delays;
    return true;
  }
  void Show(const std::string& text) override { log.push_back("show " + text); }
  void Note(const std::string& text) override { log.push_back("note " + text); }

  // Entries are optional, so a queued std::nullopt aborts at that point even though entries follow
  // it; the calibration test uses this as its third answer.
  std::deque<std::optional<std::string>> answers;
  int delays = 0;
  std::vector<std::string> log;
};

// Records each command with the values of the watched variables at the time it is sent; answers
// from a script and stores scripted reply values into the host.
class FakeChannel final : public hostkit::CommandChannel {
 public:
  // The watched names are read from the host at each Send. Each line in `sent` therefore holds the
  // values the command was built from, for example "145 variable_array_index=151
  // vh97_simulation_level=12.5".
  FakeChannel(hostkit::Host& host, std::vector<std::string> watched) : host_(host), watched_(std::move(watched)) {}
  hostkit::SendOutcome Send(std::int16_t number) override {
    std::string line = std::to_string(number);
    for (const auto& name : watched_) line += " " + name + "=" + host_.Value(name).ToDisplayString();
    sent.push_back(line);
    // An unscripted send succeeds with response code 0 and device status 0. A scripted queue is
    // used up one outcome per send, in order.
    hostkit::SendOutcome outcome{true, 0, 0, {}};
    if (auto& queue = outcomes[number]; !queue.empty()) {
      outcome = queue.front();
      queue.pop_front();
    }
    // The reply goes into the host after the line is recorded, so `sent` shows the state before
    // it. Only one scripted variable is stored per send.
    if (auto& queue = replies[number]; !queue.empty()) {
      host_.SetValue(queue.front().first, queue.front().second);
      queue.pop_front();
    }
    return outcome;
  }

  // Keyed by command number; a command with an empty or absent queue takes the default success
  // above.
  std::map<int, std::deque<hostkit::SendOutcome>> outcomes;
  std::map<int, std::deque<std::pair<std::string, Variant>>> replies;
  std::vector<std::string> sent;

 private:
  hostkit::Host& host_;
  std::vector<std::string> watched_;
};

// A reply that arrived, with the given response code and device status. The no-device rows below
// build {false, 0, 0, "timeout"} instead.
hostkit::SendOutcome Code(std::uint8_t rc, std::uint8_t status = 0) { return {true, rc, status, {}}; }

class MethodRuntime : public ::testing::Test {
 protected:
  void SetUp() override { host_ = hostkit::Host::OpenDefault(); }
  // Each session is installed before it is returned, so a test can call Run on it at once, as the
  // device tests do after Install.
  std::shared_ptr<hostkit::MethodSession> Session(FakeChannel& channel, Language language = Language::English) {
    auto session = hostkit::MethodSession::Create(*host_, channel, user_, language);
    session->Install();
    return session;
  }
  ::testing::AssertionResult Logged(const std::string& line) const {
    if (std::find(user_.log.begin(), user_.log.end(), line) != user_.log.end()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "not in the log:";
    for (const auto& l : user_.log) failure << "\n  " << l;
    return failure;
  }
  std::shared_ptr<hostkit::Host> host_;
  FakeUser user_;
};

// Unit 44 is FEET (see the entry rows). Only two 145 commands are sent: 200 and -40 are refused by
// the host's range check before anything is sent. 20 goes out and gets code 3, and the empty
// answer queue then ends the run.
TEST_F(MethodRuntime, SimulatedLevelIsWrittenWithTheEnteredValue) {
  host_->SetValue("vh80_operating_mode", Variant::I4(7));
  host_->SetValue("vh85_select_distance_unit", Variant::I4(44));
  FakeChannel channel(*host_, {"variable_array_index", "vh97_simulation_level"});
  channel.outcomes[145] = {Code(0), Code(3)};
  user_.answers = {"12.5", "200", "-40", "20"};
  EXPECT_EQ(Session(channel, Language::German)->Run("sim_level"), MethodEnd::Aborted);
  // Both writes carry array index 151, and the second records 20.0 in the host at send time
  // although the device then refused it.
  EXPECT_EQ(channel.sent, (std::vector<std::string>{"145 variable_array_index=151 vh97_simulation_level=12.5",
                                                    "145 variable_array_index=151 vh97_simulation_level=20.0"}));
  // Host messages in German too; each write names what it writes; after a refusal the prompt
  // offers the value the device kept.
  const std::vector<std::string> expected = {
      "note abort eingeben oder Strg-C drücken, um die Methode zu verlassen",
      "ask SIM. FUELLSTAND [ 0.000 FEET]",
      "note schreibt SIM. FUELLSTAND = 12.500 FEET",
      "note Kommando 145 write_member_of_variable_array_with_unit: Antwortcode 0",
      "ask SIM. FUELLSTAND [12.500 FEET]",
      "show vh97_simulation_level: 200 is out of range (must be between -32.81 and 114.835)",
      "ask SIM. FUELLSTAND [12.500 FEET]",
      "show vh97_simulation_level: -40 is out of range (must be between -32.81 and 114.835)",
      "ask SIM. FUELLSTAND [12.500 FEET]",
      "note schreibt SIM. FUELLSTAND = 20.000 FEET",
      "note Kommando 145 write_member_of_variable_array_with_unit: Antwortcode 3 (Wert war zu hoch)",
      "show Wert war zu hoch",
      "ask SIM. FUELLSTAND [12.500 FEET]",
      "note sim_level vom Benutzer abgebrochen"};
  // The whole log is compared, so the order is fixed. After code 3 the text is shown before the
  // next prompt, and that prompt still offers 12.500, the value the device kept.
  EXPECT_EQ(user_.log, expected);
}

// "%{n}" shows the variable's value in its display format; the texts carry the unit themselves
// (an enumeration shows its entry).
TEST_F(MethodRuntime, DelayShowsValuesInTheirDisplayFormat) {
  host_->SetValue("vh80_operating_mode", Variant::I4(0));
  host_->SetValue("vh85_select_distance_unit", Variant::I4(45));
  host_->SetValue("vh97_simulation_level", Variant::R8(1.5));
  host_->SetValue("vh99_simulation_current", Variant::R8(4));
  FakeChannel channel(*host_, {});
  // With no delays left, each method ends at its first delay; the run results are not checked,
  // only what was logged up to that point.
  user_.delays = 0;
  auto session = Session(channel);
  session->Run("sim_level");
  session->Run("sim_current");
  // The padding before 1.500 and 4.00 comes from each variable's display format, and the unit
  // comes from the method's own text.
  EXPECT_TRUE(Logged("delay 3    1.500 METER"));
  EXPECT_TRUE(Logged("delay 3     4.00 mA"));
  EXPECT_EQ(channel.sent, (std::vector<std::string>{"144", "144"}));
}

TEST_F(MethodRuntime, CalibrationWritesTheValueAndItsAbortRestoresTheEmptyCalibration) {
  // The locking value is set first because the device tests show that a locked calibration sends
  // nothing.
  host_->SetValue("vh89_security_locking", Variant::I4(6839));
  FakeChannel channel(*host_, {"service_variable_array_index", "variable_array_index", "vh739_D_A_calibration_20mA"});
  // 1500 is written, 2000 is refused by the host (at most 1999) without a send, and std::nullopt
  // then aborts, which runs abort_calibration.
  user_.answers = {"1500", "2000", std::nullopt};
  EXPECT_EQ(Session(channel)->Run("calib_current_20ma"), MethodEnd::Aborted);
  // Command 137 goes out while variable_array_index is still Empty; the 145 write that follows
  // carries index 1. Both carry service index 889.
  EXPECT_EQ(channel.sent,
            (std::vector<std::string>{"137 service_variable_array_index=889 variable_array_index=Empty "
                                      "vh739_D_A_calibration_20mA=1500",
                                      "145 service_variable_array_index=889 variable_array_index=1 "
                                      "vh739_D_A_calibration_20mA=1500"}));
  EXPECT_TRUE(Logged("show vh739_D_A_calibration_20mA: 2000 is out of range (must be at most 1999)"));
  EXPECT_TRUE(Logged("note abort method abort_calibration"));
  // Looking commands up for their names and texts reports nothing on the host's log.
  EXPECT_EQ(host_->ErrorLog()->Lines(), std::vector<std::string>{});
}

TEST_F(MethodRuntime, CountdownFollowsTheDeviceToItsEnd) {
  host_->SetValue("vh30_evaluation_mode", Variant::I4(4));
  host_->SetValue("vh85_select_distance_unit", Variant::I4(45));
  FakeChannel channel(*host_, {});
  // Each read of command 144 stores the next value into vh31_auto_suppr_range, so the countdown
  // sees 80, 60, 60, 40, 41 and then 39.
  for (double v : {80.0, 60.0, 60.0, 40.0, 41.0, 39.0})
    channel.replies[144].push_back({"vh31_auto_suppr_range", Variant::R8(v)});
  user_.answers = {"3"};
  user_.delays = 100;
  EXPECT_EQ(Session(channel)->Run("tdt_watch"), MethodEnd::Normal);
  // One 145 write of the answer 3, then one 144 read per scripted reply.
  EXPECT_EQ(channel.sent, (std::vector<std::string>{"145", "144", "144", "144", "144", "144", "144"}));
  EXPECT_TRUE(Logged("delay 3 Please wait for Countdown: 41.000"));
}

TEST_F(MethodRuntime, ResetMethodShowsNothingOnSuccessAndTheTextOtherwise) {
  FakeChannel channel(*host_, {});
  // First a success with status bit 0x40, which only gives a note, then code 16, whose text is
  // also shown; both runs still end Normal.
  channel.outcomes[38] = {Code(0, 0x40), Code(16)};
  auto session = Session(channel);
  EXPECT_EQ(session->Run("__QVS__ResetCCFMethod"), MethodEnd::Normal);
  EXPECT_EQ(session->Run("__QVS__ResetCCFMethod"), MethodEnd::Normal);
  EXPECT_EQ(user_.log, (std::vector<std::string>{
                           "note command 38 reset_configuration_change_flag: response code 0, device status 0x40",
                           "note command 38 reset_configuration_change_flag: response code 16 (Access restricted)",
                           "show Access restricted"}));
}

// Which command outcomes abort a method, by the reaction settings in force.
struct Reaction {
  const char* name;
  // Applied to the runtime before the single Send, so the reaction in force is the one the row
  // names.
  std::function<void(hart::IMethodRuntime&)> settings;
  hostkit::SendOutcome outcome;
  bool aborted;
  // What Send returns: 1 in the no-device rows, 0 in every other row.
  std::int32_t result;
};

// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const Reaction& r, std::ostream* os) { *os << r.name; }

class Reactions : public MethodRuntime, public ::testing::WithParamInterface<Reaction> {};

TEST_P(Reactions, DecideWhetherAnOutcomeAborts) {
  FakeChannel channel(*host_, {});
  channel.outcomes[38] = {GetParam().outcome};
  auto session = Session(channel);
  // The runtime is made directly rather than through Run, so reactions can be set before one Send
  // with no method body.
  auto runtime = session->NewRuntime(nullptr, "test");
  GetParam().settings(*runtime);
  auto status = hart::New<hart::IByteArray>();
  status->SetSize(3);
  // Send writes the response code into item 0 and the device status into item 1 of the status
  // array, as the checks below show.
  EXPECT_EQ(runtime->Send(38, status), GetParam().result);
  EXPECT_EQ(runtime->Aborted(), GetParam().aborted);
  EXPECT_EQ(status->Item(0), GetParam().outcome.response_code);
  EXPECT_EQ(status->Item(1), GetParam().outcome.device_status);
}

const auto kDefaults = [](hart::IMethodRuntime&) {};
// Every reaction is set to 0, so each kind of outcome is handed back to the caller without
// aborting.
const auto kHandBackAll = [](hart::IMethodRuntime& r) {
  r.SetAllResponseCodesReaction(0);
  r.SetNoDeviceReaction(0);
  r.SetCommStatusReaction(255, 0);
  r.SetDeviceStatusReaction(255, 0);
};
const auto kAbortOnCodes = [](hart::IMethodRuntime& r) { r.SetAllResponseCodesReaction(1); };
// Only device status bit 0x40 is set to abort; the otherStatusBit row shows that 0x01 still does
// not abort.
const auto kAbortOnStatus = [](hart::IMethodRuntime& r) { r.SetDeviceStatusReaction(0x40, 1); };

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Reactions,
    ::testing::Values(Reaction{"success", kDefaults, Code(0), false, 0},
                      // Until the method sets a reaction, the codes its command lists are its own.
                      Reaction{"listedCodeByDefault", kDefaults, Code(16), false, 0},
                      Reaction{"unlistedCodeByDefault", kDefaults, Code(99), true, 0},
                      Reaction{"listedCodeSetToAbort", kAbortOnCodes, Code(16), true, 0},
                      Reaction{"refusedHandedBack", kHandBackAll, Code(16), false, 0},
                      Reaction{"noDeviceByDefault", kDefaults, {false, 0, 0, "timeout"}, true, 1},
                      Reaction{"noDeviceHandedBack", kHandBackAll, {false, 0, 0, "timeout"}, false, 1},
                      Reaction{"commErrorByDefault", kDefaults, Code(0x88, 0x10), true, 0},
                      Reaction{"commErrorHandedBack", kHandBackAll, Code(0x88, 0x10), false, 0},
                      Reaction{"statusBitByDefault", kDefaults, Code(0, 0x40), false, 0},
                      Reaction{"statusBitMasked", kAbortOnStatus, Code(0, 0x40), true, 0},
                      Reaction{"otherStatusBit", kAbortOnStatus, Code(0, 0x01), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One row: the variable, the text typed for it, and the expected result.
struct Entry {
  const char* variable;
  const char* text;
  const char* result;  // the value held, or the reason it was refused
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.variable << " = " << e.text; }

class Entries : public MethodRuntime, public ::testing::WithParamInterface<Entry> {};

TEST_P(Entries, AreCheckedAgainstTypeLimitsAndEntries) {
  host_->SetValue("vh85_select_distance_unit", Variant::I4(45));
  std::string result;
  try {
    // A value the entry accepts is compared by its display string, and a refused entry by its
    // message. Unit 45 is set first, so the enumeration row "METER" yields 45, and " feet " is
    // trimmed and matched to 44.
    result = hostkit::ParseEntry(*host_, GetParam().variable, GetParam().text, Language::English).ToDisplayString();
  } catch (const hostkit::EntryRefused& e) {
    result = e.what();
  }
  EXPECT_EQ(result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, Entries,
    ::testing::Values(
        Entry{"vh01_empty_calibration", "12.5", "12.5"},
        Entry{"vh01_empty_calibration", "38", "vh01_empty_calibration: 38 is out of range (must be between 0 and 37)"},
        Entry{"vh01_empty_calibration", "ten", "vh01_empty_calibration: 'ten' is not a number"},
        Entry{"vh738_D_A_calibration_4mA", "1999", "1999"},
        Entry{"vh738_D_A_calibration_4mA", "1.5", "vh738_D_A_calibration_4mA: '1.5' is not a whole number"},
        Entry{"vh738_D_A_calibration_4mA", "70000",
              "vh738_D_A_calibration_4mA: 70000 is out of range for its 2-byte unsigned type (0 to 65535)"},
        Entry{"vh85_select_distance_unit", "44", "44"},
        Entry{"vh85_select_distance_unit", "METER", "45"},
        Entry{"vh85_select_distance_unit", " feet ", "44"},
        Entry{"vh85_select_distance_unit", "43",
              "vh85_select_distance_unit: '43' is not one of its entries (45 METER, 44 FEET)"},
        Entry{"vha4_material", "oil", "OIL"},
        Entry{"vha4_material", "water~",
              "vha4_material: text 'water~' holds '~', which packed ASCII cannot carry (upper case, digits, blank and "
              "punctuation only)"},
        Entry{"date", "2024-02-30", "date: date '2024-02-30' has no such day (expected YYYY-MM-DD)"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Writing activate_sort = 0 starts the sort; the secondary action then holds 1 (HOLD).
TEST_F(MethodRuntime, EditingRunsSecondaryActionsAfterTheWrite) {
  FakeChannel channel(*host_, {"sort_index", "activate_sort"});
  // This overload works on the host and channel with no session. The single 143 records
  // activate_sort=0 as sent, and the host holds 1 afterwards from the secondary action.
  hostkit::EditVariable(*host_, channel, "activate_sort", Variant::I4(0));
  EXPECT_EQ(channel.sent, std::vector<std::string>{"143 sort_index=0 activate_sort=0"});
  EXPECT_EQ(host_->Value("activate_sort"), Variant::I4(1));
}

// A refused edit keeps the value the host held, as any refused write does.
TEST_F(MethodRuntime, RefusedWriteIsReported) {
  FakeChannel channel(*host_, {});
  // The channel returns code 3 on the 145 write, so EditVariable through the session must throw
  // DeviceError.
  channel.outcomes[145] = {Code(3)};
  host_->SetValue("vh01_empty_calibration", Variant::R8(5));
  auto session = Session(channel);
  try {
    hostkit::EditVariable(*session, "vh01_empty_calibration", Variant::R8(10));
    // Reached only if EditVariable returns instead of throwing.
    FAIL() << "no failure";
  } catch (const hostkit::DeviceError& e) {
    EXPECT_STREQ(e.what(),
                 "vh01_empty_calibration: the device refused command 145 (write_member_of_variable_array_with_unit) "
                 "with response code 3 (Value was too high)");
  }
  // The host still holds 5, the value it had before the refused edit.
  EXPECT_EQ(host_->Value("vh01_empty_calibration"), Variant::R8(5));
}

TEST(ScriptedUser, TakesOneLinePerPromptAndDelay) {
  // One line per call: "12.5" answers, an empty line gives "", and at a delay "ok" passes while
  // "abort" stops. End of input aborts both a delay and a prompt, and each call echoes the prompt
  // and the line it took to `out`.
  std::istringstream in("12.5\n\nok\nabort\n");
  std::ostringstream out;
  hostkit::ScriptedUser user(in, out);
  EXPECT_EQ(user.Ask("LEVEL", "0.000"), "12.5");
  EXPECT_EQ(user.Ask("LEVEL", "12.500"), "");
  EXPECT_TRUE(user.Delay("wait", 3));
  EXPECT_FALSE(user.Delay("wait", 3));
  EXPECT_FALSE(user.Delay("wait", 3));  // end of input
  EXPECT_EQ(user.Ask("LEVEL", "0"), std::nullopt);
  EXPECT_EQ(out.str(),
            "LEVEL [0.000]: 12.5\nLEVEL [12.500]: \nwait (3 s): ok\nwait (3 s): abort\nwait (3 s): (end of input: "
            "abort)\nLEVEL [0]: (end of input: abort)\n");
}

TEST(ScriptedUser, RefusesAnythingElseAtADelay) {
  std::istringstream in("ok\n12\n");
  std::ostringstream out;
  hostkit::ScriptedUser user(in, out);
  user.Delay("wait", 3);
  EXPECT_THROW(
      {
        try {
          // The second line, "12", is none of the three words a delay takes, so this call throws
          // ScriptError.
          user.Delay("wait", 3);
        } catch (const hostkit::ScriptError& e) {
          EXPECT_STREQ(e.what(), "input line 2: a delay takes an empty line, 'ok' or 'abort', not '12'");
          // Rethrown so EXPECT_THROW sees the exception after its message has been checked.
          throw;
        }
      },
      hostkit::ScriptError);
}

TEST(ConsoleUser, WaitsThroughTheInjectedClockAndAbortsOnRequest) {
  std::istringstream in("abort\n");
  std::ostringstream out;
  std::vector<int> waited;
  // The injected wait gets the seconds and decides whether the delay completes: 3 passes, while 60
  // fails because it is not below 10.
  hostkit::ConsoleUser user(in, out, [&](std::int32_t s) {
    waited.push_back(s);
    return s < 10;
  });
  EXPECT_TRUE(user.Delay("a", 3));
  EXPECT_FALSE(user.Delay("b", 60));
  EXPECT_EQ(waited, (std::vector<int>{3, 60}));
  // The "abort" line ends this prompt; the next one finds no input and aborts too.
  EXPECT_EQ(user.Ask("LEVEL", "1"), std::nullopt);
  EXPECT_EQ(user.Ask("LEVEL", "1"), std::nullopt);  // end of input
}

}  // namespace
}  // namespace methods_test
