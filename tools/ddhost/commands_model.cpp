// ddhost's model commands: info, items, show, dump, trace. They work offline, with the current
// values given with --set; show, dump and trace read what else the driver asks for from a device
// when given --device.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "ddhost.hpp"
#include "hostkit/entries.hpp"
#include "hostkit/names.hpp"
#include "hostkit/show.hpp"
#include "hostkit/value_text.hpp"
#include "hostkit/values.hpp"
#include "hostkit/version_info.hpp"
#include "qvs/hart/trace.hpp"

namespace ddhost {

// Holds the helpers for opening the driver library and resolving item kinds, names and --set
// values, used by the model commands and by the link commands. It also holds the info, items,
// show, dump and trace subcommands. Each command opens a host from --driver or the default driver
// path and checks or resolves the item when it needs one. Show, dump and trace then apply the
// --set values in order, connect to a device only when asked, and compute or build the model. JSON
// goes to stdout in one piece, and text output is put together from the same JSON. One Options
// object is bound to all five subcommands, so each callback reads only the fields its options
// fill.
std::shared_ptr<hostkit::Host> OpenHost(const Global& g) {
  auto library = hostkit::DriverLibrary::Load(g.driver.empty() ? hostkit::DefaultDriverPath() : g.driver);
  return hostkit::Host::Open(std::move(library));
}

// Returns the kind, or throws a usage error listing the accepted words.
Kind ParseKindOrFail(const std::string& word) {
  auto kind = hostkit::ParseKind(word);
  if (!kind) {
    throw UsageError("unknown kind '" + word +
                     "' (expected variable, command, menu, method, relation, array or collection)");
  }
  return *kind;
}

// With suggestions a, b and c, the loop adds " (did you mean 'a", then "', 'b", then "' or 'c",
// and the tail gives " (did you mean 'a', 'b' or 'c'?)". A single suggestion gives " (did you mean
// 'a'?)".
void RequireItem(hostkit::Host& host, Kind kind, const std::string& name) {
  if (host.FindOfKind(kind, name)) return;
  // Variables keep the wording every other path (entries, the device link) uses for them.
  std::string message = kind == Kind::Variable
                            ? "unknown variable '" + name + "'"
                            : "no " + std::string(hostkit::KindWord(kind)) + " named '" + name + "'";
  auto near = hostkit::SuggestNames(host, kind, name);
  for (std::size_t i = 0; i < near.size(); ++i)
    message += (i == 0 ? " (did you mean '" : (i + 1 == near.size() ? "' or '" : "', '")) + near[i];
  if (!near.empty()) message += "'?)";
  throw UsageError(message);
}

// An exact name wins over a label. When neither matches, RequireItem throws with suggestions.
std::string ResolveItem(hostkit::Host& host, Kind kind, const std::string& typed) {
  if (host.FindOfKind(kind, typed)) return typed;
  if (auto name = hostkit::NameOfLabel(host, kind, typed)) return *name;
  RequireItem(host, kind, typed);
  return typed;
}

void RequireVariable(hostkit::Host& host, const std::string& name) { RequireItem(host, Kind::Variable, name); }

// Settings are applied in the order given, so a repeated NAME takes its last value both in the
// host and in the returned object. A parse failure becomes a usage error before anything after it
// is set.
Json ApplySettings(hostkit::Host& host, const std::vector<std::string>& settings) {
  Json values = Json::object();
  for (const auto& text : settings) {
    hostkit::Setting s;
    try {
      s = hostkit::ParseSetting(host, text);
    } catch (const HostFailure& e) {
      throw UsageError(std::string("--set: ") + e.what());
    }
    host.SetValue(s.name, s.value);
    values[s.name] = hostkit::VariantJson(s.value);
  }
  return values;
}

namespace {

// One instance is shared by every model subcommand.
struct Options {
  std::vector<std::string> settings;
  bool json = false;
  std::string icons;
  std::string kind;
  std::string name;
  bool summary = false;
  std::string lang;
  DeviceChoice device;
};

int Info(const Global& g, const Options& o) {
  auto host = OpenHost(g);
  Json id = hostkit::IdentityJson(*host);
  const auto& library = *host->Library();
  Json resources = Json::array();
  Json identities = Json::object();
  // An interface resource counts only when it is exactly 20 bytes long. Its identity text is read
  // from the bytes after the first four.
  for (const char* type : {"_IID_KERNELINFORMATION", "_IID_DDDATAMODEL"}) {
    if (auto blob = library.Resource(type, 1); blob && blob->size() == 20) {
      identities[type] = hostkit::GuidText(blob->data() + 4);
      resources.push_back({{"type", type}, {"id", 1}, {"bytes", blob->size()}});
    }
  }
  // These resources are listed whenever they exist, at any size.
  for (auto [type, rid] : {std::pair<const char*, int>{"ICON_GROUP", 100}, {"ICON_GROUP", 101}, {"STRING", 1000},
                           {"TYPELIB", 1}, {"VERSION", 1}}) {
    if (auto blob = library.Resource(type, rid)) resources.push_back({{"type", type}, {"id", rid}, {"bytes", blob->size()}});
  }
  Json version = Json::object();
  if (auto block = library.Resource("VERSION", 1)) {
    auto v = hostkit::ParseVersionInfo(*block);
    version["FixedFileVersion"] = v.file_version;
    version["FixedProductVersion"] = v.product_version;
    version["Language"] = v.language;
    for (const auto& [k, value] : v.strings) version[k] = value;
  }
  std::string type_library;
  // The TYPELIB and STRING resources are copied byte for byte as text.
  if (auto t = library.Resource("TYPELIB", 1)) type_library.assign(t->begin(), t->end());
  std::string string1000;
  if (auto s = library.Resource("STRING", 1000)) string1000.assign(s->begin(), s->end());
  // The folder is created first, and each icon is written as both PNG and BMP under the stem
  // "device" or "manufacturer".
  if (!o.icons.empty()) {
    std::filesystem::create_directories(o.icons);
    auto info = host->KernelInformation();
    for (auto [pic, stem] : {std::pair{info->DeviceIcon(), "device"}, std::pair{info->ManufacturerIcon(), "manufacturer"}}) {
      pic->SavePng((std::filesystem::path(o.icons) / (std::string(stem) + ".png")).string());
      pic->SaveBmp((std::filesystem::path(o.icons) / (std::string(stem) + ".bmp")).string());
    }
  }
  if (o.json) {
    Json out{{"identity", id}, {"interfaces", identities}, {"version", version},
             {"string_1000", string1000}, {"type_library", type_library}, {"resources", resources},
             {"library", library.Path()}};
    std::cout << out.dump(2) << "\n";
    return 0;
  }
  std::cout << "Driver " << library.Path() << "\n";
  // get<std::string> throws if the identity JSON lacks one of these keys as a string.
  for (const char* key : {"DeviceName", "DeviceDescription", "ManufacturerName", "GetLocalVersion", "ServerName",
                          "ServerPath", "ExternalHelpFile"})
    std::cout << "  " << key << ": \"" << id[key].get<std::string>() << "\"\n";
  std::cout << "Standard menu entries:\n";
  for (const auto& [menu_id, name] : id["StdMenuEntry"].items())
    std::cout << "  " << menu_id << ": \"" << name.get<std::string>() << "\"\n";
  std::cout << "Interface identities:\n";
  for (const auto& [k, v] : identities.items()) std::cout << "  " << k << ": " << v.get<std::string>() << "\n";
  std::cout << "Version block:\n";
  for (const auto& [k, v] : version.items()) std::cout << "  " << k << ": \"" << v.get<std::string>() << "\"\n";
  std::cout << "Resources:\n";
  for (const auto& r : resources)
    std::cout << "  " << r["type"].get<std::string>() << " " << r["id"].dump() << " (" << r["bytes"].dump()
              << " bytes)\n";
  std::cout << "  STRING 1000: \"" << string1000 << "\"\n";
  std::cout << "Type library (class and interface identities):\n" << type_library;
  if (!o.icons.empty()) std::cout << "Icons written to " << o.icons << "\n";
  return 0;
}

int Items(const Global& g, const Options& o) {
  auto host = OpenHost(g);
  // The default order here is the order in which the catalog is printed.
  std::vector<Kind> kinds = {Kind::Variable, Kind::Command, Kind::Menu,      Kind::EditDisplay,
                             Kind::Method,   Kind::Relation, Kind::Array,   Kind::Collection};
  if (!o.kind.empty()) kinds = {ParseKindOrFail(o.kind)};
  std::size_t total = 0;
  for (Kind kind : kinds) {
    // total sums the names of the kinds listed, and with --summary nothing but the counts is
    // printed.
    auto names = host->Names(kind);
    total += names.size();
    if (o.summary) {
      std::cout << hostkit::KindWord(kind) << ": " << names.size() << "\n";
      continue;
    }
    for (const auto& name : names) {
      // The reference is used only to tell unit relations from refresh relations.
      auto reference = host->FindOfKind(kind, name)->Reference();
      std::cout << hostkit::KindWord(kind) << "\t" << name;
      if (kind == Kind::Command) {
        std::cout << "\t" << hostkit::BuildItemJson(*host, kind, name)["number"].dump();
      } else if (kind == Kind::Relation) {
        std::cout << "\t" << (reference->Kind() == hart::kUnitRelationKind ? "unit" : "refresh");
      }
      std::cout << "\n";
    }
  }
  // No total is printed for a single kind without --summary.
  if (o.summary || o.kind.empty()) std::cout << "items: " << total << "\n";
  return 0;
}

// The item's texts (labels, helps, entry descriptions) in one language, for a person.
void PickTexts(Json& item, hostkit::TextPicker& texts) {
  // Walks arrays and objects recursively, and replaces only string values under label, help or
  // description. Other strings are left as they are.
  if (item.is_array()) {
    for (auto& x : item) PickTexts(x, texts);
    return;
  }
  if (!item.is_object()) return;
  for (auto& [key, value] : item.items()) {
    if (value.is_string() && (key == "label" || key == "help" || key == "description")) {
      value = texts(value.get<std::string>());
    } else {
      PickTexts(value, texts);
    }
  }
}

int Show(const Global& g, const Options& o) {
  hostkit::TextPicker texts(LanguageOption(o.lang));
  auto host = OpenHost(g);
  Kind kind = ParseKindOrFail(o.kind);
  // The name is resolved before settings and the connection, so a typo fails without touching a
  // device.
  std::string name = ResolveItem(*host, kind, o.name);
  ApplySettings(*host, o.settings);
  auto connection = ConnectIfAsked(host, o.device);
  // Built after the settings and the connection, so the item's Compute sees both the --set values
  // and the device.
  Json item = hostkit::BuildItemJson(*host, kind, name);
  if (o.json) {
    std::cout << item.dump(2) << "\n";
  } else {
    // Only text output has its texts reduced to one language. JSON output keeps every language.
    PickTexts(item, texts);
    std::cout << hostkit::ShowItem(kind, item);
    // The current value, printed as read and tree print it, when there is one.
    if (kind == Kind::Variable && (connection || host->Variable(name)->HoldsValue()))
      std::cout << "value: " << hostkit::DisplayValue(*host, name, texts).Shown() << "\n";
    // The host's error log is printed after the item, with a count of any older lines dropped.
    auto log = host->ErrorLog();
    if (auto dropped = log->Dropped()) std::cout << "error log: (" << dropped << " older lines dropped)\n";
    for (const auto& line : log->Lines()) std::cout << "error log: " << line << "\n";
    // Prints the picker's fallback note when a text was not available in the asked language.
    if (texts.FellBack()) std::cout << texts.FallbackNote() << "\n";
  }
  if (connection) connection->Close();
  return 0;
}

int Dump(const Global& g, const Options& o) {
  auto host = OpenHost(g);
  Json values = ApplySettings(*host, o.settings);
  auto connection = ConnectIfAsked(host, o.device);
  std::ostringstream text;  // nothing on stdout when a host object fails halfway
  hostkit::WriteModel(*host, values, text);
  // Written only after WriteModel has finished without throwing.
  std::cout << text.view() << "\n";
  if (connection) connection->Close();
  return 0;
}

int TraceRequest(const Global& g, const Options& o) {
  auto host = OpenHost(g);
  Kind kind = ParseKindOrFail(o.kind);
  RequireItem(*host, kind, o.name);
  ApplySettings(*host, o.settings);
  auto connection = ConnectIfAsked(host, o.device);
  // The object is created outside the trace scope, so the trace holds only the calls made by
  // Compute.
  hart::Object obj = host->NewObject(kind, o.name);
  hart::Trace trace;
  {
    // A value read from the device is read under a pause of the trace (the variable's value
    // source): the trace shows the driver's request alone.
    hart::Trace::Scope scope(&trace);
    host->Compute(kind, o.name, obj);
  }
  std::cout << trace.Text();
  // The counts go to stderr, so stdout carries only the trace text.
  std::cerr << trace.Lines().size() << " host calls, " << trace.ObjectsCreated() << " host objects created\n";
  if (connection) connection->Close();
  return 0;
}

}  // namespace

const std::string kDeviceHelp = std::string("read the values the driver asks for and --set does not give from a device: ") +
                                kDeviceForms;

// show, dump and trace all bind --set and the device choice to the same Options fields. The
// callbacks capture g by reference, so it must outlive the run.
void AddModelCommands(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<Options>();
  auto* info = app.add_subcommand("info", "identity, versions, interface identities, resources, standard menu entries");
  info->add_flag("--json", o->json, "print JSON");
  info->add_option("--icons", o->icons, "write the device and manufacturer icons (PNG and BMP) into this folder");
  out.push_back({info, [&g, o] { return Info(g, *o); }});

  auto* items = app.add_subcommand("items", "the catalog in order, with kinds (and command numbers)");
  items->add_option("kind", o->kind, "only this kind: variable, command, menu, method, relation, array, collection");
  items->add_flag("--summary", o->summary, "counts per kind only");
  out.push_back({items, [&g, o] { return Items(g, *o); }});

  auto* show = app.add_subcommand("show", "one item's attributes after its Compute operation");
  show->add_option("kind", o->kind, "variable, command, menu, method, relation, array or collection")->required();
  show->add_option("name", o->name, "item name (exact, case-sensitive), or its label")->required();
  show->add_option("--set", o->settings, "NAME=VALUE: a current value before building (repeatable)");
  show->add_flag("--json", o->json, "print JSON (the model's texts in every language)");
  AddLanguageOption(show, o->lang);
  AddDeviceChoice(show, o->device, kDeviceHelp);
  out.push_back({show, [&g, o] { return Show(g, *o); }});

  auto* dump = app.add_subcommand("dump", "the whole model as one JSON document (docs/model-json.md)");
  dump->add_option("--set", o->settings, "NAME=VALUE: a current value before building (repeatable)");
  AddDeviceChoice(dump, o->device, kDeviceHelp);
  out.push_back({dump, [&g, o] { return Dump(g, *o); }});

  auto* trace = app.add_subcommand("trace", "the host calls one Compute request makes, in order");
  trace->add_option("kind", o->kind, "variable, command, menu, method, relation, array or collection")->required();
  trace->add_option("name", o->name, "item name")->required();
  trace->add_option("--set", o->settings, "NAME=VALUE: a current value before building (repeatable)");
  AddDeviceChoice(trace, o->device, kDeviceHelp);
  out.push_back({trace, [&g, o] { return TraceRequest(g, *o); }});
}

}  // namespace ddhost
