/*
 * Fills host objects passed in from the static collection and array tables and returns the same
 * object. A collection gets its label when one is defined, plus a fresh member list in which each
 * member references the variable named for number n. An array gets a fresh element list: a family
 * entry becomes one element per number from first to last, with its description pattern expanded
 * for that number, and a plain entry becomes one element at the index IndexOfElement derives.
 * Every member and element has its help set empty.
 */
#include "collections/collection_array_builder.hpp"

#include "collections/array_table.hpp"
#include "model/resolve.hpp"
#include "model/text_pattern.hpp"

namespace qvsmrw {

using hart::As;
using hart::New;

hart::Object BuildCollection(const CollectionDef& def, int n, const hart::Object& obj) {
  auto collection = As<hart::ICollectionItem>(obj);
  if (def.label) collection->SetLabel(*def.label);
  collection->SetMembers(New<hart::IMemberList>());
  for (const MemberDef& m : def.members) {
    auto member = New<hart::IMember>();
    member->SetName(m.name);
    member->SetReference(PlainReference(MemberName(m.variable, n), hart::kVariableKind));
    member->SetDescription(m.description);
    member->SetHelp("");
    collection->Members()->Add(member);
  }
  return obj;
}

namespace {

void AddElement(const hart::Ref<hart::IReferenceArray>& array, std::int16_t index, std::string_view name,
                std::int32_t kind, std::string_view description) {
  auto element = New<hart::IElement>();
  element->SetIndex(index);
  element->SetReference(PlainReference(name, kind));
  element->SetDescription(description);
  element->SetHelp("");
  array->Elements()->Add(element, 0, 0);
}

}  // namespace

hart::Object BuildArray(const ArrayDef& def, const hart::Object& obj) {
  auto array = As<hart::IReferenceArray>(obj);
  array->SetElements(New<hart::IElementList>());
  for (const ElementDef& e : def.elements) {
    if (e.reference.family) {
      for (int n = e.reference.first; n <= e.reference.last; ++n)
        AddElement(array, static_cast<std::int16_t>(n), MemberName(e.reference, n), e.kind, ExpandPattern(e.description, n));
    } else {
      AddElement(array, static_cast<std::int16_t>(IndexOfElement(def.rule, e)), e.reference.prefix, e.kind, e.description);
    }
  }
  return obj;
}

}  // namespace qvsmrw
