// How builders reach other items: plain references, current values, and references through
// arrays and collections, with the diagnostic lines a bad reference leaves in the error log.
#pragma once

#include <string>
#include <string_view>

#include "model/defs.hpp"
#include "qvs/hart/comps.hpp"

namespace qvsmrw {

namespace hart = qvs::hart;

inline constexpr std::string_view kEvaluatesToNothing = "reference evaluates to Nothing";
inline constexpr std::string_view kMustBeVariable = "reference must evaluate to variable";
inline constexpr std::string_view kMustBeMenuItem =
    "reference must evaluate to variables, menus, edit displays, or methods ";

// The source file a position refers to, as the diagnostic lines name it.
std::string_view SourceFileName(SourceFile file);

// "file:llll,ccc: text" with the line right-aligned in 4 and the column in 3 characters.
std::string DiagnosticLine(SourcePos pos, std::string_view text);

// A new reference assigned (name, kind); nothing is resolved.
hart::Ref<hart::IItemReference> PlainReference(std::string_view name, std::int32_t kind);

// The current value of a variable: a fresh reference, ResolveVariable, Value.
hart::Variant ReadValue(const hart::Kernel& kernel, std::string_view variable);

// An array element's index: a constant, or the current value of an index variable read at the
// moment of resolution.
struct ElementIndex {
  std::string_view variable;  // empty: use `constant`
  std::int16_t constant = 0;
};

enum class KindTest { Variable, MenuItem };

// array[index].member: Nothing (with its lines logged at `pos`) when the element or member is
// missing or of a kind the test refuses.
hart::Ref<hart::IItemReference> ResolveElementMember(const hart::Kernel& kernel, const hart::ComponentModel& model,
                                                     std::string_view array, ElementIndex index,
                                                     std::string_view member, SourcePos pos, KindTest test);

// array[index]: Nothing (logged at `pos`) when the element is missing; no kind test.
hart::Ref<hart::IItemReference> ResolveElement(const hart::Kernel& kernel, const hart::ComponentModel& model,
                                               std::string_view array, ElementIndex index, SourcePos pos);

// collection.member of one of the component's own collections: no test, nothing logged.
hart::Ref<hart::IItemReference> ResolveCollectionMember(const hart::Kernel& kernel, std::string_view collection,
                                                        std::string_view member);

}  // namespace qvsmrw
