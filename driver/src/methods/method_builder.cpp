/*
 * Applies a MethodDef's label, optional help and single method class to the given method object,
 * then returns that same object.
 */
#include "methods/method_builder.hpp"

namespace qvsmrw {

using hart::As;

hart::Object BuildMethod(const MethodDef& def, const hart::Object& obj) {
  auto method = As<hart::IMethod>(obj);
  method->SetLabel(def.label);
  if (def.help) method->SetHelp(*def.help);
  if (def.class_on >= 0) {
    auto flags = method->ClassFlags();
    // Every class is switched off first, so class_on ends up the only class switched on.
    for (std::int32_t c = 0; c < hart::kMethodClassCount; ++c) flags->SetClass(c, false);
    flags->SetClass(def.class_on, true);
  }
  return obj;
}

}  // namespace qvsmrw
