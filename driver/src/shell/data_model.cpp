// DDDataModel: the facade of the data model. Each operation looks the name up among its kind's
// catalog names and runs that item's builder from the kind's table; a name without an item
// leaves the object untouched.
#include "shell/data_model.hpp"

#include "collections/array_table.hpp"
#include "collections/collection_array_builder.hpp"
#include "collections/collection_table.hpp"
#include "commands/command_builder.hpp"
#include "commands/command_table.hpp"
#include "menus/menu_builder.hpp"
#include "menus/menu_table.hpp"
#include "methods/method_builder.hpp"
#include "methods/method_table.hpp"
#include "relations/relation_builder.hpp"
#include "relations/relation_table.hpp"
#include "model/resolve.hpp"
#include "shell/catalog.hpp"
#include "shell/lifetime.hpp"
#include "variables/variable_builder.hpp"
#include "variables/variable_table.hpp"

namespace qvsmrw {

using hart::As;
using hart::New;
using hart::Object;
using hart::Ref;

namespace {

// The collection row of catalog position i, and its member number.
struct CollectionBinding {
  // The row in kCollections that owns the position, or nullptr when the position lies past the
  // last member.
  const CollectionDef* def;
  // The member number for a family row, counted from the row's first; 0 for a plain row.
  int n;
};
// Walks kCollections, giving a plain row one position and a family row last - first + 1 positions.
// With rows plain A, family c_ 1..3 and plain B, position 2 gives the family with n = 1 + (2 - 1)
// = 2, position 4 gives B, and position 5 gives nullptr. The scan runs again on each call, unlike
// the table lookup used for variables.
CollectionBinding BindCollection(std::size_t position) {
  std::size_t at = 0;
  for (const CollectionDef& def : kCollections) {
    std::size_t count = def.name.family ? def.name.last - def.name.first + 1u : 1u;
    if (position < at + count) return {&def, def.name.family ? def.name.first + static_cast<int>(position - at) : 0};
    at += count;
  }
  return {nullptr, 0};
}

// Registers every name of a kind: a new item and reference each, the reference also announced
// in `announce` when given.
template <class Names, class Item, bool kWithPositions>
void Register(const hart::ComponentModel& model, std::int32_t kind, const hart::ItemReferenceList* announce) {
  // Items join the model in the order of Names::kNames, which is the same order whose positions
  // Dispatch later uses to index the kind's table.
  for (std::string_view name : Names::kNames) {
    auto item = New<Item>();
    auto reference = New<hart::IItemReference>();
    reference->Assign(name, kind);
    if (announce) (*announce)->Add(reference);
    // Commands and relations take the reference with two extra position arguments, passed as 0 and
    // 0; the other kinds use the one-argument form.
    if constexpr (kWithPositions) {
      item->SetReference(reference, 0, 0);
    } else {
      item->SetReference(reference);
    }
    model->Items()->Add(item->AsItem());
  }
}

// Looks `name` up; runs `build(position)` and stores its object into `obj`, else leaves `obj`.
template <class Names, class Build>
Object Dispatch(const std::string& name, Object& obj, Build&& build) {
  // Find yields a negative position for a name outside the catalog, so an unknown name returns the
  // host's object as given.
  int position = Names::kIndex.Find(name);
  if (position >= 0) obj = build(static_cast<std::size_t>(position));
  return obj;
}

// Each Compute operation takes the host's object by reference and passes it into the builder. It
// stores whatever the builder returns back into that object and returns it as well.
class DataModel final : public hart::ObjectBase, public hart::IDDDataModel, private Counted {
 public:
  std::string_view KindName() const override { return "DDDataModel"; }

  void InitVariables(const hart::ComponentModel& m, const hart::ItemReferenceList&,
                     const hart::ItemReferenceList&) override {
    Register<catalog::Variables, hart::IVariable, false>(m, hart::kVariableKind, nullptr);
  }
  void InitCommands(const hart::ComponentModel& m, const hart::ItemReferenceList& commands,
                    const hart::ItemReferenceList&) override {
    Register<catalog::Commands, hart::ICommand, true>(m, hart::kCommandKind, &commands);
  }
  void InitMenus(const hart::ComponentModel& m, const hart::ItemReferenceList&, const hart::ItemReferenceList&) override {
    Register<catalog::Menus, hart::IMenu, false>(m, hart::kMenuKind, nullptr);
  }
  // Edit displays have no items: nothing is registered here, and ComputeEditDisplayAttrs returns
  // the object unchanged.
  void InitEditDisplays(const hart::ComponentModel&, const hart::ItemReferenceList&,
                        const hart::ItemReferenceList&) override {}
  void InitMethods(const hart::ComponentModel& m, const hart::ItemReferenceList&,
                   const hart::ItemReferenceList&) override {
    Register<catalog::Methods, hart::IMethod, false>(m, hart::kMethodKind, nullptr);
  }
  void InitRelations(const hart::ComponentModel& m, const hart::ItemReferenceList&,
                     const hart::ItemReferenceList& relations) override {
    // Both relation kinds are announced into the same relations list with unit relations first, so
    // their entries come before every refresh relation's.
    Register<catalog::UnitRelations, hart::IUnitRelation, true>(m, hart::kUnitRelationKind, &relations);
    Register<catalog::RefreshRelations, hart::IRefreshRelation, true>(m, hart::kRefreshRelationKind, &relations);
  }
  void InitArrays(const hart::ComponentModel& m, const hart::ItemReferenceList&,
                  const hart::ItemReferenceList&) override {
    Register<catalog::Arrays, hart::IReferenceArray, false>(m, hart::kArrayKind, nullptr);
  }
  void InitCollections(const hart::ComponentModel& m, const hart::ItemReferenceList&,
                       const hart::ItemReferenceList&) override {
    Register<catalog::Collections, hart::ICollectionItem, false>(m, hart::kCollectionKind, nullptr);
  }

  Object ComputeVarAttrs(const hart::Kernel& k, const hart::ComponentModel&, const std::string& name,
                         Object& obj) override {
    return Dispatch<catalog::Variables>(name, obj, [&](std::size_t i) {
      // Variables are indexed through kVariableBindings, which gives each catalog position a row
      // and a member number, so the members of one family row share a definition.
      const VariableBinding& b = kVariableBindings[i];
      return BuildVariable(*b.def, b.n, k, obj);
    });
  }
  Object ComputeVarType(const hart::Kernel& k, const hart::ComponentModel& m, const std::string& name,
                        Object& obj) override {
    // Type and attributes share one builder, so a type request runs the whole attribute build for
    // that name.
    return ComputeVarAttrs(k, m, name, obj);
  }
  bool ComputeVarValidity(const hart::Kernel& k, const hart::ComponentModel&, const std::string& name,
                          Object& obj) override {
    Dispatch<catalog::Variables>(name, obj, [&](std::size_t i) {
      const VariableBinding& b = kVariableBindings[i];
      return BuildVariableValidity(*b.def, b.n, k, obj);
    });
    // Validity is read after the build. For an unknown name it is the validity the host's object
    // already carried.
    return As<hart::IVariable>(obj)->Validity();
  }
  Object ComputeCmdAttrs(const hart::Kernel& k, const hart::ComponentModel& m, const std::string& name,
                         Object& obj) override {
    return Dispatch<catalog::Commands>(name, obj, [&](std::size_t i) { return BuildCommand(kCommands[i], k, m, obj); });
  }
  Object ComputeMenuAttrs(const hart::Kernel& k, const hart::ComponentModel& m, const std::string& name,
                          Object& obj) override {
    return Dispatch<catalog::Menus>(name, obj, [&](std::size_t i) { return BuildMenu(kMenus[i], k, m, obj); });
  }
  Object ComputeEditDisplayAttrs(const hart::Kernel&, const hart::ComponentModel&, const std::string&,
                                 Object& obj) override {
    return obj;
  }
  Object ComputeMethodAttrs(const hart::Kernel&, const hart::ComponentModel&, const std::string& name,
                            Object& obj) override {
    return Dispatch<catalog::Methods>(name, obj, [&](std::size_t i) { return BuildMethod(kMethods[i], obj); });
  }
  bool ComputeMethodValidity(const hart::Kernel&, const hart::ComponentModel&, const std::string&,
                             Object& obj) override {
    // No method has a validity rule: every method's validity builder returns the object as it is.
    return As<hart::IMethod>(obj)->Validity();
  }
  void ExecuteMethodBody(const hart::Kernel& k, const hart::ComponentModel& m, const std::string& name, Object& obj,
                         bool& in_abort) override {
    // A method body is run by name directly through RunMethodBody, with no catalog lookup here;
    // in_abort is passed through by reference.
    RunMethodBody(k, m, name, obj, in_abort);
  }
  Object ComputeRefreshSpecifier(const hart::Kernel&, const hart::ComponentModel&, const std::string& name,
                                 Object& obj) override {
    return Dispatch<catalog::RefreshRelations>(
        name, obj, [&](std::size_t i) { return BuildRefreshRelation(kRefreshRelations[i], obj); });
  }
  Object ComputeUnitSpecifier(const hart::Kernel&, const hart::ComponentModel&, const std::string& name,
                              Object& obj) override {
    return Dispatch<catalog::UnitRelations>(name, obj,
                                            [&](std::size_t i) { return BuildUnitRelation(kUnitRelations[i], obj); });
  }
  Object ComputeWriteAsOneSpecifier(const hart::Kernel&, const hart::ComponentModel&, const std::string&,
                                    Object& obj) override {
    // No write-as-one grouping exists, so the object comes back unchanged.
    return obj;
  }
  Object ComputeArrayAttrs(const hart::Kernel&, const hart::ComponentModel&, const std::string& name,
                           Object& obj) override {
    return Dispatch<catalog::Arrays>(name, obj, [&](std::size_t i) { return BuildArray(kArrays[i], obj); });
  }
  Object ComputeCollectionAttrs(const hart::Kernel&, const hart::ComponentModel&, const std::string& name,
                                Object& obj) override {
    return Dispatch<catalog::Collections>(name, obj, [&](std::size_t i) {
      CollectionBinding b = BindCollection(i);
      return BuildCollection(*b.def, b.n, obj);
    });
  }
  // A new empty collection is returned on each call, and nothing is kept.
  Ref<hart::IGeneralCollection> GetCompilerAttrs() override { return New<hart::IGeneralCollection>(); }
};

}  // namespace

// Each call builds an independent DataModel. It has no data members, so every answer comes from
// the constant tables.
Ref<hart::IDDDataModel> NewDataModel() { return Ref<hart::IDDDataModel>(std::make_shared<DataModel>()); }

}  // namespace qvsmrw
