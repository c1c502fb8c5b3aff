// A host with the built driver loaded, and short ways to build and read menus through it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host_test.hpp"

namespace menus_test {

namespace hart = qvs::hart;
using hostkit::Kind;

using host_test::Reference;

class HostTest : public host_test::HostTest {
 protected:
  hart::Ref<hart::IMenu> BuildMenu(const std::string& name) {
    return host_->Build<hart::IMenu>(Kind::Menu, name);
  }

  // The item's reference name, "" for an item without one.
  static std::vector<std::string> ItemNames(const hart::Ref<hart::IMenu>& menu) {
    std::vector<std::string> names;
    auto items = menu->Items();
    for (std::int32_t i = 0; i < items->Count(); ++i) {
      auto item = items->Item(i);
      names.push_back(item->Count() > 0 && item->Item(0) ? item->Item(0)->Name() : "");
    }
    return names;
  }

};

inline std::vector<std::string> Family(const std::string& prefix, int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) names.push_back(prefix + std::to_string(n));
  return names;
}

inline std::size_t CountCalls(const hart::Trace& trace, const std::string& operation) {
  return static_cast<std::size_t>(std::count_if(trace.Lines().begin(), trace.Lines().end(), [&](const std::string& l) {
    return l.find("." + operation + "(") != std::string::npos;
  }));
}

}  // namespace menus_test
