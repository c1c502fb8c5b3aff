// The method bodies and the skeleton they share: the runtime from MethodContext, the abort
// check after each call that can wait for the user or the device, and the abort processing.
#include "methods/method_builder.hpp"
#include "shell/catalog.hpp"

namespace qvsmrw {

using hart::Ref;
using hart::Variant;

namespace {

// One execution of a body: its arguments and its runtime.
class Execution {
 public:
  Execution(const hart::Kernel& kernel, const hart::ComponentModel& model, const std::string& name, hart::Object& obj,
            bool& in_abort)
      : kernel_(kernel), model_(model), obj_(obj), in_abort_(in_abort), runtime_(model->MethodContext(obj, name)) {}

  hart::IMethodRuntime* operator->() const { return runtime_.operator->(); }

  // True when the body must end: the method was aborted and this body is not itself an abort
  // method; the queued abort methods have then run.
  bool Aborted() {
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

// Sends a command; shows a non-zero response code. False when the method was aborted.
bool SendAndShow(Execution& run, std::int16_t command, Ref<hart::IByteArray>& status) {
  run->Send(command, status);
  if (run.Aborted()) return false;
  std::uint8_t code = status->Item(0);
  if (code != 0) {
    run->DisplayResponseStatus(command, code);
    if (run.Aborted()) return false;
  }
  return true;
}

void ResetConfigurationChanged(Execution& run, Ref<hart::IByteArray>& status) {
  run->SetAllResponseCodesReaction(0);
  run->SetNoDeviceReaction(0);
  run->SetCommStatusReaction(255, 0);
  run->SetDeviceStatusReaction(255, 0);
  SendAndShow(run, 38, status);
}

}  // namespace

void RunMethodBody(const hart::Kernel& kernel, const hart::ComponentModel& model, const std::string& name,
                   hart::Object& obj, bool& in_abort) {
  int i = catalog::Methods::kIndex.Find(name);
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
    default: return;  // bodies still to come
  }
}

}  // namespace qvsmrw
