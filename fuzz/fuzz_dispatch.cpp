// The data model's dispatch with any name on every Compute operation (ExecuteMethodBody aside:
// a body needs a method runtime). The driver is loaded once, as a host loads it; every call gets
// a fresh host object of the operation's kind. Expected:
//  - no crash, no sanitizer report;
//  - a name that no item of the operation's kind bears: the object comes back untouched (same
//    object, no call on any host object except reading its validity, no object created);
//  - a host failure (HostError) only while building a real item.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "hostkit/host.hpp"
#include "qvs/hart/trace.hpp"

namespace {

namespace hart = qvs::hart;
using fuzz::Check;
using hostkit::Host;

struct Operation {
  const char* name;
  std::int32_t kind;  // item kind code whose names the operation serves
  std::function<hart::Object()> fresh;
  // Runs the operation; returns the object it returned (validity operations: Nothing).
  std::function<hart::Object(Host&, const std::string&, hart::Object&)> run;
};

template <class T>
std::function<hart::Object()> Fresh() {
  return [] { return hart::Object(hart::New<T>()); };
}

using ComputeFn = hart::Object (hart::IDDDataModel::*)(const hart::Kernel&, const hart::ComponentModel&,
                                                       const std::string&, hart::Object&);
using ValidityFn = bool (hart::IDDDataModel::*)(const hart::Kernel&, const hart::ComponentModel&, const std::string&,
                                                hart::Object&);

std::function<hart::Object(Host&, const std::string&, hart::Object&)> Attrs(ComputeFn fn) {
  return [fn](Host& host, const std::string& name, hart::Object& obj) {
    return ((*host.DataModel()).*fn)(host.AsKernel(), host.AsComponentModel(), name, obj);
  };
}
std::function<hart::Object(Host&, const std::string&, hart::Object&)> Validity(ValidityFn fn) {
  return [fn](Host& host, const std::string& name, hart::Object& obj) {
    ((*host.DataModel()).*fn)(host.AsKernel(), host.AsComponentModel(), name, obj);
    return hart::Object();
  };
}

struct Fixture {
  std::shared_ptr<Host> host = Host::OpenDefault();
  std::map<std::int32_t, std::set<std::string>> names;  // by kind code
  std::vector<Operation> operations;

  Fixture() {
    auto items = host->Items();
    for (std::int32_t i = 0, n = items->Count(); i < n; ++i) {
      auto reference = items->ItemAt(i)->Reference();
      names[reference->Kind()].insert(reference->Name());
    }
    using DM = hart::IDDDataModel;
    operations = {
        {"ComputeVarAttrs", hart::kVariableKind, Fresh<hart::IVariable>(), Attrs(&DM::ComputeVarAttrs)},
        {"ComputeVarType", hart::kVariableKind, Fresh<hart::IVariable>(), Attrs(&DM::ComputeVarType)},
        {"ComputeVarValidity", hart::kVariableKind, Fresh<hart::IVariable>(), Validity(&DM::ComputeVarValidity)},
        {"ComputeCmdAttrs", hart::kCommandKind, Fresh<hart::ICommand>(), Attrs(&DM::ComputeCmdAttrs)},
        {"ComputeMenuAttrs", hart::kMenuKind, Fresh<hart::IMenu>(), Attrs(&DM::ComputeMenuAttrs)},
        {"ComputeEditDisplayAttrs", hart::kEditDisplayKind, Fresh<hart::IGeneralCollection>(),
         Attrs(&DM::ComputeEditDisplayAttrs)},
        {"ComputeMethodAttrs", hart::kMethodKind, Fresh<hart::IMethod>(), Attrs(&DM::ComputeMethodAttrs)},
        {"ComputeMethodValidity", hart::kMethodKind, Fresh<hart::IMethod>(), Validity(&DM::ComputeMethodValidity)},
        {"ComputeRefreshSpecifier", hart::kRefreshRelationKind, Fresh<hart::IRefreshRelation>(),
         Attrs(&DM::ComputeRefreshSpecifier)},
        {"ComputeUnitSpecifier", hart::kUnitRelationKind, Fresh<hart::IUnitRelation>(),
         Attrs(&DM::ComputeUnitSpecifier)},
        {"ComputeWriteAsOneSpecifier", hart::kWriteAsOneRelationKind, Fresh<hart::IGeneralCollection>(),
         Attrs(&DM::ComputeWriteAsOneSpecifier)},
        {"ComputeArrayAttrs", hart::kArrayKind, Fresh<hart::IReferenceArray>(), Attrs(&DM::ComputeArrayAttrs)},
        {"ComputeCollectionAttrs", hart::kCollectionKind, Fresh<hart::ICollectionItem>(),
         Attrs(&DM::ComputeCollectionAttrs)},
    };
  }
};

bool OnlyReadsValidity(const std::vector<std::string>& lines) {
  for (const auto& line : lines)
    if (!line.ends_with(".Validity()")) return false;
  return true;
}

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

}  // namespace

// Loads the driver before fuzzing starts, so libFuzzer counts its coverage from the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheFixture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = TheFixture();
  const std::string name(reinterpret_cast<const char*>(data), size);
  Host& host = *fixture.host;

  for (const Operation& op : fixture.operations) {
    const bool known = fixture.names[op.kind].count(name) != 0;
    hart::Object obj = op.fresh();
    const hart::Object given = obj;
    std::string what = std::string(op.name) + (known ? " on its item" : " on a name no item of its kind bears");

    hart::Trace trace;
    std::uint64_t created = hart::ObjectsCreated();
    hart::Object returned;
    try {
      hart::Trace::Scope scope(known ? nullptr : &trace);
      returned = op.run(host, name, obj);
    } catch (const hart::HostError&) {
      Check(known, what + ": a host failure", name);
      continue;
    }
    if (known) {
      Check(static_cast<bool>(obj), what + ": left Nothing in Obj", name);
      continue;
    }
    Check(obj == given, what + ": Obj replaced", name);
    if (returned) Check(returned == given, what + ": returned another object", name);
    Check(OnlyReadsValidity(trace.Lines()), what + ": called the host: " + trace.Text(), name);
    Check(hart::ObjectsCreated() == created, what + ": created host objects", name);
  }
  return 0;
}
