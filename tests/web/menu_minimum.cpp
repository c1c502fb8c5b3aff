// For the web API test: builds a menu's view as the page shows it, on a host attached to a fresh
// simulated transmitter, and prints as JSON the variables shown (valid with the device's values)
// and the fewest read transactions that carry every value the view made the host hold: the shown
// values, command 0's identity and what building and storing them read (conditions, units,
// formats, the entries of a value a reply brought along).
//   web_menu_minimum STATE_FILE MENU
#include <iostream>

#include <nlohmann/json.hpp>

#include "hostkit/session/connection.hpp"
#include "hostkit/value_text.hpp"
#include "read_cover.hpp"

namespace hart = qvs::hart;
using hostkit::Kind;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: web_menu_minimum STATE_FILE MENU\n";
    return 2;
  }
  const std::string menu_name = argv[2];
  auto host = hostkit::Host::OpenDefault();
  hostkit::device::ConnectOptions options;
  options.device = std::string("sim:") + argv[1];
  auto connection = hostkit::device::Connection::Open(host, options);

  std::vector<std::string> shown;
  for (const auto& reference : hostkit::MenuEntries(host->Build<hart::IMenu>(Kind::Menu, menu_name))) {
    if (!reference) continue;
    const std::string name = reference->Name();
    const auto kind = reference->Kind() == hart::kMenuKind     ? Kind::Menu
                      : reference->Kind() == hart::kMethodKind ? Kind::Method
                                                                : Kind::Variable;
    if (reference->Kind() != hart::kVariableKind) {
      if (host->FindOfKind(kind, name)) host->Build(kind, name);
      continue;
    }
    if (!host->Find(name, hart::kVariableKind)) continue;
    hart::Object obj = host->Build(kind, name);
    if (host->DataModel()->ComputeVarValidity(host->AsKernel(), host->AsComponentModel(), name, obj))
      shown.push_back(name);
  }
  hostkit::comm::ReadOptions read;
  read.fill_only = true;
  connection->Link().ReadMany(shown, read);
  for (const auto& name : shown) hostkit::DisplayValue(*host, name);
  auto wanted = host_test::ReadableAndValid(*host, shown);
  wanted.insert("device_id");  // command 0: the address every later command goes to
  for (const auto& name : host->Routes().Readable())
    if (host->Variable(name)->HoldsValue()) wanted.insert(name);
  const auto fewest = host_test::FewestTransactions(host->Routes().ReadTransactions(), wanted).Count();
  std::cout << nlohmann::json{{"shown", shown}, {"fewest", fewest}}.dump() << "\n";
  connection->Close();
  return 0;
}
