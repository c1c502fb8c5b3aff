/*
 * Builds relation objects from relation rows. Each builder casts the object the host passed, gives
 * it fresh reference sets, fills them from the row and returns that same object. A plain row adds
 * one variable reference named by its prefix, and a family row adds one reference per member.
 */
#include "relations/relation_builder.hpp"

#include "model/resolve.hpp"
#include "model/text_pattern.hpp"

namespace qvsmrw {

using hart::As;
using hart::New;

namespace {

void AddVariables(const hart::Ref<hart::IReferenceSet>& set, std::span<const NameRange> names) {
  for (const NameRange& r : names) {
    if (!r.family) {
      set->Add(PlainReference(r.prefix, hart::kVariableKind));
      continue;
    }
    // Family x_ from 1 to 32 adds 32 references in ascending member order. A row whose last is
    // below its first adds none.
    for (int n = r.first; n <= r.last; ++n) set->Add(PlainReference(MemberName(r, n), hart::kVariableKind));
  }
}

}  // namespace

hart::Object BuildRefreshRelation(const RefreshRelationDef& def, const hart::Object& obj) {
  auto relation = As<hart::IRefreshRelation>(obj);
  relation->SetLeft(New<hart::IReferenceSet>());
  AddVariables(relation->Left(), def.refreshed);
  relation->SetRight(New<hart::IReferenceSet>());
  relation->Right()->Add(PlainReference(def.trigger, hart::kVariableKind));
  return obj;
}

hart::Object BuildUnitRelation(const UnitRelationDef& def, const hart::Object& obj) {
  auto relation = As<hart::IUnitRelation>(obj);
  auto unit = PlainReference(def.unit_variable, hart::kVariableKind);
  relation->SetUnitVariable(unit);
  relation->SetMembers(New<hart::IReferenceSet>());
  AddVariables(relation->Members(), def.members);
  return obj;
}

}  // namespace qvsmrw
