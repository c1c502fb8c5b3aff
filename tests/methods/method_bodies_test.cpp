// Each body's exact sequence of runtime calls, driven through the driver's ExecuteMethodBody with
// a recording runtime answering MethodContext.
#include <gtest/gtest.h>

#include <algorithm>

#include "qvs/hart/trace.hpp"
#include "recording_runtime.hpp"

namespace methods_test {
namespace {

using Lines = std::vector<std::string>;

// Concatenation by value: a is a copy, so neither operand changes. The expected call sequences are
// assembled from the phase lists below with it.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Gives n copies of lines in a row; n of 0 or less gives an empty list.
Lines Times(int n, const Lines& lines) {
  Lines out;
  for (int i = 0; i < n; ++i) out = out + lines;
  return out;
}

class MethodBodies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = hostkit::Host::OpenDefault(); }
  static void TearDownTestSuite() { host_.reset(); }
  // Forwards to RunMethod on the shared host. in_abort runs the body as an abort method, and a
  // non-null record receives what the recording runtime kept, such as the last locals and status
  // bytes.
  static Lines Run(const std::string& name, const Script& script, bool in_abort = false,
                   std::shared_ptr<Record>* record = nullptr) {
    return RunMethod(*host_, name, script, in_abort, record);
  }
  static std::shared_ptr<hostkit::Host> host_;
};
std::shared_ptr<hostkit::Host> MethodBodies::host_;

// The three reaction settings that the simulation and calibration bodies make before their main
// work.
const Lines kHandBack = {"SetAllResponseCodesReaction 0", "SetCommStatusReaction 255 0",
                         "SetDeviceStatusReaction 255 0"};

// ---- simulation ---------------------------------------------------------------------------------

struct Simulation {
  // ids is the id-list text that the display call carries, and element is the array index assigned
  // before each Send.
  std::string method, variable, unit_variable, prompt, display, ids;
  int element;
};
// sim_current has no unit variable, so its start has one ItemId check fewer, and its display shows
// a literal mA with ids [15,0,0].
const Simulation kSimulations[] = {
    {"sim_level", "vh97_simulation_level", "vh85_select_distance_unit", "SIM. LEVEL|049SIM. FUELLSTAND",
     "  %{0} %{1}", "[11,12,0]", 151},
    {"sim_volume", "vh98_simulation_measured_parameter", "vha3_unit_after_lin", "SIM. VALUE|049SIM. MESSWERT",
     "  %{0} %{1}", "[13,14,0]", 152},
    {"sim_current", "vh99_simulation_current", "", "SIM. CURRENT|049SIM. STROMAUSGANG", "  %{0} mA", "[15,0,0]",
     153},
};

void PrintTo(const Simulation& s, std::ostream* os) { *os << s.method; }

// The start checks the item id of each variable used, each followed by an Aborted test, then sets
// the three reactions and reads the operating mode that picks the branch.
Lines SimulationStart(const Simulation& s) {
  Lines lines = {"MethodContext " + s.method, "ItemId " + s.variable, "Aborted"};
  if (!s.unit_variable.empty()) lines = lines + Lines{"ItemId " + s.unit_variable, "Aborted"};
  return lines + kHandBack + Lines{"IntegerValue vh80_operating_mode"};
}

Lines SimulationPrompt(const Simulation& s) {
  return {"SetMethodLocals status varid", "GetDevVarValue \"" + s.prompt + "\" 0 " + s.variable, "Aborted"};
}

Lines SimulationWrite(const Simulation& s) {
  return {"AssignInteger variable_array_index " + std::to_string(s.element), "Send 145", "Aborted"};
}

// A read pass: assign the element, send 144, then set the locals and show the value through
// DelayFor with 3 and the display text.
Lines SimulationShow(const Simulation& s) {
  return {"AssignInteger variable_array_index " + std::to_string(s.element), "Send 144", "Aborted",
          "SetMethodLocals status varid", "DelayFor 3 \"" + s.display + "\" " + s.ids, "Aborted"};
}

class SimulationModes : public MethodBodies, public ::testing::WithParamInterface<std::tuple<Simulation, int>> {};

// In SIMULATION mode every entry is written with 145 (a rejected one is shown and the next entry
// asked for); in any other mode the value is read with 144 and shown, never prompted for.
TEST_P(SimulationModes, LoopsUntilAborted) {
  const auto& [sim, mode] = GetParam();
  Script script;
  script.values["vh80_operating_mode"] = {double(mode)};
  Lines expected = SimulationStart(sim);
  // Mode 7: the first write answers code 3, which is displayed before the second prompt. That
  // second GetDevVarValue aborts, which gives AbortMethods with nothing written again.
  if (mode == 7) {
    script.codes[145] = {3};
    script.abort_on = "GetDevVarValue";
    script.abort_at = 2;
    expected = expected + SimulationPrompt(sim) + SimulationWrite(sim) +
               Lines{"DisplayResponseStatus 145 3", "Aborted"} + SimulationPrompt(sim) + Lines{"AbortMethods"};
  } else {
    // Other modes: the first read answers 2. DisplayResponseStatus 144 2 and its Aborted check
    // therefore sit at index 3 of the first pass, after Send 144 and before the locals. The second
    // DelayFor aborts.
    script.codes[144] = {2};
    script.abort_on = "DelayFor";
    script.abort_at = 2;
    Lines first = SimulationShow(sim);
    first.insert(first.begin() + 3, {"DisplayResponseStatus 144 2", "Aborted"});
    expected = expected + first + SimulationShow(sim) + Lines{"AbortMethods"};
  }
  EXPECT_EQ(Run(sim.method, script), expected);
}

// Each of the three simulations runs under mode 7 and six other modes, giving 21 tests with names
// such as sim_level_mode7.
INSTANTIATE_TEST_SUITE_P(Methods, SimulationModes,
                         ::testing::Combine(::testing::ValuesIn(kSimulations),
                                            ::testing::Values(7, 0, 1, 6, 8, 9, 10)),
                         [](const auto& info) {
                           return std::get<0>(info.param).method + "_mode" + std::to_string(std::get<1>(info.param));
                         });

TEST_F(MethodBodies, CancellingTheFirstSimulationPromptWritesNothing) {
  Script script;
  script.values["vh80_operating_mode"] = {7};
  script.abort_on = "GetDevVarValue";
  // abort_at is left unset and the abort falls on the first prompt, so no AssignInteger or Send
  // ever happens.
  EXPECT_EQ(Run("sim_level", script),
            SimulationStart(kSimulations[0]) + SimulationPrompt(kSimulations[0]) + Lines{"AbortMethods"});
}

// The locals handed over are by-reference views of the body's own status bytes and id list.
TEST_F(MethodBodies, SimulationLocalsReferToTheBodysStatusBytesAndIds) {
  Script script;
  script.abort_on = "DelayFor";
  std::shared_ptr<Record> record;
  Run("sim_current", script, false, &record);
  auto locals = record->last_locals;
  ASSERT_TRUE(locals);
  auto status = locals->Item("status");
  auto varid = locals->Item("varid");
  ASSERT_TRUE(status && varid);
  // status must be the very status object the runtime recorded, and varid must hold sim_current's
  // ids 15, 0, 0 as I4 values.
  EXPECT_EQ(status->Deref().AsObject().get(), static_cast<hart::IObject*>(record->last_status.get()));
  const auto& ids = *varid->Deref().AsArray();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], hart::Variant::I4(15));
  EXPECT_EQ(ids[1], hart::Variant::I4(0));
  EXPECT_EQ(ids[2], hart::Variant::I4(0));
}

// ---- calibration ----------------------------------------------------------------------------------

struct Lock {
  std::string method;
  std::deque<double> reads;  // the two reads of vh89_security_locking
  // Tells whether the body goes on past the two reads to the prompt and the write.
  bool open;
};

void PrintTo(const Lock& lock, std::ostream* os) {
  *os << lock.method << " reads";
  for (double r : lock.reads) *os << " " << r;
}

class CalibrationAccess : public MethodBodies, public ::testing::WithParamInterface<Lock> {};

// a = first read, b = second read; the method ends at once when a != 863 and b != 6839.
TEST_P(CalibrationAccess, OpensOnlyWithAServiceCode) {
  const Lock& lock = GetParam();
  Script script;
  script.values["vh89_security_locking"] = lock.reads;
  script.abort_on = "GetDevVarValue";
  script.abort_at = 2;
  script.codes[137] = {0, 4};
  // Both reads always happen, whatever the first one returns; a closed lock ends right after them.
  Lines expected = {"MethodContext " + lock.method, "IntegerValue vh89_security_locking",
                    "IntegerValue vh89_security_locking"};
  if (lock.open) {
    bool low = lock.method == "calib_current_4ma";
    Lines prompt = {"SetMethodLocals status",
                    low ? "GetDevVarValue \"VH738\" 0 vh738_D_A_calibration_4mA"
                        : "GetDevVarValue \"VH739\" 0 vh739_D_A_calibration_20mA",
                    "Aborted"};
    // Open: the first Send 137 answers 0 and shows nothing, and the second prompt aborts.
    // AbortMethods then runs the abort_calibration registered earlier, which writes element 1 with
    // Send 145.
    expected = expected + kHandBack + Lines{"AddAbortMethod abort_calibration"} + prompt +
               Lines{low ? "AssignInteger service_variable_array_index 888"
                         : "AssignInteger service_variable_array_index 889",
                     "Send 137", "Aborted"} +
               prompt +
               Lines{"AbortMethods", "MethodContext abort_calibration", "AssignInteger variable_array_index 1",
                     "Send 145", "Aborted"};
  }
  EXPECT_EQ(Run(lock.method, script), expected);
}

// A one-value list serves both reads, as {863} and {6839} show. {6839, 863} gives a = 6839 and b =
// 863, neither of which matches, so it stays closed. {863, 0} opens on a, and {0, 6839} opens on
// b. 862 and 6840 each miss by one.
INSTANTIATE_TEST_SUITE_P(Codes, CalibrationAccess,
                         ::testing::Values(Lock{"calib_current_4ma", {0}, false},
                                           Lock{"calib_current_20ma", {862}, false},
                                           Lock{"calib_current_20ma", {6840}, false},
                                           Lock{"calib_current_4ma", {6839, 863}, false},
                                           Lock{"calib_current_4ma", {863}, true},
                                           Lock{"calib_current_20ma", {6839}, true},
                                           Lock{"calib_current_20ma", {863, 0}, true},
                                           Lock{"calib_current_4ma", {0, 6839}, true}));

TEST_F(MethodBodies, RejectedCalibrationValueIsShownAndAskedAgain) {
  Script script;
  script.values["vh89_security_locking"] = {6839};
  script.codes[137] = {4};
  script.abort_on = "GetDevVarValue";
  script.abort_at = 2;
  Lines lines = Run("calib_current_20ma", script);
  auto send = std::find(lines.begin(), lines.end(), "Send 137");
  ASSERT_NE(send, lines.end());
  // Code 4 on the write is displayed; then the locals are set again and the same prompt is
  // repeated.
  EXPECT_EQ(Lines(send, send + 6), (Lines{"Send 137", "Aborted", "DisplayResponseStatus 137 4", "Aborted",
                                          "SetMethodLocals status",
                                          "GetDevVarValue \"VH739\" 0 vh739_D_A_calibration_20mA"}));
}

// ---- tdt_watch --------------------------------------------------------------------------------------

const Lines kTdtStart = {"MethodContext tdt_watch", "ItemId vh31_auto_suppr_range", "Aborted",
                         "ItemId vh85_select_distance_unit", "Aborted", "IntegerValue vh30_evaluation_mode"};
// These are the phases of tdt_watch. A watch pass reads and shows element 49. The countdown start
// registers abort_countdown_TDT before its first countdown display. Each countdown pass reads
// vh31_auto_suppr_range, sends 144 and shows the countdown again.
const std::string kTdtLocals = "SetMethodLocals rc counter_new counter_old varid status";
const std::string kCountdown =
    "DelayFor 3 \"Please wait for Countdown: %{0}|049Bitte Countdown abwarten: %{0}\" [16,12,0]";
const Lines kTdtWatchPass = {"AssignInteger variable_array_index 49", "Send 144", "Aborted", kTdtLocals,
                             "DelayFor 3 \"  %{0} %{1}\" [16,12,0]", "Aborted"};
const Lines kTdtPrompt = {kTdtLocals, "GetDevVarValue \"AUTO.SUPPR.RANGE|049AUTOM.AUSBLENDUNG\" 0 vh31_auto_suppr_range",
                          "Aborted"};
const Lines kTdtWrite = {"AssignInteger variable_array_index 49", "Send 145", "Aborted"};
const Lines kTdtCountdownStart = {"SetAllResponseCodesReaction 0", "AddAbortMethod abort_countdown_TDT",
                                  kTdtLocals, kCountdown, "Aborted", "Send 144", "Aborted",
                                  "AssignInteger variable_array_index 49"};
const Lines kTdtCountdownPass = {"AssignInteger variable_array_index 49", "FloatValue vh31_auto_suppr_range",
                                 "Send 144", "Aborted", kTdtLocals, kCountdown, "Aborted"};
// The abort_countdown_TDT body: its own MethodContext, its locals, a DelayFor of 60 with the
// recording notice, and one Aborted check.
const Lines kRecordingNotice = {"MethodContext abort_countdown_TDT", "SetMethodLocals rc status",
                                "DelayFor 60 \"Please wait for recording TDT.|049Bitte warten, bis TDT "
                                "aufgenommenworden ist.\" 0",
                                "Aborted"};

// Puts mode into vh30_evaluation_mode and queues reads as the replies to Send 144, which are
// delivered into vh31_auto_suppr_range.
Script TdtScript(int mode, std::deque<double> reads = {100.5}) {
  Script script;
  script.values["vh30_evaluation_mode"] = {double(mode)};
  script.reply_variable = "vh31_auto_suppr_range";
  script.replies[144] = std::move(reads);
  return script;
}

class TdtWatchModes : public MethodBodies, public ::testing::WithParamInterface<int> {};

// Modes 0 to 3 only watch; 4 to 6 prompt once, write, and count down.
TEST_P(TdtWatchModes, WatchesOrRecords) {
  int mode = GetParam();
  Script script = TdtScript(mode);
  if (mode < 4) {
    script.abort_on = "DelayFor";
    script.abort_at = 2;
    // Watch modes stop at the second DelayFor, after two watch passes.
    EXPECT_EQ(Run("tdt_watch", script), kTdtStart + kTdtWatchPass + kTdtWatchPass + Lines{"AbortMethods"});
  } else {
    // Recording modes end without AbortMethods; with the default single read, the countdown stops
    // after one pass.
    EXPECT_EQ(Run("tdt_watch", script), kTdtStart + kTdtPrompt + kTdtWrite + kTdtCountdownStart + kTdtCountdownPass);
  }
}
INSTANTIATE_TEST_SUITE_P(EvaluationModes, TdtWatchModes, ::testing::Range(0, 7));

struct Countdown {
  std::deque<double> reads;  // element 49 as read before the loop, then in each pass
  int passes;
};

void PrintTo(const Countdown& c, std::ostream* os) {
  *os << "reads";
  for (double r : c.reads) *os << " " << r;
}

class TdtCountdown : public MethodBodies, public ::testing::WithParamInterface<Countdown> {};

// Each comparison sets the last-but-one value read against the one before it.
TEST_P(TdtCountdown, EndsWhenAValueReadRises) {
  EXPECT_EQ(Run("tdt_watch", TdtScript(4, GetParam().reads)),
            kTdtStart + kTdtPrompt + kTdtWrite + kTdtCountdownStart + Times(GetParam().passes, kTdtCountdownPass));
}
INSTANTIATE_TEST_SUITE_P(Sequences, TdtCountdown,
                         ::testing::Values(Countdown{{80, 60, 60, 40, 41, 0}, 5}, Countdown{{100.5, 0}, 1},
                                           Countdown{{100, 100, 101, 0}, 3}, Countdown{{100, 100.5, 0}, 2}));

TEST_F(MethodBodies, RejectedSuppressionRangeAbortsBeforeTheCountdown) {
  Script script = TdtScript(5);
  script.codes[145] = {3};
  // send_result 7 is what Send returns for the write. Together with code 3, the body takes its
  // error branch: it shows the status, then a notice, then calls Abort.
  script.send_result = 7;
  std::shared_ptr<Record> record;
  const Lines error_branch = {"DisplayResponseStatus 145 3", "Aborted",
                              "SetMethodLocals dummy status rc counter_new counter_old varid",
                              "DelayFor 2 \"Aborting method due to last error\" 0", "Aborted", "Abort", "Aborted",
                              "AbortMethods"};
  EXPECT_EQ(Run("tdt_watch", script, false, &record), kTdtStart + kTdtPrompt + kTdtWrite + error_branch);
  // The error notice sees the write's own status bytes and Send's result.
  EXPECT_EQ(record->last_locals->Item("dummy")->Deref(), hart::Variant::I4(7));
  EXPECT_EQ(record->last_locals->Item("status")->Deref().AsObject().get(),
            static_cast<hart::IObject*>(record->last_status.get()));
}

TEST_F(MethodBodies, AbortingTheCountdownRunsTheRecordingNotice) {
  Script script = TdtScript(4, {80, 60, 60, 40, 41, 0});
  script.abort_on = "DelayFor";
  script.abort_at = 3;  // the second pass of the countdown
  // After AbortMethods, the registered abort_countdown_TDT body runs and gives the recording
  // notice.
  EXPECT_EQ(Run("tdt_watch", script), kTdtStart + kTdtPrompt + kTdtWrite + kTdtCountdownStart +
                                          Times(2, kTdtCountdownPass) + Lines{"AbortMethods"} + kRecordingNotice);
}

TEST_F(MethodBodies, AbortingTheRangePromptQueuesNothing) {
  Script script = TdtScript(6);
  script.abort_on = "GetDevVarValue";
  // The prompt comes before AddAbortMethod, so aborting it leaves no abort method to run after
  // AbortMethods.
  EXPECT_EQ(Run("tdt_watch", script), kTdtStart + kTdtPrompt + Lines{"AbortMethods"});
}

// ---- abort processing -------------------------------------------------------------------------------

// An abort method runs to its end although Aborted is true; run as an ordinary method it stops.
TEST_F(MethodBodies, AbortCheckFiresOnlyOutsideAbortMethods) {
  Script script;
  script.aborted_from_start = true;
  EXPECT_EQ(Run("abort_countdown_TDT", script, true), kRecordingNotice);
  // Both runs show the full notice; only the ordinary run adds AbortMethods at its end.
  EXPECT_EQ(Run("abort_countdown_TDT", script, false), kRecordingNotice + Lines{"AbortMethods"});
}

// Queued methods run in queue order on the same Obj; names no method bears run nothing.
TEST_F(MethodBodies, QueuedAbortMethodsRunInOrder) {
  Script script;
  script.values["vh89_security_locking"] = {863};
  // abort_countdown_TDT runs first. Abort_Calibration and no_such_method run nothing, because
  // names are case-sensitive. abort_calibration, which the body adds itself, runs last, and its
  // Send 145 answers 5, which is displayed.
  script.queued = {"abort_countdown_TDT", "Abort_Calibration", "no_such_method"};
  script.abort_on = "GetDevVarValue";
  script.codes[145] = {5};
  Lines lines = Run("calib_current_4ma", script);
  auto abort = std::find(lines.begin(), lines.end(), "AbortMethods");
  ASSERT_NE(abort, lines.end());
  const Lines calibration = {"MethodContext abort_calibration", "AssignInteger variable_array_index 1", "Send 145",
                             "Aborted", "DisplayResponseStatus 145 5", "Aborted"};
  EXPECT_EQ(Lines(abort, lines.end()), Lines{"AbortMethods"} + kRecordingNotice + calibration);
}

// ---- the remaining methods ----------------------------------------------------------------------------

TEST_F(MethodBodies, ResetConfigurationChangedSendsCommand38Once) {
  const Lines start = {"MethodContext __QVS__ResetCCFMethod", "SetAllResponseCodesReaction 0",
                       "SetNoDeviceReaction 0", "SetCommStatusReaction 255 0", "SetDeviceStatusReaction 255 0",
                       "Send 38", "Aborted"};
  // With no code scripted, the result of Send 38 is not displayed; code 16 adds one
  // DisplayResponseStatus and its Aborted check.
  EXPECT_EQ(Run("__QVS__ResetCCFMethod", {}), start);
  Script refused;
  refused.codes[38] = {16};
  EXPECT_EQ(Run("__QVS__ResetCCFMethod", refused), start + Lines({"DisplayResponseStatus 38 16", "Aborted"}));
}

TEST_F(MethodBodies, ToggleActivateVariablePutsOne) {
  // No variable is read or written; the body only puts 1 as the edit value.
  const Lines expected = {"MethodContext toggle_activate_variable", "PutEditValue 1"};
  EXPECT_EQ(Run("toggle_activate_variable", {}), expected);
}

TEST_F(MethodBodies, EmptyBodiesOnlyObtainTheirRuntime) {
  for (std::string name : {"send_lin_info", "send_automatic_info", "send_info", "send_info_vh30"})
    EXPECT_EQ(Run(name, {}), Lines{"MethodContext " + name});
}

TEST_F(MethodBodies, NamesThatDifferInCaseRunNothing) {
  // Not even MethodContext is called, so these names, the empty one included, never obtain a
  // runtime.
  for (std::string name : {"SIM_LEVEL", "Sim_level", "send_Info", "__qvs__resetccfmethod", ""})
    EXPECT_EQ(Run(name, {}), Lines{}) << name;
}

// Status bytes exist, sized to 3, before the runtime is asked for.
TEST_F(MethodBodies, StatusBytesAreSizedBeforeMethodContext) {
  Script script = TdtScript(0);
  script.abort_on = "DelayFor";
  hart::Trace trace;
  {
    hart::Trace::Scope scope(&trace);
    Run("tdt_watch", script);
  }
  ASSERT_GE(trace.Lines().size(), 3u);
  // The two arrays, #1 and #2, are each sized 3 before the third traced call asks for the runtime.
  EXPECT_EQ(trace.Lines()[0], "IByteArray#1.SetSize(3)");
  EXPECT_EQ(trace.Lines()[1], "IByteArray#2.SetSize(3)");
  EXPECT_NE(trace.Lines()[2].find(".MethodContext("), std::string::npos) << trace.Lines()[2];
}

}  // namespace
}  // namespace methods_test
