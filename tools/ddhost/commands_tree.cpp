// ddhost tree: a menu and everything below it, as a person reads it.
#include <algorithm>
#include <cctype>
#include <iostream>

#include "ddhost.hpp"
#include "hostkit/language.hpp"
#include "hostkit/tree.hpp"
#include "hostkit/value_text.hpp"

namespace ddhost {

namespace {

struct Options {
  std::string menu = "root_menu";
  std::string language;
  std::vector<std::string> settings;
  DeviceChoice device;
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// Names compare exactly; a name that differs only in case is most likely a typing slip.
void RequireMenu(hostkit::Host& host, const std::string& name) {
  if (host.FindOfKind(Kind::Menu, name)) return;
  for (const auto& known : host.Names(Kind::Menu))
    if (SameIgnoringCase(known, name))
      throw UsageError("no menu named '" + name + "' (names are case-sensitive: did you mean '" + known + "'?)");
  RequireItem(host, Kind::Menu, name);
}

int Tree(const Global& g, const Options& o) {
  auto language = std::optional(LanguageOption(o.language));
  auto host = OpenHost(g);
  RequireMenu(*host, o.menu);
  ApplySettings(*host, o.settings);
  // With a device, the values the tree needs come from it, and each variable shows its value.
  auto connection = ConnectIfAsked(host, o.device);
  hostkit::TreeOptions options{.language = *language, .variable_note = {}};
  if (connection) {
    options.variable_note = [&](const std::string& name, const hart::Ref<hart::IVariable>&) {
      auto shown = hostkit::DisplayValue(*host, name, *language);
      if (!shown.held) return std::string("  = (no value from the device)");
      return "  = " + shown.Shown();
    };
  }
  auto tree = hostkit::RenderTree(*host, o.menu, options);
  std::cout << tree.text;
  for (const auto& line : tree.diagnostics) std::cout << "error log: " << line << "\n";
  if (connection) connection->Close();
  return 0;
}

}  // namespace

void AddTreeCommand(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<Options>();
  auto* tree = app.add_subcommand("tree", "a menu and every sub-menu below it, with labels, kinds and variable details");
  tree->add_option("menu", o->menu, "menu name (exact, case-sensitive; default root_menu)");
  AddLanguageOption(tree, o->language);
  tree->add_option("--set", o->settings, "NAME=VALUE: a current value before building (repeatable)");
  AddDeviceChoice(tree, o->device,
                  std::string("read current values from a device (") + kDeviceForms + ") and show each variable's value");
  out.push_back({tree, [&g, o] { return Tree(g, *o); }});
}

}  // namespace ddhost
