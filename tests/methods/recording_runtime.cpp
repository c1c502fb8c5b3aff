/*
 * Supplies a fake method runtime for tests. It appends one text line per call to a shared Record
 * and takes its answers (response codes, variable values, send result, abort state) from a shared
 * Script. InstallRecorder registers a factory that logs a MethodContext line for each runtime it
 * creates. The first runtime starts with aborted_from_start, and every later runtime starts with
 * abort_methods_see_aborted. RunMethod copies the script, installs the recorder, runs the named
 * method body through the data model and returns the collected lines. Calls consume the script's
 * queues as they arrive, so the order of calls in a body decides which answer each call gets.
 */
#include "recording_runtime.hpp"

#include <algorithm>

#include "qvs/hart/trace.hpp"

namespace methods_test {

using hart::Ref;
using hart::Variant;

namespace {

// No escaping is done, so a prompt that contains a quote appears in the log exactly as given.
std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// After Deref, a non-array prints its display string. An array prints as "[a,b]", where each Int32
// element shows its number and any other element shows "?". For example, an array of Int32 3 and a
// string gives "[3,?]".
std::string IdsText(const Variant& ids) {
  const Variant& v = ids.Deref();
  if (v.type() != Variant::Type::Array) return v.ToDisplayString();
  std::string out = "[";
  for (const auto& id : *v.AsArray()) {
    // out starts as "[", so a size above 1 means an element is already written, and commas go only
    // between elements.
    if (out.size() > 1) out += ",";
    out += id.IsInteger() && id.type() == Variant::Type::Int32 ? std::to_string(id.AsInt32()) : "?";
  }
  return out + "]";
}

// Every override logs its call first and then answers. aborted_ can become true through Abort,
// through Wait reaching the scripted occurrence, or through the log cap in Log.
class RecordingRuntime final : public hart::ObjectBase, public hart::IMethodRuntime {
 public:
  RecordingRuntime(std::shared_ptr<Script> script, std::shared_ptr<Record> record, bool aborted)
      : script_(std::move(script)), record_(std::move(record)), aborted_(aborted) {
    // The scripted names become method-kind references before the body runs, so AbortMethods
    // reports them from its first call.
    for (const auto& name : script_->queued) queued_->Add(Reference(name));
  }
  std::string_view KindName() const override { return "RecordingRuntime"; }

  bool Aborted() override {
    Log("Aborted");
    return aborted_;
  }
  // Hands out the live list, so names added later through AddAbortMethod show up in the list the
  // caller already holds.
  Ref<hart::IItemReferenceList> AbortMethods() override {
    Log("AbortMethods");
    return queued_;
  }
  bool AddAbortMethod(std::string_view name) override {
    Log("AddAbortMethod " + std::string(name));
    queued_->Add(Reference(name));
    return true;
  }
  void Abort() override {
    Log("Abort");
    aborted_ = true;
  }
  void SetAllResponseCodesReaction(std::int32_t action) override {
    Log("SetAllResponseCodesReaction " + std::to_string(action));
  }
  void SetNoDeviceReaction(std::int32_t action) override { Log("SetNoDeviceReaction " + std::to_string(action)); }
  void SetCommStatusReaction(std::int32_t mask, std::int32_t action) override {
    Log("SetCommStatusReaction " + std::to_string(mask) + " " + std::to_string(action));
  }
  void SetDeviceStatusReaction(std::int32_t mask, std::int32_t action) override {
    Log("SetDeviceStatusReaction " + std::to_string(mask) + " " + std::to_string(action));
  }
  // Keeps the caller's status array in the record and writes the next scripted response code for
  // this command into byte 0. If a reply is queued, it also resets the reply_variable queue to
  // that single value. For an unscripted command, operator[] creates empty queues, so the code is
  // 0 and no reply is stored.
  std::int32_t Send(std::int16_t command, Ref<hart::IByteArray>& status) override {
    std::string line = "Send " + std::to_string(command);
    if (status->Size() != 3) line += " (status bytes: " + std::to_string(status->Size()) + ")";
    Log(line);
    record_->last_status = status;
    status->SetItem(0, static_cast<std::uint8_t>(Take(script_->codes[command], 0)));
    if (auto& replies = script_->replies[command]; !replies.empty()) {
      // A one-element queue is never popped by Read, so every later read of reply_variable returns
      // this reply until another Send replaces it.
      script_->values[script_->reply_variable] = {replies.front()};
      replies.pop_front();
    }
    // Wait runs after the log line, so the call that triggers the abort is still recorded before
    // Aborted reports true.
    Wait("Send");
    return script_->send_result;
  }
  void DisplayResponseStatus(std::int16_t command, std::int16_t code) override {
    Log("DisplayResponseStatus " + std::to_string(command) + " " + std::to_string(code));
  }
  void DelayFor(std::int32_t seconds, std::string_view prompt, const Variant& ids) override {
    Log("DelayFor " + std::to_string(seconds) + " " + Quoted(prompt) + " " + IdsText(ids));
    Wait("DelayFor");
  }
  std::int32_t GetDevVarValue(std::string_view prompt, const Variant& ids, std::string_view variable) override {
    Log("GetDevVarValue " + Quoted(prompt) + " " + IdsText(ids) + " " + std::string(variable));
    Wait("GetDevVarValue");
    return 0;
  }
  bool AssignInteger(std::string_view variable, std::int16_t value) override {
    Log("AssignInteger " + std::string(variable) + " " + std::to_string(value));
    return true;
  }
  std::int16_t IntegerValue(std::string_view variable) override {
    Log("IntegerValue " + std::string(variable));
    // Shares Read with FloatValue, so the same queue serves both; the double is narrowed to int16.
    return static_cast<std::int16_t>(Read(variable));
  }
  double FloatValue(std::string_view variable) override {
    Log("FloatValue " + std::string(variable));
    return Read(variable);
  }
  std::int16_t PutEditValue(std::int16_t value) override {
    Log("PutEditValue " + std::to_string(value));
    return 0;
  }
  // Ids follow the order of kIdNames starting at 11, so the first name gives 11 and the sixth
  // gives 16. Any name not in the list gives 99.
  std::int16_t ItemId(std::string_view variable) override {
    Log("ItemId " + std::string(variable));
    auto it = std::find(kIdNames.begin(), kIdNames.end(), variable);
    return static_cast<std::int16_t>(it == kIdNames.end() ? 99 : 11 + (it - kIdNames.begin()));
  }
  // Notes any local that is not held by reference, and keeps the collection so a test can inspect
  // what the body later wrote through it.
  void SetMethodLocals(Ref<hart::IGeneralCollection>& locals) override {
    std::string line = "SetMethodLocals";
    for (std::int32_t i = 0; i < locals->Count(); ++i) {
      line += " " + locals->Key(i);
      if (locals->Item(i).type() != Variant::Type::ByRef) line += "(not by reference)";
    }
    Log(line);
    record_->last_locals = locals;
  }

 private:
  static Ref<hart::IItemReference> Reference(std::string_view name) {
    auto reference = hart::New<hart::IItemReference>();
    reference->Assign(name, hart::kMethodKind);
    return reference;
  }
  static int Take(std::deque<int>& queue, int otherwise) {
    if (queue.empty()) return otherwise;
    int v = queue.front();
    queue.pop_front();
    return v;
  }
  // Unlike Take, Read never pops the last value. With the queue {1,2}, reads return 1, 2, 2, and
  // so on. An unscripted variable returns 0, and operator[] inserts an empty queue for it.
  double Read(std::string_view variable) {
    auto& queue = script_->values[std::string(variable)];
    if (queue.empty()) return 0;
    double v = queue.front();
    if (queue.size() > 1) queue.pop_front();
    return v;
  }
  // record_ is shared, so the 2000-line cap counts lines from all runtimes of the run together.
  void Log(std::string line) {
    record_->lines.push_back(std::move(line));
    // An endless loop that a wrong body never leaves ends here instead of hanging the test.
    if (record_->lines.size() > 2000) aborted_ = true;
  }
  // Only calls of the abort_on operation are counted, thanks to short-circuit evaluation, and the
  // count lives in the shared record across runtimes. With abort_on "Send" and abort_at 2, the
  // second Send sets aborted_ and later Sends do not reset it.
  void Wait(const std::string& operation) {
    if (operation == script_->abort_on && ++record_->occurrences[operation] == script_->abort_at) aborted_ = true;
  }

  std::shared_ptr<Script> script_;
  std::shared_ptr<Record> record_;
  bool aborted_;
  // Each runtime builds its own list from script_->queued.
  Ref<hart::IItemReferenceList> queued_ = hart::New<hart::IItemReferenceList>();
};

}  // namespace

void InstallRecorder(hostkit::Host& host, std::shared_ptr<Script> script, std::shared_ptr<Record> record) {
  host.SetMethodRuntimeFactory([script, record](hostkit::Host&, Ref<hart::IObject> obj, std::string_view name) {
    hart::Trace::Pause quiet;
    std::string line = "MethodContext " + std::string(name);
    // The first runtime's object becomes the reference that every later runtime's object is
    // compared against.
    if (record->runtimes == 0) record->first_obj = obj;
    if (!(obj == record->first_obj)) line += " (another Obj)";
    record->lines.push_back(line);
    // Post-increment means the first call sees 0, so only runtimes after the first count as
    // abort-method runtimes.
    bool abort_method = record->runtimes++ > 0;
    return Ref<hart::IMethodRuntime>(
        std::make_shared<RecordingRuntime>(script, record, abort_method ? script->abort_methods_see_aborted : script->aborted_from_start));
  });
}

// Copies the Script, so the caller's queues stay intact and this run consumes the copy. When no
// method item has the given name, a fresh IMethod object is passed, so an unknown name still
// reaches ExecuteMethodBody. record_out, if given, receives the record so a test can inspect
// last_locals or last_status.
std::vector<std::string> RunMethod(hostkit::Host& host, const std::string& name, const Script& script,
                                   bool in_abort, std::shared_ptr<Record>* record_out) {
  auto shared_script = std::make_shared<Script>(script);
  auto record = std::make_shared<Record>();
  InstallRecorder(host, shared_script, record);
  auto item = host.FindOfKind(hostkit::Kind::Method, name);
  hart::Object obj = item ? hart::Object(item.shared()) : hart::Object(hart::New<hart::IMethod>().shared());
  host.DataModel()->ExecuteMethodBody(host.AsKernel(), host.AsComponentModel(), name, obj, in_abort);
  if (record_out) *record_out = record;
  return record->lines;
}

}  // namespace methods_test
