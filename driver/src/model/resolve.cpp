/*
 * Builds host references from names and reads current values through the kernel, resolving array
 * elements and collection members along the way. Each lookup starts from a fresh plain reference,
 * so nothing is cached between calls. An element index given by a variable is read at the moment
 * of resolution. When an element or member is missing, or its kind fails the test, the resolver
 * writes a diagnostic line at the given source position and returns null.
 */
#include "model/resolve.hpp"

#include <cstdio>

namespace qvsmrw {

using hart::Ref;
using hart::Variant;

std::string_view SourceFileName(SourceFile file) {
  // The file names carry two backslash characters between their parts, as the log shows them.
  switch (file) {
    case SourceFile::Kzt13x21: return R"(11\\06\\0401\\Kzt13x21.ddl)";
    case SourceFile::Kzt13x20: return R"(11\\06\\0301\\KZT13X20.DDL)";
    case SourceFile::Univ5: return R"(00\\02\\0501\\UNIV5.DDL)";
    case SourceFile::Common7: return R"(00\\03\\0701\\COMMON7.DDL)";
    case SourceFile::None: break;
  }
  return {};
}

std::string DiagnosticLine(SourcePos pos, std::string_view text) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, ":%4d,%3d: ", pos.line, pos.column);
  std::string line(SourceFileName(pos.file));
  return line.append(numbers).append(text);
}

Ref<hart::IItemReference> PlainReference(std::string_view name, std::int32_t kind) {
  auto reference = hart::New<hart::IItemReference>();
  reference->Assign(name, kind);
  return reference;
}

Variant ReadValue(const hart::Kernel& kernel, std::string_view variable) {
  return kernel->ResolveVariable(PlainReference(variable, hart::kVariableKind))->Value();
}

namespace {

Ref<hart::IReferenceArray> ResolveArrayByName(const hart::Kernel& kernel, std::string_view array) {
  return kernel->ResolveArray(PlainReference(array, hart::kArrayKind))->AsItem()->AsArray();
}

// A constant index is wrapped as a 16-bit Variant. A variable index is read afresh, so the element
// follows that variable's current value.
Variant IndexValue(const hart::Kernel& kernel, ElementIndex index) {
  return index.variable.empty() ? Variant::I2(index.constant) : ReadValue(kernel, index.variable);
}

void Report(const hart::ComponentModel& model, SourcePos pos, std::string_view text) {
  model->ErrorLog()->AddError(DiagnosticLine(pos, text));
}

// Variable accepts only the variable kind. MenuItem also accepts menus, edit displays and methods.
bool KindAccepted(std::int32_t kind, KindTest test) {
  if (test == KindTest::Variable) return kind == hart::kVariableKind;
  return kind == hart::kVariableKind || kind == hart::kMenuKind || kind == hart::kEditDisplayKind ||
         kind == hart::kMethodKind;
}

}  // namespace

Ref<hart::IItemReference> ResolveElementMember(const hart::Kernel& kernel, const hart::ComponentModel& model,
                                               std::string_view array, ElementIndex index, std::string_view member,
                                               SourcePos pos, KindTest test) {
  auto resolved_array = ResolveArrayByName(kernel, array);
  auto element = kernel->ArrayElement(resolved_array, IndexValue(kernel, index));
  Ref<hart::IDDItem> found;
  // A missing element logs this line and leaves `found` null. The check below then logs the same
  // text a second time.
  if (!element) {
    Report(model, pos, kEvaluatesToNothing);
  } else {
    found = kernel->CollectionMember(element->AsCollection(), member);
  }
  if (!found) {
    Report(model, pos, kEvaluatesToNothing);
    return nullptr;
  }
  auto reference = found->Reference();
  // The reported message follows the test, so a refused kind names what the caller needed.
  if (!KindAccepted(reference->Kind(), test)) {
    Report(model, pos, test == KindTest::Variable ? kMustBeVariable : kMustBeMenuItem);
    return nullptr;
  }
  return reference;
}

Ref<hart::IItemReference> ResolveElement(const hart::Kernel& kernel, const hart::ComponentModel& model,
                                         std::string_view array, ElementIndex index, SourcePos pos) {
  auto resolved_array = ResolveArrayByName(kernel, array);
  auto element = kernel->ArrayElement(resolved_array, IndexValue(kernel, index));
  if (!element) {
    Report(model, pos, kEvaluatesToNothing);
    return nullptr;
  }
  return element->Reference();
}

Ref<hart::IItemReference> ResolveCollectionMember(const hart::Kernel& kernel, std::string_view collection,
                                                  std::string_view member) {
  auto resolved = kernel->ResolveCollection(PlainReference(collection, hart::kCollectionKind))->AsItem()->AsCollection();
  return kernel->CollectionMember(resolved, member)->Reference();
}

}  // namespace qvsmrw
