// The method bodies and the skeleton they share: the runtime from MethodContext, the abort
// check after each call that can wait for the user or the device, and the abort processing.
//
// Every local a body hands to SetMethodLocals lives in a shared Variant, so the collection's
// by-reference entries see the value the body holds at the time the runtime looks.
#include <initializer_list>
#include <memory>
#include <utility>

#include "collections/array_table.hpp"
#include "commands/command_table.hpp"
#include "methods/method_builder.hpp"
#include "model/conditions.hpp"

namespace qvsmrw {

using hart::Ref;
using hart::Variant;

namespace {

constexpr hart::ReactionAction kHandBack = hart::kHandBackToMethod;  // every outcome goes back to the body
constexpr std::int32_t kAllBits = 255;
constexpr std::int16_t kWriteWithUnit = CommandNumber("write_member_of_variable_array_with_unit");
constexpr std::int16_t kReadWithUnit = CommandNumber("read_member_of_variable_array_with_unit");
constexpr std::int16_t kWriteServiceMember = CommandNumber("write_member_of_service_variable_array");
constexpr std::int16_t kResetConfigurationChangedFlag = CommandNumber("reset_configuration_change_flag");
constexpr Text kVariableArray = "variable_array";
constexpr Text kVariableArrayIndex = "variable_array_index";
constexpr Text kServiceArray = "service_variable_array";
constexpr Text kServiceArrayIndex = "service_variable_array_index";
constexpr std::int32_t kDisplaySeconds = 3;

constexpr auto kEmptyCalibrationElement =
    static_cast<std::int16_t>(ElementIndexIn(kVariableArray, "vh01_empty_calibration"));

// tdt_watch and its abort method.
constexpr Text kSuppressionRange = "vh31_auto_suppr_range";
constexpr auto kSuppressionRangeElement = static_cast<std::int16_t>(ElementIndexIn(kVariableArray, kSuppressionRange));
static_assert(kEmptyCalibrationElement >= 0 && kSuppressionRangeElement >= 0);
constexpr std::int32_t kFirstRecordingMode = 4;
constexpr Text kCountdownPrompt = "Please wait for Countdown: %{0}|049Bitte Countdown abwarten: %{0}";
constexpr Text kWatchDisplay = "  %{0} %{1}";
constexpr Text kErrorNotice = "Aborting method due to last error";
constexpr std::int32_t kErrorNoticeSeconds = 2;
constexpr Text kRecordingNotice = "Please wait for recording TDT.|049Bitte warten, bis TDT aufgenommen"
                                  "worden ist.";
constexpr std::int32_t kRecordingNoticeSeconds = 60;
constexpr float kCountdownPrevious = 101;
constexpr float kCountdownCurrent = 100;

// One execution of a body: its arguments and its runtime.
class Execution {
 public:
  Execution(const hart::Kernel& kernel, const hart::ComponentModel& model, const std::string& name, hart::Object& obj,
            bool& in_abort)
      : kernel_(kernel), model_(model), obj_(obj), in_abort_(in_abort), runtime_(model->MethodContext(obj, name)) {}

  hart::IMethodRuntime* operator->() const { return runtime_.operator->(); }

  // The abort check. True when the body must end: the method was aborted and this body is not
  // itself an abort method; the queued abort methods have then run.
  bool AbortCheck() {
    if (!runtime_->Aborted() || in_abort_) return false;
    auto queued = runtime_->AbortMethods();
    for (std::int32_t i = 0, count = queued->Count(); i < count; ++i) {
      bool in_abort = true;
      RunMethodBody(kernel_, model_, queued->Item(i)->Name(), obj_, in_abort);
    }
    return true;
  }

 private:
  const hart::Kernel& kernel_;
  const hart::ComponentModel& model_;
  hart::Object& obj_;
  bool& in_abort_;
  Ref<hart::IMethodRuntime> runtime_;
};

Ref<hart::IByteArray> StatusBytes() {
  auto status = hart::New<hart::IByteArray>();
  status->SetSize(3);
  return status;
}

using Local = std::shared_ptr<Variant>;

Local NewLocal(Variant value) { return std::make_shared<Variant>(std::move(value)); }

// The prompt id list: three 32-bit integers, all 0.
std::shared_ptr<hart::VariantArray> NewIdList() {
  auto ids = hart::NewVariantArray(3);
  for (auto& id : *ids) id = Variant::I4(0);
  return ids;
}

// SetMethodLocals with a new collection holding the entries in the order given.
void HandLocals(Execution& run, std::initializer_list<std::pair<Text, const Local&>> entries) {
  auto locals = hart::New<hart::IGeneralCollection>();
  for (const auto& [name, local] : entries) locals->Add(Variant::RefTo(local), name);
  run->SetMethodLocals(locals);
}

// ids[element] = ItemId(variable). False when the method was aborted.
bool FillId(Execution& run, hart::VariantArray& ids, std::size_t element, Text variable) {
  ids[element] = Variant::I4(run->ItemId(variable));
  return !run.AbortCheck();
}

// Shows a non-zero response code. False when the method was aborted.
bool ShowResponse(Execution& run, std::int16_t command, const Ref<hart::IByteArray>& status) {
  std::uint8_t code = status->Item(0);
  if (code == 0) return true;
  run->DisplayResponseStatus(command, code);
  return !run.AbortCheck();
}

// Sends a command; shows a non-zero response code. False when the method was aborted.
bool SendAndShow(Execution& run, std::int16_t command, Ref<hart::IByteArray>& status) {
  run->Send(command, status);
  if (run.AbortCheck()) return false;
  return ShowResponse(run, command, status);
}

// The reactions that hand every command outcome back to the body.
void HandBackOutcomes(Execution& run) {
  run->SetAllResponseCodesReaction(kHandBack);
  run->SetCommStatusReaction(kAllBits, kHandBack);
  run->SetDeviceStatusReaction(kAllBits, kHandBack);
}

// sim_level, sim_volume, sim_current: in SIMULATION mode asks for values and writes them, in any
// other mode reads the simulated value and shows it; both loops end only by abort.
void Simulation(Execution& run, const SimulationDef& sim, Text prompt, Ref<hart::IByteArray>& status_bytes) {
  const auto element = static_cast<std::int16_t>(ElementIndexIn(kVariableArray, sim.variable));
  Local status = NewLocal(Variant::Obj(status_bytes));
  auto ids = NewIdList();
  Local varid = NewLocal(Variant::Array(ids));
  if (!FillId(run, *ids, 0, sim.variable)) return;
  if (!sim.unit_variable.empty() && !FillId(run, *ids, 1, sim.unit_variable)) return;
  HandBackOutcomes(run);
  if (run->IntegerValue(kOperatingMode) == kOperatingModeSimulation) {
    for (;;) {
      HandLocals(run, {{"status", status}, {"varid", varid}});
      run->GetDevVarValue(prompt, Variant::I4(0), sim.variable);
      if (run.AbortCheck()) return;
      run->AssignInteger(kVariableArrayIndex, element);
      if (!SendAndShow(run, kWriteWithUnit, status_bytes)) return;
    }
  }
  for (;;) {
    run->AssignInteger(kVariableArrayIndex, element);
    if (!SendAndShow(run, kReadWithUnit, status_bytes)) return;
    HandLocals(run, {{"status", status}, {"varid", varid}});
    run->DelayFor(kDisplaySeconds, sim.display, *varid);
    if (run.AbortCheck()) return;
  }
}

// calib_current_4ma, calib_current_20ma: open only with a service access code; asks for the D/A
// value and writes it until the user aborts, which runs abort_calibration.
void Calibration(Execution& run, const CalibrationDef& point, Text prompt, Ref<hart::IByteArray>& status_bytes) {
  // Two reads, each compared with one code, as the device description has it.
  std::int16_t a = run->IntegerValue(kSecurityLocking);
  std::int16_t b = run->IntegerValue(kSecurityLocking);
  if (a != kServiceAccessCodes[0] && b != kServiceAccessCodes[1]) return;
  HandBackOutcomes(run);
  run->AddAbortMethod("abort_calibration");
  Local status = NewLocal(Variant::Obj(status_bytes));
  for (;;) {
    HandLocals(run, {{"status", status}});
    run->GetDevVarValue(prompt, Variant::I4(0), point.variable);
    if (run.AbortCheck()) return;
    run->AssignInteger(kServiceArrayIndex, static_cast<std::int16_t>(ElementIndexIn(kServiceArray, point.variable)));
    if (!SendAndShow(run, kWriteServiceMember, status_bytes)) return;
  }
}

// abort_calibration: writes the empty calibration back to the device.
void AbortCalibration(Execution& run, Ref<hart::IByteArray>& status_bytes) {
  run->AssignInteger(kVariableArrayIndex, kEmptyCalibrationElement);
  SendAndShow(run, kWriteWithUnit, status_bytes);
}

// abort_countdown_TDT: the device goes on recording; tell the user to wait for it.
void AbortCountdown(Execution& run, Ref<hart::IByteArray>& status_bytes) {
  Local rc = NewLocal(Variant::I4(0));
  Local status = NewLocal(Variant::Obj(status_bytes));
  HandLocals(run, {{"rc", rc}, {"status", status}});
  run->DelayFor(kRecordingNoticeSeconds, kRecordingNotice, Variant::I4(0));
  run.AbortCheck();
}

// tdt_watch: in a watch mode shows the suppression range over and over; in a recording mode asks
// for it, writes it, then follows the device's countdown until a value read rises.
void TdtWatch(Execution& run, Text prompt, Ref<hart::IByteArray>& read_bytes, Ref<hart::IByteArray>& write_bytes) {
  auto ids = NewIdList();
  Local varid = NewLocal(Variant::Array(ids));
  Local status_read = NewLocal(Variant::Obj(read_bytes));
  Local status_write = NewLocal(Variant::Obj(write_bytes));
  Local rc = NewLocal(Variant::I4(0));
  Local counter_new = NewLocal(Variant::R4(0));
  Local counter_old = NewLocal(Variant::R4(0));
  Local dummy = NewLocal(Variant::I4(0));
  auto hand_locals = [&] {
    HandLocals(run, {{"rc", rc}, {"counter_new", counter_new}, {"counter_old", counter_old}, {"varid", varid},
                     {"status", status_read}});
  };

  if (!FillId(run, *ids, 0, kSuppressionRange)) return;
  if (!FillId(run, *ids, 1, kDistanceUnit)) return;
  if (run->IntegerValue(kEvaluationMode) < kFirstRecordingMode) {
    for (;;) {
      run->AssignInteger(kVariableArrayIndex, kSuppressionRangeElement);
      if (!SendAndShow(run, kReadWithUnit, read_bytes)) return;
      hand_locals();
      run->DelayFor(kDisplaySeconds, kWatchDisplay, *varid);
      if (run.AbortCheck()) return;
    }
  }

  hand_locals();
  run->GetDevVarValue(prompt, Variant::I4(0), kSuppressionRange);
  if (run.AbortCheck()) return;
  run->AssignInteger(kVariableArrayIndex, kSuppressionRangeElement);
  *dummy = Variant::I4(run->Send(kWriteWithUnit, write_bytes));
  if (run.AbortCheck()) return;
  if (write_bytes->Item(0) != 0) {
    run->DisplayResponseStatus(kWriteWithUnit, write_bytes->Item(0));
    if (run.AbortCheck()) return;
    HandLocals(run, {{"dummy", dummy}, {"status", status_write}, {"rc", rc}, {"counter_new", counter_new},
                     {"counter_old", counter_old}, {"varid", varid}});
    run->DelayFor(kErrorNoticeSeconds, kErrorNotice, Variant::I4(0));
    if (run.AbortCheck()) return;
    run->Abort();
    if (run.AbortCheck()) return;
  }
  run->SetAllResponseCodesReaction(kHandBack);
  run->AddAbortMethod("abort_countdown_TDT");
  hand_locals();
  run->DelayFor(kDisplaySeconds, kCountdownPrompt, *varid);
  if (run.AbortCheck()) return;
  if (!SendAndShow(run, kReadWithUnit, read_bytes)) return;
  run->AssignInteger(kVariableArrayIndex, kSuppressionRangeElement);
  *counter_old = Variant::R4(kCountdownPrevious);
  *counter_new = Variant::R4(kCountdownCurrent);
  // The value read in this pass is compared only in the next one: the countdown ends once a
  // value read is larger than the one read before it.
  while (counter_old->AsFloat32() >= counter_new->AsFloat32()) {
    *counter_old = *counter_new;
    run->AssignInteger(kVariableArrayIndex, kSuppressionRangeElement);
    *counter_new = Variant::R4(static_cast<float>(run->FloatValue(kSuppressionRange)));
    if (!SendAndShow(run, kReadWithUnit, read_bytes)) return;
    hand_locals();
    run->DelayFor(kDisplaySeconds, kCountdownPrompt, *varid);
    if (run.AbortCheck()) return;
  }
}

// __QVS__ResetCCFMethod: command 38 once, whatever the device answers.
void ResetConfigurationChanged(Execution& run, Ref<hart::IByteArray>& status) {
  run->SetAllResponseCodesReaction(kHandBack);
  run->SetNoDeviceReaction(kHandBack);
  run->SetCommStatusReaction(kAllBits, kHandBack);
  run->SetDeviceStatusReaction(kAllBits, kHandBack);
  SendAndShow(run, kResetConfigurationChangedFlag, status);
}

}  // namespace

void RunMethodBody(const hart::Kernel& kernel, const hart::ComponentModel& model, const std::string& name,
                   hart::Object& obj, bool& in_abort) {
  int i = MethodNames::kIndex.Find(name);
  if (i < 0) return;
  const MethodDef& def = kMethods[static_cast<std::size_t>(i)];
  switch (def.body) {
    case Body::None: return;
    case Body::Empty: {
      Execution run(kernel, model, name, obj, in_abort);
      return;
    }
    case Body::ToggleActivate: {
      Execution run(kernel, model, name, obj, in_abort);
      run->PutEditValue(1);
      return;
    }
    case Body::ResetConfigurationChanged: {
      auto status = StatusBytes();
      Execution run(kernel, model, name, obj, in_abort);
      ResetConfigurationChanged(run, status);
      return;
    }
    case Body::Simulation: {
      auto status = StatusBytes();
      Execution run(kernel, model, name, obj, in_abort);
      Simulation(run, kSimulations[def.variant], def.label, status);
      return;
    }
    case Body::Calibration: {
      auto status = StatusBytes();
      Execution run(kernel, model, name, obj, in_abort);
      Calibration(run, kCalibrations[def.variant], def.label, status);
      return;
    }
    case Body::AbortCalibration: {
      auto status = StatusBytes();
      Execution run(kernel, model, name, obj, in_abort);
      AbortCalibration(run, status);
      return;
    }
    case Body::AbortCountdown: {
      auto status = StatusBytes();
      Execution run(kernel, model, name, obj, in_abort);
      AbortCountdown(run, status);
      return;
    }
    case Body::TdtWatch: {
      auto read_bytes = StatusBytes();
      auto write_bytes = StatusBytes();
      Execution run(kernel, model, name, obj, in_abort);
      TdtWatch(run, def.label, read_bytes, write_bytes);
      return;
    }
  }
}

}  // namespace qvsmrw
