// The reference host runtime: holds the registered items of one device model, resolves
// references for the driver, builds items when they are first needed, keeps current values and
// the error log.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "hostkit/driver.hpp"
#include "qvs/hart/comps.hpp"

namespace hostkit {

// Item kinds in the order the host registers and presents them.
enum class Kind { Variable, Command, Menu, EditDisplay, Method, Relation, Array, Collection };
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::Collection) + 1;

// "variable", "command", ... ; nullopt for an unknown word.
std::optional<Kind> ParseKind(std::string_view word);
std::string_view KindWord(Kind kind);

class CommandRoutes;

class Host final : public hart::ObjectBase, public hart::IKernel, public hart::IComponentModel {
 public:
  // Creates the driver's objects and registers every item (all Init operations, in order).
  static std::shared_ptr<Host> Open(std::shared_ptr<DriverLibrary> library);
  static std::shared_ptr<Host> OpenDefault() { return Open(DriverLibrary::Load(DefaultDriverPath())); }
  ~Host() override;

  std::string_view KindName() const override { return "Host"; }

  // The driver's calls into the host. Each one records itself in an active trace and pauses it
  // while the host answers (QVS_TRACE_AND_PAUSE): nothing the host does on its own account is
  // traced, and the code it runs to answer needs no pause of its own.

  // IKernel. Items are built (attributes computed) when first resolved.
  hart::Ref<hart::IVariable> ResolveVariable(hart::Ref<hart::IItemReference> reference) override;
  hart::Ref<hart::IReferenceArray> ResolveArray(hart::Ref<hart::IItemReference> reference) override;
  hart::Ref<hart::ICollectionItem> ResolveCollection(hart::Ref<hart::IItemReference> reference) override;
  hart::Ref<hart::IMethod> ResolveMethod(hart::Ref<hart::IItemReference> reference) override;
  hart::Ref<hart::IDDItem> ArrayElement(hart::Ref<hart::IReferenceArray> array, const hart::Variant& index) override;
  hart::Ref<hart::IDDItem> CollectionMember(hart::Ref<hart::ICollectionItem> collection,
                                            std::string_view member) override;

  // IComponentModel.
  hart::Ref<hart::IItemCollection> Items() override;
  hart::Ref<hart::IErrorLog> ErrorLog() override;
  hart::Ref<hart::IMethodRuntime> MethodContext(hart::Ref<hart::IObject> obj, std::string_view name) override;

  // Who answers MethodContext (a method runtime of the host's choice).
  using MethodRuntimeFactory =
      std::function<hart::Ref<hart::IMethodRuntime>(Host& host, hart::Ref<hart::IObject> obj, std::string_view name)>;
  void SetMethodRuntimeFactory(MethodRuntimeFactory factory) { method_runtime_factory_ = std::move(factory); }

  // What the host holds.
  const std::shared_ptr<DriverLibrary>& Library() const { return library_; }
  hart::Ref<hart::IDDDataModel> DataModel() const { return data_model_; }
  hart::Ref<hart::IKernelInformation> KernelInformation() const { return kernel_information_; }
  hart::Ref<hart::IItemReferenceList> CommandList() const { return command_list_; }
  hart::Ref<hart::IItemReferenceList> RelationList() const { return relation_list_; }
  hart::Kernel AsKernel() { return hart::Kernel(std::static_pointer_cast<hart::IKernel>(self())); }
  hart::ComponentModel AsComponentModel() {
    return hart::ComponentModel(std::static_pointer_cast<hart::IComponentModel>(self()));
  }

  // The registered names of a kind, in registration order (relations: unit relations first).
  std::vector<std::string> Names(Kind kind) const;
  // The same for every kind, indexed by Kind, in one pass over the registered items.
  std::array<std::vector<std::string>, kKindCount> NamesByKind() const;
  // The registered item, or Nothing.
  hart::Ref<hart::IDDItem> Find(std::string_view name, std::int32_t kind) const;
  hart::Ref<hart::IDDItem> FindOfKind(Kind kind, std::string_view name) const;
  hart::Ref<hart::IVariable> Variable(std::string_view name) const;  // HostFailure when unknown

  // Runs the kind's Compute operation for `name` on `obj` and returns what it returned.
  hart::Object Compute(Kind kind, const std::string& name, hart::Object obj);
  // A new, empty host object of the kind (relations: by the registered relation's kind).
  hart::Object NewObject(Kind kind, std::string_view name) const;
  // The item built afresh: the kind's Compute operation on a new object, as it stands now.
  hart::Object Build(Kind kind, const std::string& name) { return Compute(kind, name, NewObject(kind, name)); }
  template <class I>
  hart::Ref<I> Build(Kind kind, const std::string& name) {
    return hart::As<I>(Build(kind, name));
  }
  // Builds the registered item again (its attributes are recomputed from the current values).
  void Rebuild(Kind kind, const std::string& name);

  // Current values.
  void SetValue(std::string_view variable, const hart::Variant& value);  // HostFailure for an unknown name
  hart::Variant Value(std::string_view variable);

  // Which command reads or writes each variable (hostkit/routes.hpp).
  CommandRoutes& Routes();

  // While one lives, the names of the variables the driver resolves are noted: what a Compute
  // request reads. Variables resolved while the host builds one of those are not its own reads.
  class ResolvedVariables {
   public:
    explicit ResolvedVariables(Host& host) : host_(host), outer_(host.resolved_) { host.resolved_ = &names_; }
    ~ResolvedVariables() { host_.resolved_ = outer_; }
    ResolvedVariables(const ResolvedVariables&) = delete;
    ResolvedVariables& operator=(const ResolvedVariables&) = delete;
    const std::vector<std::string>& Names() const { return names_; }

   private:
    Host& host_;
    std::vector<std::string>* outer_;
    std::vector<std::string> names_;
  };

  // One build of the whole model: every item of every kind built once on a fresh object, with
  // its validity where the kind has one.
  void BuildEveryItem();

 private:
  Host() = default;
  std::shared_ptr<Host> self() { return weak_self_.lock(); }
  void EnsureBuilt(Kind kind, const hart::Ref<hart::IDDItem>& item);

  std::weak_ptr<Host> weak_self_;
  std::shared_ptr<DriverLibrary> library_;
  hart::Ref<hart::IDDDataModel> data_model_;
  hart::Ref<hart::IKernelInformation> kernel_information_;
  hart::Ref<hart::IItemCollection> items_ = hart::New<hart::IItemCollection>();
  hart::Ref<hart::IErrorLog> error_log_ = hart::New<hart::IErrorLog>();
  hart::Ref<hart::IItemReferenceList> command_list_ = hart::New<hart::IItemReferenceList>();
  hart::Ref<hart::IItemReferenceList> relation_list_ = hart::New<hart::IItemReferenceList>();
  MethodRuntimeFactory method_runtime_factory_;
  std::unordered_set<std::uint64_t> built_;  // object ids built or being built
  std::unique_ptr<CommandRoutes> routes_;
  std::vector<std::string>* resolved_ = nullptr;  // ResolvedVariables
};

// The item each entry of a built menu shows (the entry's first reference), in the menu's order;
// Nothing for an entry whose path resolved to nothing.
std::vector<hart::Ref<hart::IItemReference>> MenuEntries(const hart::Ref<hart::IMenu>& menu);

}  // namespace hostkit
