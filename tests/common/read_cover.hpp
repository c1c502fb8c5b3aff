// The fewest read transactions whose replies carry a set of variables, found from the routes by
// exhaustive search: what a reader that claims the minimum is checked against.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostkit/host.hpp"
#include "hostkit/routes.hpp"

namespace host_test {

// The fewest transactions whose replies together carry every wanted variable: exhaustive, the
// variable with the fewest carriers branched on first.
class FewestTransactions {
 public:
  FewestTransactions(const std::vector<hostkit::ReadTransaction>& all, const std::set<std::string>& wanted)
      : all_(all) {
    for (std::size_t t = 0; t < all.size(); ++t)
      for (const auto& v : all[t].carries)
        if (wanted.count(v)) carriers_[v].push_back(t);
    std::set<std::string> missing;
    for (const auto& v : wanted)
      if (carriers_.count(v)) missing.insert(v);
    best_ = missing.size();
    Search(missing, 0);
  }
  std::size_t Count() const { return best_; }

 private:
  void Search(const std::set<std::string>& missing, std::size_t used) {
    if (missing.empty()) {
      best_ = std::min(best_, used);
      return;
    }
    if (used + 1 >= best_) return;
    const std::string* pick = nullptr;
    for (const auto& v : missing)
      if (!pick || carriers_[v].size() < carriers_[*pick].size()) pick = &v;
    for (std::size_t t : carriers_[*pick]) {
      std::set<std::string> rest = missing;
      for (const auto& v : all_[t].carries) rest.erase(v);
      Search(rest, used + 1);
    }
  }

  const std::vector<hostkit::ReadTransaction>& all_;
  std::map<std::string, std::vector<std::size_t>> carriers_;
  std::size_t best_ = 0;
};

// Of `names`, those some read command carries and the model reports valid with the values the
// host has (a device's, when one is attached), each judged with its element selected.
inline std::set<std::string> ReadableAndValid(hostkit::Host& host, const std::vector<std::string>& names) {
  std::set<std::string> out;
  for (const auto& name : names) {
    auto route = host.Routes().Read(name);
    if (!route) continue;
    auto index = hostkit::SelectElement(host, *route);
    qvs::hart::Object obj(host.Variable(name).shared());
    bool valid = host.DataModel()->ComputeVarValidity(host.AsKernel(), host.AsComponentModel(), name, obj);
    if (index) index->Restore();
    if (valid) out.insert(name);
  }
  return out;
}

}  // namespace host_test
