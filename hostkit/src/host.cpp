/*
 * Hosts a driver's data model. Open creates the kernel information and the data model from a
 * DriverLibrary and has the data model register each item kind in a fixed order. After that the
 * Host answers the driver as kernel and component model and builds items lazily. The Resolve
 * calls, ArrayElement and CollectionMember go through EnsureBuilt, which computes an item's
 * attributes once per object id. Rebuild recomputes one item on demand, and BuildEveryItem
 * computes every item on new objects. A kind table maps user words and item kind codes to host
 * kinds, with the three relation codes folded into one.
 */
#include "hostkit/host.hpp"

#include <cmath>
#include <utility>

#include "hostkit/routes.hpp"
#include "qvs/hart/trace.hpp"

namespace hostkit {

using hart::Ref;
using hart::Variant;

namespace {

// The host's kinds: the word a user types for each, and the item kind codes it takes in (from
// `first` to `last`: the three relation kinds are one host kind).
struct KindInfo {
  Kind kind;
  std::string_view word;
  hart::ItemKind first, last;
};
// Lookups scan this table in order and take the first match; a Kind missing from it would match no
// code and have no word.
constexpr KindInfo kKinds[] = {
    {Kind::Variable, "variable", hart::kVariableKind, hart::kVariableKind},
    {Kind::Command, "command", hart::kCommandKind, hart::kCommandKind},
    {Kind::Menu, "menu", hart::kMenuKind, hart::kMenuKind},
    {Kind::EditDisplay, "edit_display", hart::kEditDisplayKind, hart::kEditDisplayKind},
    {Kind::Method, "method", hart::kMethodKind, hart::kMethodKind},
    {Kind::Relation, "relation", hart::kRefreshRelationKind, hart::kWriteAsOneRelationKind},
    {Kind::Array, "array", hart::kArrayKind, hart::kArrayKind},
    {Kind::Collection, "collection", hart::kCollectionKind, hart::kCollectionKind},
};

bool KindMatches(Kind kind, std::int32_t code) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return code >= k.first && code <= k.last;
  return false;
}

// The host kind that takes in an item kind code (the kinds' codes do not overlap).
std::optional<Kind> KindOfCode(std::int32_t code) {
  for (const auto& k : kKinds)
    if (code >= k.first && code <= k.last) return k.kind;
  return std::nullopt;
}

}  // namespace

std::optional<Kind> ParseKind(std::string_view word) {
  for (const auto& k : kKinds)
    if (k.word == word) return k.kind;
  return std::nullopt;
}

std::string_view KindWord(Kind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.word;
  // A kind not in the table gives an empty view.
  return {};
}

std::shared_ptr<Host> Host::Open(std::shared_ptr<DriverLibrary> library) {
  std::shared_ptr<Host> host(new Host());
  host->weak_self_ = host;
  host->library_ = std::move(library);
  // Both objects come from the library's class factories, which throw HostFailure when the driver
  // refuses a class.
  host->kernel_information_ = host->library_->CreateKernelInformation();
  host->data_model_ = host->library_->CreateDataModel();
  auto model = host->AsComponentModel();
  auto& dm = host->data_model_;
  // The Init calls register items kind by kind, which gives the registration order that
  // BuildEveryItem's single pass relies on.
  dm->InitVariables(model, host->command_list_, host->relation_list_);
  dm->InitCommands(model, host->command_list_, host->relation_list_);
  dm->InitMenus(model, host->command_list_, host->relation_list_);
  dm->InitEditDisplays(model, host->command_list_, host->relation_list_);
  dm->InitMethods(model, host->command_list_, host->relation_list_);
  dm->InitRelations(model, host->command_list_, host->relation_list_);
  dm->InitArrays(model, host->command_list_, host->relation_list_);
  dm->InitCollections(model, host->command_list_, host->relation_list_);
  return host;
}

Host::~Host() = default;

std::vector<std::string> Host::Names(Kind kind) const {
  std::vector<std::string> names;
  // Reserves room for every item, more than one kind needs, so the vector does not regrow.
  names.reserve(static_cast<std::size_t>(items_->Count()));
  for (std::int32_t i = 0, n = items_->Count(); i < n; ++i) {
    auto reference = items_->ItemAt(i)->Reference();
    if (KindMatches(kind, reference->Kind())) names.push_back(reference->Name());
  }
  return names;
}

std::array<std::vector<std::string>, kKindCount> Host::NamesByKind() const {
  std::array<std::vector<std::string>, kKindCount> names;
  for (std::int32_t i = 0, n = items_->Count(); i < n; ++i) {
    auto reference = items_->ItemAt(i)->Reference();
    // Items whose code is in no kind range are skipped; the Kind value is the array index, so each
    // Kind must stay below kKindCount.
    if (auto kind = KindOfCode(reference->Kind())) names[static_cast<std::size_t>(*kind)].push_back(reference->Name());
  }
  return names;
}

Ref<hart::IDDItem> Host::Find(std::string_view name, std::int32_t kind) const {
  // Tests look a method up inside a trace of its run: the lookup is not the driver's.
  hart::Trace::Pause quiet;
  return items_->Find(name, kind);
}

Ref<hart::IVariable> Host::Variable(std::string_view name) const {
  auto item = Find(name, hart::kVariableKind);
  // Unlike Find, this throws when the variable is missing.
  if (!item) throw HostFailure("unknown variable " + std::string(name));
  return item->AsVariable();
}

void Host::EnsureBuilt(Kind kind, const Ref<hart::IDDItem>& item) {
  // built_ holds object ids, and a failed insert means the object was built before, so each object
  // is computed only once; a null item is ignored.
  if (!item || !built_.insert(item->ObjectId()).second) return;
  auto reference = item->Reference();  // keeps the name for the call
  Compute(kind, reference->Name(), hart::Object(item.shared()));
}

Ref<hart::IDDItem> Host::FindOfKind(Kind kind, std::string_view name) const {
  switch (kind) {
    case Kind::Variable: return Find(name, hart::kVariableKind);
    case Kind::Command: return Find(name, hart::kCommandKind);
    case Kind::Menu: return Find(name, hart::kMenuKind);
    case Kind::EditDisplay: return Find(name, hart::kEditDisplayKind);
    case Kind::Method: return Find(name, hart::kMethodKind);
    // Relations are tried as refresh relations, then as unit relations; only these two codes are
    // looked up here.
    case Kind::Relation: {
      auto item = Find(name, hart::kRefreshRelationKind);
      return item ? item : Find(name, hart::kUnitRelationKind);
    }
    case Kind::Array: return Find(name, hart::kArrayKind);
    case Kind::Collection: return Find(name, hart::kCollectionKind);
  }
  return nullptr;
}

void Host::Rebuild(Kind kind, const std::string& name) {
  auto item = FindOfKind(kind, name);
  if (!item) return;
  // Marked as built before Compute, so a nested resolve of the same item during the computation
  // does not start a second build; a variable's old attributes are reset first.
  built_.insert(item->ObjectId());
  if (auto variable = item->AsVariable()) variable->ResetAttributes();
  Compute(kind, name, hart::Object(item.shared()));
}

Ref<hart::IVariable> Host::ResolveVariable(Ref<hart::IItemReference> reference) {
  QVS_TRACE_AND_PAUSE(hart::IKernel, "ResolveVariable", reference);
  auto item = items_->Find(reference->Name(), hart::kVariableKind);
  // When a caller has set resolved_, the name of every variable found is appended, recording what
  // the current computation reads.
  if (item && resolved_) resolved_->emplace_back(reference->Name());
  auto* noting = std::exchange(resolved_, nullptr);  // the reads of a variable built now are its own
  EnsureBuilt(Kind::Variable, item);
  // Put back after the build, so the outer computation keeps recording.
  resolved_ = noting;
  // An unknown name gives null instead of throwing and is not recorded.
  return item ? item->AsVariable() : nullptr;
}

Ref<hart::IReferenceArray> Host::ResolveArray(Ref<hart::IItemReference> reference) {
  QVS_TRACE_AND_PAUSE(hart::IKernel, "ResolveArray", reference);
  auto item = items_->Find(reference->Name(), hart::kArrayKind);
  EnsureBuilt(Kind::Array, item);
  return item ? item->AsArray() : nullptr;
}

Ref<hart::ICollectionItem> Host::ResolveCollection(Ref<hart::IItemReference> reference) {
  QVS_TRACE_AND_PAUSE(hart::IKernel, "ResolveCollection", reference);
  auto item = items_->Find(reference->Name(), hart::kCollectionKind);
  EnsureBuilt(Kind::Collection, item);
  return item ? item->AsCollection() : nullptr;
}

Ref<hart::IMethod> Host::ResolveMethod(Ref<hart::IItemReference> reference) {
  QVS_TRACE_AND_PAUSE(hart::IKernel, "ResolveMethod", reference);
  auto item = items_->Find(reference->Name(), hart::kMethodKind);
  EnsureBuilt(Kind::Method, item);
  return item ? item->AsMethod() : nullptr;
}

Ref<hart::IDDItem> Host::ArrayElement(Ref<hart::IReferenceArray> array, const Variant& index) {
  QVS_TRACE_AND_PAUSE(hart::IKernel, "ArrayElement", array, index);
  if (!array) return nullptr;
  const Variant& i = index.Deref();
  // Only a whole numeric index can match: 2.0 finds the element with index 2, while 2.5 or text
  // gives null.
  if (!i.IsNumeric()) return nullptr;
  double wanted = i.ToDouble();
  if (wanted != std::floor(wanted)) return nullptr;
  // The array is built before its elements are read, since the elements come from its computed
  // attributes.
  EnsureBuilt(Kind::Array, array->AsItem());
  auto elements = array->Elements();
  for (std::int32_t k = 0, n = elements->Count(); k < n; ++k) {
    auto element = elements->Item(k);
    if (element->Index() == wanted) {
      auto reference = element->Reference();
      // An element without a reference gives null.
      return reference ? items_->Item(reference) : nullptr;
    }
  }
  return nullptr;
}

Ref<hart::IDDItem> Host::CollectionMember(Ref<hart::ICollectionItem> collection, std::string_view member) {
  QVS_TRACE_AND_PAUSE(hart::IKernel, "CollectionMember", collection, member);
  if (!collection) return nullptr;
  EnsureBuilt(Kind::Collection, collection->AsItem());
  auto members = collection->Members();
  for (std::int32_t k = 0, n = members->Count(); k < n; ++k) {
    auto m = members->Item(k);
    // Member names must match exactly, including case.
    if (m->Name() == member) {
      auto reference = m->Reference();
      return reference ? items_->Item(reference) : nullptr;
    }
  }
  return nullptr;
}

Ref<hart::IItemCollection> Host::Items() {
  QVS_TRACE_AND_PAUSE(hart::IComponentModel, "Items");
  return items_;
}

Ref<hart::IErrorLog> Host::ErrorLog() {
  QVS_TRACE_AND_PAUSE(hart::IComponentModel, "ErrorLog");
  return error_log_;
}

Ref<hart::IMethodRuntime> Host::MethodContext(Ref<hart::IObject> obj, std::string_view name) {
  QVS_TRACE_AND_PAUSE(hart::IComponentModel, "MethodContext", obj, name);
  // With no runtime factory installed, the call returns null.
  if (!method_runtime_factory_) return nullptr;
  return method_runtime_factory_(*this, obj, name);
}

hart::Object Host::NewObject(Kind kind, std::string_view name) const {
  // Tests make the object inside a trace of its build: like one made before the trace, it and
  // the parts it holds are numbered when the driver first sees them.
  hart::Trace::Pause quiet;
  switch (kind) {
    case Kind::Variable: return hart::New<hart::IVariable>();
    case Kind::Command: return hart::New<hart::ICommand>();
    case Kind::Menu: return hart::New<hart::IMenu>();
    case Kind::Method: return hart::New<hart::IMethod>();
    case Kind::Array: return hart::New<hart::IReferenceArray>();
    case Kind::Collection: return hart::New<hart::ICollectionItem>();
    case Kind::Relation:
      // The relation object made depends on whether the name is registered as a unit relation;
      // otherwise it is a refresh relation.
      if (Find(name, hart::kUnitRelationKind)) return hart::New<hart::IUnitRelation>();
      return hart::New<hart::IRefreshRelation>();
    case Kind::EditDisplay: break;
  }
  // Edit displays, and any kind the switch does not return for, get a general collection.
  return hart::New<hart::IGeneralCollection>();
}

hart::Object Host::Compute(Kind kind, const std::string& name, hart::Object obj) {
  auto kernel = AsKernel();
  auto model = AsComponentModel();
  auto& dm = data_model_;
  switch (kind) {
    case Kind::Variable: return dm->ComputeVarAttrs(kernel, model, name, obj);
    case Kind::Command: return dm->ComputeCmdAttrs(kernel, model, name, obj);
    case Kind::Menu: return dm->ComputeMenuAttrs(kernel, model, name, obj);
    case Kind::EditDisplay: return dm->ComputeEditDisplayAttrs(kernel, model, name, obj);
    case Kind::Method: return dm->ComputeMethodAttrs(kernel, model, name, obj);
    case Kind::Relation: {
      // The unit or refresh computation is chosen from the object's own type, so the object passed
      // in must be of the right relation type.
      bool unit = static_cast<bool>(hart::TryAs<hart::IUnitRelation>(obj));  // records no call
      return unit ? dm->ComputeUnitSpecifier(kernel, model, name, obj)
                  : dm->ComputeRefreshSpecifier(kernel, model, name, obj);
    }
    case Kind::Array: return dm->ComputeArrayAttrs(kernel, model, name, obj);
    case Kind::Collection: return dm->ComputeCollectionAttrs(kernel, model, name, obj);
  }
  return obj;
}

void Host::SetValue(std::string_view variable, const Variant& value) {
  Variable(variable)->SetValue(value);
}

Variant Host::Value(std::string_view variable) {
  return Variable(variable)->Value();
}

void Host::BuildEveryItem() {
  auto kernel = AsKernel();
  auto model = AsComponentModel();
  // Registration order is kind by kind (variables, commands, menus, methods, relations, arrays,
  // collections): one pass over the registered items builds them in that order.
  for (std::int32_t i = 0, n = items_->Count(); i < n; ++i) {
    auto reference = items_->ItemAt(i)->Reference();
    const std::string& name = reference->Name();
    auto kind = KindOfCode(reference->Kind());
    if (!kind || *kind == Kind::EditDisplay) continue;  // edit displays are not part of a whole build
    // Each item is computed on a fresh object from NewObject, not on the registered one, and is
    // not added to built_.
    hart::Object obj = Compute(*kind, name, NewObject(*kind, name));
    // Validity is computed after the attributes, and only for variables and methods.
    if (*kind == Kind::Variable) data_model_->ComputeVarValidity(kernel, model, name, obj);
    if (*kind == Kind::Method) data_model_->ComputeMethodValidity(kernel, model, name, obj);
  }
}

CommandRoutes& Host::Routes() {
  // Created on first use and kept, so later calls return the same routes.
  if (!routes_) routes_ = std::make_unique<CommandRoutes>(*this);
  return *routes_;
}

std::vector<Ref<hart::IItemReference>> MenuEntries(const Ref<hart::IMenu>& menu) {
  std::vector<Ref<hart::IItemReference>> entries;
  auto items = menu->Items();
  // A menu without an items list gives no entries.
  for (std::int32_t i = 0, n = items ? items->Count() : 0; i < n; ++i) {
    auto entry = items->Item(i);
    // Each entry keeps its first reference, or null when it has none, so positions in the result
    // match positions in the menu.
    entries.push_back(entry->Count() > 0 ? entry->Item(0) : nullptr);
  }
  return entries;
}

}  // namespace hostkit
