// A host with the built driver loaded, and short ways to build variables, set current values,
// read the model JSON back and record the host calls a request makes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host_test.hpp"

namespace variables_test {

namespace hart = qvs::hart;
using host_test::Json;
using host_test::Kind;
using host_test::Lines;
using host_test::Traced;

class VariablesTest : public host_test::HostTest {
 protected:
  using HostTest::Item;
  // The variable built on a fresh object, as model JSON (validity included).
  Json Item(const std::string& name) { return HostTest::Item(Kind::Variable, name); }

  hart::Ref<hart::IVariable> Fresh() const { return hart::New<hart::IVariable>(); }

  hart::Ref<hart::IVariable> Build(const std::string& name, const hart::Ref<hart::IVariable>& obj) {
    return hart::As<hart::IVariable>(host_->Compute(Kind::Variable, name, obj));
  }
  hart::Ref<hart::IVariable> Build(const std::string& name) { return Build(name, Fresh()); }

  bool Validity(const std::string& name, const hart::Ref<hart::IVariable>& obj) {
    hart::Object o = obj;
    return host_->DataModel()->ComputeVarValidity(host_->AsKernel(), host_->AsComponentModel(), name, o);
  }

  Lines TraceBuild(const std::string& name) {
    auto obj = Fresh();
    return Traced([&] { Build(name, obj); });
  }
};

// Lines that call `operation` ("SetHandling" matches "IVariable#1.SetHandling(0, False)").
inline Lines Calls(const Lines& lines, const std::string& operation) {
  Lines out;
  for (const auto& l : lines)
    if (l.find("." + operation + "(") != std::string::npos) out.push_back(l);
  return out;
}

// The variables read in order: the name assigned to each reference that is then resolved as a
// variable.
inline Lines VariablesRead(const Lines& lines) {
  Lines names;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i + 1].find(".ResolveVariable(") == std::string::npos) continue;
    auto at = lines[i].find(".Assign(\"");
    if (at == std::string::npos) continue;
    auto begin = at + 9;
    names.push_back(lines[i].substr(begin, lines[i].find('"', begin) - begin));
  }
  return names;
}

inline std::size_t Count(const Lines& names, const std::string& name) {
  return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// Entry values of a variable's JSON, in the order added.
inline std::vector<int> EntryValues(const Json& variable) {
  std::vector<int> values;
  for (const auto& e : variable["type"]["entries"]) values.push_back(e["value"].get<int>());
  return values;
}

inline std::vector<std::string> Names(const std::string& prefix, int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back(prefix + std::to_string(n));
  return names;
}

}  // namespace variables_test
