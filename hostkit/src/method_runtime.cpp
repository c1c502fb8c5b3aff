/*
 * Connects method bodies that the hart data model executes to this host. MethodSession installs a
 * factory on the host, and each runtime it makes turns a method's calls into channel sends, user
 * prompts and host value changes, recording counts and the abort cause in the session's RunReport.
 * Run executes a method by name and decides its result by the abort flag of the method's own
 * runtime; nested runs restore the outer state when they end. EditVariable wraps a write in the
 * variable's before and after actions. Values a user enters are saved until the writing command is
 * answered and restored if it was refused.
 */
#include "hostkit/method_runtime.hpp"

#include <algorithm>
#include <cstdio>

#include "hostkit/base/excerpt.hpp"
#include "hostkit/routes.hpp"
#include "hostkit/value_text.hpp"
#include "qvs/hart/trace.hpp"

namespace hostkit {

using hart::Ref;
using hart::Variant;

namespace {

// The variable whose value opens the service level, and the values that open it.
constexpr std::string_view kSecurityLocking = "vh89_security_locking";
// Unfinished treats the locking variable as open when its value equals one of these.
constexpr std::int64_t kServiceAccessCodes[] = {863, 6839};

// Builds a reference item of the given name and kind, the form the abort-method list holds.
Ref<hart::IItemReference> Reference(std::string_view name, std::int32_t kind) {
  auto reference = hart::New<hart::IItemReference>();
  reference->Assign(name, kind);
  return reference;
}

// The search resumes after the inserted text, so text inside a replacement is not replaced again;
// for example "%{0}/%{0}" with "12" becomes "12/12".
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// ---- the runtime ----------------------------------------------------------------------------

// Each operation is a call of the method body's: an active trace records it and pauses while the
// runtime answers (commands, prompts, the host's values).
class Runtime final : public hart::ObjectBase, public hart::IMethodRuntime {
 public:
  // aborted is shared with the session when this is the method's own runtime, so Run sees aborts
  // made here.
  Runtime(std::shared_ptr<MethodSession> session, std::string name, std::shared_ptr<bool> aborted)
      : session_(std::move(session)), name_(std::move(name)), aborted_(std::move(aborted)) {}
  std::string_view KindName() const override { return "MethodRuntime"; }

  // Every abort path of this runtime sets this flag; the method polls it to learn that it should
  // stop.
  bool Aborted() override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "Aborted");
    return *aborted_;
  }
  Ref<hart::IItemReferenceList> AbortMethods() override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "AbortMethods");
    return abort_methods_;
  }
  // Names accumulate in the order added, duplicates included, and the call always reports success.
  bool AddAbortMethod(std::string_view name) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "AddAbortMethod", name);
    abort_methods_->Add(Reference(name, hart::kMethodKind));
    return true;
  }
  // Only the first abort of a run sets the report's cause, so later aborts do not overwrite why
  // the run stopped; the flag is set either way.
  void Abort() override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "Abort");
    session_->user().Note(name_ + " " + session_->Say("aborts itself"));
    if (session_->Report().abort == RunReport::Abort::None) session_->Report().abort = RunReport::Abort::Method;
    *aborted_ = true;
  }
  // Once set, this one action overrides the command's own list of response codes in AbortsOn.
  void SetAllResponseCodesReaction(std::int32_t action) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "SetAllResponseCodesReaction", action);
    response_codes_ = action;
  }
  void SetNoDeviceReaction(std::int32_t action) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "SetNoDeviceReaction", action);
    no_device_ = action;
  }
  // Each call replaces both mask and action; the defaults abort on any communication status bit.
  void SetCommStatusReaction(std::int32_t mask, std::int32_t action) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "SetCommStatusReaction", mask, action);
    comm_mask_ = mask;
    comm_action_ = action;
  }
  void SetDeviceStatusReaction(std::int32_t mask, std::int32_t action) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "SetDeviceStatusReaction", mask, action);
    device_mask_ = mask;
    device_action_ = action;
  }

  // Sends the command and reports the result: status[0] gets the response code and status[1] the
  // device status, as far as the array reaches. It returns kSendNoDevice when nothing answered,
  // otherwise kSendAnswered even when this call aborted the run; the method learns of that through
  // Aborted.
  std::int32_t Send(std::int16_t command, Ref<hart::IByteArray>& status) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "Send", command, status);
    std::string what = session_->Say("command") + " " + std::to_string(command);
    if (auto name = session_->CommandName(command); !name.empty()) what += " " + name;
    // What a write carries, as people read it: label, value, unit.
    const auto written = session_->WrittenBy(command);
    for (const auto& variable : written) {
      TextPicker texts(session_->language());
      auto label = session_->host().Variable(variable)->Label();
      std::string shown = Trimmed(label ? texts(*label) : variable);
      session_->user().Note(session_->Say("writes") + " " + (shown.empty() ? variable : shown) + " = " +
                            DisplayValue(session_->host(), variable, texts).Shown());
    }
    // Counts every send, answered or not.
    ++session_->Report().commands;
    SendOutcome outcome = session_->channel().Send(command);
    // A shorter array gets only what fits; an empty one gets nothing.
    for (std::int32_t i = 0, n = std::min(status->Size(), 2); i < n; ++i)
      status->SetItem(i, i == 0 ? outcome.response_code : outcome.device_status);
    if (!outcome.answered) {
      session_->user().Note(what + ": " + session_->Say("no reply") + " (" + outcome.error + ")");
      session_->Report().no_reply = true;
      // A write that got no reply counts as refused, so values the user entered for it are
      // restored.
      if (!written.empty()) session_->Answered(command, false);
      // With the default no_device_ (kAbortMethod), a missing reply aborts the run.
      if (no_device_ != hart::kHandBackToMethod) AbortBecause(what + " " + session_->Say("got no reply"));
      return kSendNoDevice;
    }
    std::uint8_t code = outcome.response_code;
    std::uint8_t bits = outcome.device_status;
    std::string line = what + ": " + session_->Say("response code") + " " + std::to_string(code);
    if (code != 0) line += " (" + session_->ResponseText(command, code) + ")";
    if (bits != 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", bits);
      // Bit 0x80 of the response code marks the second byte as communication status rather than
      // device status, and the label says which.
      line += ", " + session_->Say(code & 0x80 ? "communication status" : "device status") + " " + hex;
    }
    session_->user().Note(line);
    if (!written.empty()) {
      // A write is accepted only without the communication-error bit and when Accepted counts the
      // code as success for this command; report.refused reflects the latest write.
      bool accepted = !(code & 0x80) && Accepted(session_->host(), command, code);
      session_->Report().refused = !accepted;
      session_->Answered(command, accepted);
    }
    // With bit 0x80 only the communication reaction applies. Otherwise a nonzero code goes through
    // AbortsOn, and status bits through device_mask_. For example, code 0 with status 0x10 aborts
    // only after SetDeviceStatusReaction set a mask with 0x10 and an action other than hand-back.
    if (code & 0x80) {
      if ((bits & comm_mask_) && comm_action_ != hart::kHandBackToMethod)
        AbortBecause(what + " " + session_->Say("met a communication error"));
    } else {
      if (code != 0 && AbortsOn(command, code)) AbortBecause(what + " " + session_->Say("was refused"));
      if ((bits & device_mask_) && device_action_ != hart::kHandBackToMethod)
        AbortBecause(what + " " + session_->Say("reported device status"));
    }
    return kSendAnswered;
  }

  void DisplayResponseStatus(std::int16_t command, std::int16_t code) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "DisplayResponseStatus", command, code);
    session_->user().Show(session_->ResponseText(command, code));
  }

  // The prompt is picked for the session's language and its %{n} placeholders filled from ids; a
  // false answer from the user aborts the run.
  void DelayFor(std::int32_t seconds, std::string_view prompt, const Variant& ids) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "DelayFor", seconds, prompt, ids);
    Pause();
    if (!session_->user().Delay(session_->Expand(session_->Pick(prompt), ids), seconds)) AbortByUser();
  }

  // Asks until something is settled. An empty entry keeps the current value and returns 0. A
  // refused entry is shown and asked again. An abort marks the run aborted and returns 1.
  std::int32_t GetDevVarValue(std::string_view prompt, const Variant& ids, std::string_view variable) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "GetDevVarValue", prompt, ids, variable);
    std::string name(variable);
    std::string text = session_->Expand(session_->Pick(prompt), ids);
    Host& host = session_->host();
    Pause();
    for (;;) {
      std::string current = session_->FormatValue(name);
      if (auto unit = session_->Unit(name); !unit.empty()) current += " " + unit;
      auto answer = session_->user().Ask(text, current);
      if (!answer) {
        AbortByUser();
        return 1;
      }
      std::string entry = Trimmed(*answer);
      if (entry.empty()) return 0;
      try {
        // Entered saves the old value before the new one is set, so a refused write can restore
        // it.
        Variant value = ParseEntry(host, name, entry, session_->language());
        session_->Entered(name);
        host.SetValue(name, value);
        return 0;
      } catch (const EntryRefused& refused) {
        session_->user().Show(refused.what());
      }
    }
  }

  // Stores the value as a 32-bit integer variant; always returns true.
  bool AssignInteger(std::string_view variable, std::int16_t value) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "AssignInteger", variable, value);
    session_->host().SetValue(variable, Variant::I4(value));
    return true;
  }
  // Each variable read here is listed once in the report, in first-read order, and Unfinished uses
  // the first. The value is clamped to int16, so 40000 becomes 32767.
  std::int16_t IntegerValue(std::string_view variable) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "IntegerValue", variable);
    auto& checked = session_->Report().checked;
    if (std::find(checked.begin(), checked.end(), variable) == checked.end()) checked.emplace_back(variable);
    auto v = session_->host().Value(variable).ToInteger();
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
  }
  // Unlike IntegerValue, a float read is not recorded in the report.
  double FloatValue(std::string_view variable) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "FloatValue", variable);
    return session_->host().Value(variable).ToDouble();
  }
  // Stores only while an edit action runs, into the variable EditVariable set; outside one it
  // stores nothing and returns 1.
  std::int16_t PutEditValue(std::int16_t value) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "PutEditValue", value);
    const std::string& edited = session_->EditVariable();
    if (edited.empty()) {
      session_->user().Note(name_ + " is not running as an edit action: PutEditValue stores nothing");
      return 1;
    }
    session_->host().SetValue(edited, Variant::I4(value));
    return 0;
  }
  // The variable's 1-based position among the host's variable names.
  std::int16_t ItemId(std::string_view variable) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "ItemId", variable);
    return session_->ItemId(variable);
  }
  void SetMethodLocals(Ref<hart::IGeneralCollection>& locals) override {
    QVS_TRACE_AND_PAUSE(hart::IMethodRuntime, "SetMethodLocals", locals);
    locals_ = locals;
  }

 private:
  // Records the user as the cause unless an earlier abort already set one.
  void AbortByUser() {
    session_->user().Note(name_ + " " + session_->Say("aborted by the user"));
    if (session_->Report().abort == RunReport::Abort::None) session_->Report().abort = RunReport::Abort::User;
    *aborted_ = true;
  }
  // The reason is kept only with the first abort of a run, matching the cause.
  void AbortBecause(const std::string& why) {
    session_->user().Note(name_ + " " + session_->Say("aborted") + ": " + why);
    auto& report = session_->Report();
    if (report.abort == RunReport::Abort::None) {
      report.abort = RunReport::Abort::Runtime;
      report.reason = why;
    }
    *aborted_ = true;
  }
  // Until the method sets its reaction, it handles the codes its command lists itself.
  bool AbortsOn(std::int16_t command, std::uint8_t code) {
    // Once set, one action covers every nonzero code. Unset, the run aborts only on codes the
    // command does not list.
    if (response_codes_) return *response_codes_ != hart::kHandBackToMethod;
    return !ResponseCodeOf(session_->host(), command, code);
  }
  // The first prompt or display pause of a run says how to leave the method: its loops do not
  // end by themselves.
  void Pause() {
    // pauses counts prompts and delays; only the first prints the hint, and Unfinished treats any
    // pause as the method having done something.
    if (session_->Report().pauses++ == 0)
      session_->user().Note(session_->Say("type abort or press Ctrl-C to leave the method"));
  }

  std::shared_ptr<MethodSession> session_;
  std::string name_;
  // The abort flag, also held by the session as top_aborted_ when this is the method's own
  // runtime.
  std::shared_ptr<bool> aborted_;
  Ref<hart::IItemReferenceList> abort_methods_ = hart::New<hart::IItemReferenceList>();
  Ref<hart::IGeneralCollection> locals_;
  std::optional<std::int32_t> response_codes_;  // unset: as the command lists the code
  // Defaults until the method sets its reactions: a missing reply aborts, any communication status
  // bit aborts, and device status is handed back since its mask is empty.
  std::int32_t no_device_ = hart::kAbortMethod;
  std::int32_t comm_mask_ = 0xFF;
  std::int32_t comm_action_ = hart::kAbortMethod;
  std::int32_t device_mask_ = 0;
  std::int32_t device_action_ = hart::kHandBackToMethod;
};

}  // namespace

// ---- the session ----------------------------------------------------------------------------------

std::shared_ptr<MethodSession> MethodSession::Create(Host& host, CommandChannel& channel, MethodUser& user,
                                                     Language language) {
  // Sessions must live in a shared_ptr because Install and NewRuntime call shared_from_this.
  return std::shared_ptr<MethodSession>(new MethodSession(host, channel, user, language));
}

void MethodSession::Install() {
  // The factory holds only a weak pointer, so the host keeps no session alive; once the session is
  // gone the factory returns an empty runtime.
  std::weak_ptr<MethodSession> weak = shared_from_this();
  host_.SetMethodRuntimeFactory([weak](Host&, Ref<hart::IObject> obj, std::string_view name) {
    auto session = weak.lock();
    return session ? session->NewRuntime(std::move(obj), name) : Ref<hart::IMethodRuntime>();
  });
}

// A negative runtimes_in_run_ means no Run is active, and runtimes made then are not counted.
// Inside a run, the first runtime's flag becomes top_aborted_.
Ref<hart::IMethodRuntime> MethodSession::NewRuntime(Ref<hart::IObject>, std::string_view name) {
  auto aborted = std::make_shared<bool>(false);
  if (runtimes_in_run_ >= 0) {
    // The first runtime is the method's own; every later one belongs to one of its abort methods.
    if (runtimes_in_run_++ == 0) {
      top_aborted_ = aborted;
    } else {
      user_.Note(Say("abort method") + " " + std::string(name));
    }
  }
  // Every runtime holds the session strongly, so the session outlives the method bodies using it.
  return Ref<hart::IMethodRuntime>(std::make_shared<Runtime>(shared_from_this(), std::string(name), aborted));
}

MethodEnd MethodSession::Run(const std::string& method) {
  auto item = host_.FindOfKind(Kind::Method, method);
  if (!item) throw HostFailure("no method named '" + method + "'");
  // Restores the outer run's counter and abort flag when this run ends, also when
  // ExecuteMethodBody throws, so a nested run (an edit action or an abort method) leaves its
  // caller's state as it was.
  struct InRun {
    MethodSession& s;
    int outer;
    std::shared_ptr<bool> outer_aborted;
    ~InRun() {
      s.runtimes_in_run_ = outer;
      s.top_aborted_ = outer_aborted;
    }
  } in_run{*this, runtimes_in_run_, top_aborted_};
  runtimes_in_run_ = 0;
  top_aborted_.reset();
  // Only the outermost run resets the report and the saved entries; a nested run adds to its
  // caller's report.
  if (in_run.outer < 0) {
    report_ = RunReport();
    entered_.clear();
  }
  hart::Object obj(item.shared());
  bool in_abort = false;
  host_.DataModel()->ExecuteMethodBody(host_.AsKernel(), host_.AsComponentModel(), method, obj, in_abort);
  // Only the method's own runtime decides the result: an abort inside an abort method does not
  // change it, and a run that made no runtime ends Normal.
  return top_aborted_ && *top_aborted_ ? MethodEnd::Aborted : MethodEnd::Normal;
}

std::vector<std::string> MethodSession::WrittenBy(std::int16_t number) {
  // Built each time: which element a command writes follows its index's current value.
  std::vector<std::string> written;
  auto name = CommandName(number);
  if (name.empty()) return written;
  auto command = ProbeCommand(host_, name);
  auto transactions = command->Transactions();
  // Only a write command with at least one transaction writes anything, and the first
  // transaction's request names what it writes.
  if (command->Operation() != hart::CodeOf(hart::CommandOperation::Write) || !transactions || transactions->Count() == 0) return written;
  auto request = transactions->Item(0)->Request();
  for (std::int32_t i = 0, n = request ? request->Count() : 0; i < n; ++i) {
    auto item = request->Item(i);
    // Info and index items travel in the request but are not written, so they are skipped.
    if (item->Kind() == hart::kReferenceDataItem && item->Reference() && !item->IsInfo() && !item->IsIndex())
      written.push_back(item->Reference()->Name());
  }
  return written;
}

// Only the value from before the first entry is saved; entering the same variable again keeps the
// earliest saved value.
void MethodSession::Entered(const std::string& variable) {
  if (!entered_.contains(variable)) entered_.emplace(variable, HeldValue(host_.Variable(variable)));
}

// A write's answer ends the saving for its variables, and a refused or unanswered write first
// restores them. Variables the user did not enter are left alone.
void MethodSession::Answered(std::int16_t number, bool accepted) {
  for (const auto& variable : WrittenBy(number)) {
    auto it = entered_.find(variable);
    if (it == entered_.end()) continue;
    if (!accepted) it->second.Restore();
    entered_.erase(it);
  }
}

// Explains a run that ended with no abort, command or pause but read at least one integer value.
// It names the first variable read and its value, or, for the locking variable with a value
// outside the access codes, asks for the code. Any other run gets an empty text.
std::string MethodSession::Unfinished() {
  const RunReport& r = report_;
  if (r.abort != RunReport::Abort::None || r.commands > 0 || r.pauses > 0 || r.checked.empty()) return {};
  TextPicker texts(language_);
  const std::string& variable = r.checked.front();
  auto label = host_.Variable(variable)->Label();
  std::string shown = Trimmed(label ? texts(*label) : variable);
  if (shown.empty()) shown = variable;
  // The service access codes open the service level; a method that stops after looking at the
  // locking found it closed.
  if (variable == kSecurityLocking) {
    auto value = host_.Value(variable);
    bool open = value.IsNumeric() && std::find(std::begin(kServiceAccessCodes), std::end(kServiceAccessCodes),
                                               value.ToInteger()) != std::end(kServiceAccessCodes);
    if (!open) return Say("service access is closed: enter the access code in") + " " + shown;
  }
  return Say("it stopped after reading") + " " + shown + " = " + DisplayValue(host_, variable, texts).Shown();
}

std::string MethodSession::FormatValue(const std::string& variable) { return ValueText(host_, variable, language_); }

std::string MethodSession::Unit(const std::string& variable) { return UnitText(host_, variable, language_); }

// Fills %{i} with the formatted value of the variable whose item id is element i; a non-numeric or
// zero id leaves its placeholder, and an id out of range throws through VariableOfId. For example,
// ids [5] turn "  %{0} mA" into the fifth variable's value followed by " mA".
std::string MethodSession::Expand(std::string text, const Variant& ids) {
  const Variant& list = ids.Deref();
  if (list.type() != Variant::Type::Array || !list.AsArray()) return text;
  const auto& elements = *list.AsArray();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    std::string placeholder = "%{" + std::to_string(i) + "}";
    if (text.find(placeholder) == std::string::npos || !elements[i].Deref().IsNumeric()) continue;
    std::int64_t id = elements[i].Deref().ToInteger();
    if (id == 0) continue;
    std::string variable = VariableOfId(id);
    // The value alone: the texts carry their own unit ("  %{0} %{1}", "  %{0} mA").
    ReplaceAll(text, placeholder, FormatValue(variable));
  }
  return text;
}

std::string MethodSession::CommandName(std::int16_t number) { return host_.Routes().CommandName(number); }

// Codes outside 0..255, or codes the command does not list, get a generic text with the number.
std::string MethodSession::ResponseText(std::int16_t number, std::int32_t code) {
  if (code >= 0 && code <= 0xFF) {
    if (auto info = ResponseCodeOf(host_, number, static_cast<std::uint8_t>(code), language_)) return info->text;
  }
  return "response code " + std::to_string(code);
}

// The name list is filled on first use; an unknown name throws HostFailure.
std::int16_t MethodSession::ItemId(std::string_view variable) {
  if (variable_names_.empty()) variable_names_ = host_.Names(Kind::Variable);
  for (std::size_t i = 0; i < variable_names_.size(); ++i)
    if (variable_names_[i] == variable) return static_cast<std::int16_t>(i + 1);
  throw HostFailure("ItemId: no variable named '" + std::string(variable) + "'");
}

// The inverse of ItemId: id 1 is the first variable name.
std::string MethodSession::VariableOfId(std::int64_t id) {
  if (variable_names_.empty()) variable_names_ = host_.Names(Kind::Variable);
  if (id < 1 || id > static_cast<std::int64_t>(variable_names_.size()))
    throw HostFailure("no variable has the item id " + std::to_string(id));
  return variable_names_[static_cast<std::size_t>(id - 1)];
}

// ---- editing ----------------------------------------------------------------------------------------

std::optional<std::int16_t> PrepareWrite(Host& host, const std::string& variable) {
  // No route means the variable cannot be written. Otherwise the route's element is selected
  // first, so the command addresses it.
  auto route = host.Routes().Write(variable);
  if (!route) return std::nullopt;
  SelectElement(host, *route);
  return route->command;
}

Written EditVariable(MethodSession& session, const std::string& variable, const Variant& value) {
  Host& host = session.host();
  // The first Variable call exists to fail early; Rebuild runs before the variable's action lists
  // are read.
  host.Variable(variable);  // HostFailure for an unknown name
  host.Rebuild(Kind::Variable, variable);
  auto edited = host.Variable(variable);
  // Restores the outer edit variable when this edit ends, also on an exception, so nested edits
  // keep PutEditValue aimed at the right variable.
  struct Editing {
    MethodSession& s;
    std::string outer;
    ~Editing() { s.SetEditVariable(outer); }
  } editing{session, session.EditVariable()};
  session.SetEditVariable(variable);
  auto run_actions = [&](const Ref<hart::IItemReferenceList>& actions, const char* when) {
    for (std::int32_t i = 0; actions && i < actions->Count(); ++i) {
      std::string method = actions->Item(i)->Name();
      session.user().Note("edit action " + method + " (" + when + " writing " + variable + ")");
      // Each action is a full nested Run, so PutEditValue inside it stores into this variable.
      session.Run(method);
    }
  };

  run_actions(edited->PrimaryActions(), "before");
  Written w = WriteVariable(host, session.channel(), variable, value, session.language());
  std::string line = "writing " + variable + " with command " + std::to_string(w.command) + ": response code " +
                     std::to_string(w.response_code);
  if (!w.warning.empty()) line += ", a warning: " + w.warning;
  session.user().Note(line);
  // The after-actions run whatever response code the write got.
  run_actions(edited->SecondaryActions(), "after");
  return w;
}

// For callers without a user: prompts abort and delays pass without waiting.
Written EditVariable(Host& host, CommandChannel& channel, const std::string& variable, const Variant& value) {
  UnattendedUser user;
  auto session = MethodSession::Create(host, channel, user);
  session->Install();
  return EditVariable(*session, variable, value);
}

// ---- users ------------------------------------------------------------------------------------------

namespace {

// One line of at most kMaxInputLine characters; false at the end of the input. A longer line is
// refused as soon as it is too long, so an endless input without a newline is not read on.
bool ReadLine(std::istream& in, std::string& line, int number) {
  line.clear();
  // The sentry skips no whitespace and fails on a stream already at end or in error.
  std::istream::sentry ok(in, true);
  if (!ok) return false;
  for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
    if (c == '\n') return true;
    // The check comes before appending, so a line of exactly kMaxInputLine characters passes and
    // the next character throws.
    if (line.size() == kMaxInputLine)
      throw ScriptError("input line " + std::to_string(number) + " is longer than " + std::to_string(kMaxInputLine) +
                        " characters ('" + Excerpt(line) + "')");
    line += static_cast<char>(c);
  }
  // A last line without a newline still counts; reaching the end with nothing read returns false.
  return !line.empty();
}

}  // namespace

// The end of input clears the stream state so a later prompt can read again, and counts as an
// abort, like typing abort.
std::optional<std::string> ConsoleUser::Ask(const std::string& prompt, const std::string& current) {
  out_ << prompt << " [" << current << "]: " << std::flush;
  std::string line;
  if (!ReadLine(in_, line, 0)) {
    in_.clear();
    out_ << "\n";
    return std::nullopt;
  }
  line = Trimmed(line);
  if (line == "abort") return std::nullopt;
  return line;
}

bool ConsoleUser::Delay(const std::string& text, std::int32_t seconds) {
  out_ << text << " (" << seconds << " s)" << std::endl;
  // The wait function decides both how long to wait and whether the run goes on.
  return wait_(seconds);
}

void ConsoleUser::Show(const std::string& text) { out_ << text << std::endl; }
void ConsoleUser::Note(const std::string& text) { out_ << "- " << text << std::endl; }

// line_ counts consumed lines, so error messages number input lines from 1.
std::optional<std::string> ScriptedUser::Next() {
  std::string line;
  if (!ReadLine(in_, line, line_ + 1)) return std::nullopt;
  ++line_;
  return Trimmed(line);
}

// Echoes each scripted answer after its prompt so the output reads like a console session.
std::optional<std::string> ScriptedUser::Ask(const std::string& prompt, const std::string& current) {
  out_ << prompt << " [" << current << "]: ";
  auto line = Next();
  if (!line) {
    out_ << "(end of input: abort)\n";
    return std::nullopt;
  }
  out_ << *line << "\n";
  if (*line == "abort") return std::nullopt;
  return line;
}

// A delay accepts only an empty line, ok or abort; anything else throws with the line's number.
bool ScriptedUser::Delay(const std::string& text, std::int32_t seconds) {
  out_ << text << " (" << seconds << " s): ";
  auto line = Next();
  if (!line) {
    out_ << "(end of input: abort)\n";
    return false;
  }
  out_ << (line->empty() ? "ok" : *line) << "\n";
  if (line->empty() || *line == "ok") return true;
  if (*line == "abort") return false;
  throw ScriptError("input line " + std::to_string(line_) + ": a delay takes an empty line, 'ok' or 'abort', not '" +
                    Excerpt(*line) + "'");
}

void ScriptedUser::Show(const std::string& text) { out_ << text << "\n"; }
void ScriptedUser::Note(const std::string& text) { out_ << "- " << text << "\n"; }

// With nobody to answer, every prompt aborts; output is written only when a stream was given.
std::optional<std::string> UnattendedUser::Ask(const std::string& prompt, const std::string& current) {
  if (out_) *out_ << prompt << " [" << current << "]: (nobody to answer: abort)\n";
  return std::nullopt;
}

// Delays pass at once and never abort.
bool UnattendedUser::Delay(const std::string& text, std::int32_t seconds) {
  if (out_) *out_ << text << " (" << seconds << " s, not waited)\n";
  return true;
}

void UnattendedUser::Show(const std::string& text) {
  if (out_) *out_ << text << "\n";
}

void UnattendedUser::Note(const std::string& text) {
  if (out_) *out_ << "- " << text << "\n";
}

}  // namespace hostkit
