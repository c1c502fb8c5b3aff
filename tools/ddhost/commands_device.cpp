// ddhost read, write, upload, download: the host working with a device (the simulated
// transmitter unless told otherwise) through the driver's command descriptions.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "ddhost.hpp"
#include "hostkit/device/connection.hpp"
#include "hostkit/entries.hpp"
#include "hostkit/method_runtime.hpp"
#include "hostkit/value_text.hpp"
#include "hostkit/values.hpp"
#include "qvs/hart/trace.hpp"

namespace ddhost {

namespace {

using hostkit::comm::DeviceError;
using hostkit::comm::ValueError;

struct Options {
  DeviceChoice link;  // sim unless --device names another
  int polling_address = 0;
  bool json = false;
  std::vector<std::string> names;     // read
  std::vector<std::string> settings;  // write
  std::string out;                    // upload
  std::string file;                   // download
};

// The host and its device for one ddhost call; the device keeps its state when the call ends.
struct Session {
  std::shared_ptr<hostkit::Host> host;
  std::unique_ptr<hostkit::device::Connection> connection;

  Session(const Global& g, const Options& o) : host(OpenHost(g)) {
    connection = Connect(host, ToConnectOptions(o.link, static_cast<std::uint8_t>(o.polling_address)));
  }
  hostkit::comm::DeviceLink& Link() { return connection->Link(); }
  void Close() { connection->Close(); }
};

bool Valid(hostkit::Host& host, const std::string& name) {
  hart::Object obj(host.Variable(name).shared());
  return host.DataModel()->ComputeVarValidity(host.AsKernel(), host.AsComponentModel(), name, obj);
}

// A value as the device gave it, with its entry text or its unit.
std::string Shown(hostkit::Host& host, const std::string& name, const hart::Variant& value) {
  std::string text = value.ToDisplayString();
  if (value.type() == hart::Variant::Type::String) return "\"" + text + "\"";
  if (!value.IsNumeric()) return text;
  std::string entry = hostkit::ValueText(host, name, hostkit::Language::English);  // builds the variable
  hart::Trace::Pause quiet;
  if (host.Variable(name)->TypeSpec()->TypeCode() == static_cast<std::int32_t>(hart::TypeCode::Enumerated)) return text + " (" + entry + ")";
  if (auto unit = hostkit::UnitText(host, name, hostkit::Language::English); !unit.empty()) text += " " + unit;
  return text;
}

int Read(const Global& g, const Options& o) {
  Session s(g, o);
  for (const auto& name : o.names)
    if (!s.host->Find(name, hart::kVariableKind)) throw UsageError("unknown variable '" + name + "'");
  Json out = Json::object();
  for (const auto& name : o.names) {
    hart::Variant value;
    try {
      value = s.Link().Read(name);
    } catch (const ValueError& e) {
      throw UsageError(e.what());
    }
    bool valid = Valid(*s.host, name);
    if (o.json) {
      out[name] = {{"value", hostkit::VariantJson(value)}, {"valid", valid}};
    } else {
      std::cout << name << " = " << Shown(*s.host, name, value) << (valid ? "" : "  (not valid now)") << "\n";
    }
  }
  if (o.json) std::cout << out.dump(2) << "\n";
  s.Close();
  return 0;
}

int Write(const Global& g, const Options& o) {
  Session s(g, o);
  std::vector<hostkit::Setting> settings;
  for (const auto& text : o.settings) {
    try {
      settings.push_back(hostkit::ParseSetting(*s.host, text));
    } catch (const HostFailure& e) {
      throw UsageError(std::string(e.what()) + " (nothing sent)");
    }
    const auto& name = settings.back().name;
    if (!s.Link().WriteRoute(name)) throw UsageError(name + " cannot be written: no write command of the device carries it");
  }
  // Every value is checked before the first is sent, each as it will be checked when its turn
  // comes: with the values before it held (a distance after its unit).
  {
    std::vector<hostkit::HeldValue> held;
    try {
      for (const auto& setting : settings) {
        hart::Variant value = hostkit::CheckWrite(*s.host, setting.name, hart::Variant::Str(setting.text),
                                                  hostkit::Language::English);
        held.emplace_back(s.host->Variable(setting.name));
        s.host->SetValue(setting.name, value);
      }
    } catch (const HostFailure& e) {
      for (auto it = held.rbegin(); it != held.rend(); ++it) it->Restore();
      throw UsageError(std::string(e.what()) + " (nothing sent)");
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it) it->Restore();
  }
  // Written as a host edits: the variable's edit actions run around the write, and what they
  // and the write did is told on stderr.
  hostkit::UnattendedUser user(&std::cerr);
  auto editing = hostkit::MethodSession::Create(*s.host, s.connection->Channel(), user);
  editing->Install();
  // One at a time: a value's limits may follow one written before it (a distance unit).
  for (const auto& setting : settings) {
    hostkit::Written w;
    try {
      w = hostkit::EditVariable(*editing, setting.name, hart::Variant::Str(setting.text));
    } catch (const ValueError& e) {
      throw UsageError(std::string(e.what()) + " (nothing sent)");
    }
    if (!w.warning.empty()) std::cerr << "ddhost: " << setting.name << ": the device warns: " << w.warning << "\n";
    // What the host holds once the edit is done (a secondary action may have changed it).
    std::cout << setting.name << " = " << Shown(*s.host, setting.name, s.host->Value(setting.name)) << "\n";
  }
  s.Close();
  return 0;
}

// A progress bar on a terminal, nothing elsewhere.
class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total), shown_(isatty(fileno(stderr)) != 0) {}
  void Step(std::size_t done) {
    if (!shown_ || total_ == 0) return;
    constexpr std::size_t kWidth = 40;
    std::size_t filled = done * kWidth / total_;
    std::cerr << "\rupload [" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/"
              << total_ << std::flush;
  }
  ~Progress() {
    if (shown_) std::cerr << "\r" << std::string(60, ' ') << "\r" << std::flush;
  }

 private:
  std::size_t total_;
  bool shown_;
};

int Upload(const Global& g, const Options& o) {
  Session s(g, o);
  auto& link = s.Link();
  auto names = link.ReadableVariables();
  Json values = Json::object(), unavailable = Json::object();
  std::map<std::string, std::string> failed;  // command and index -> why
  {
    Progress progress(names.size());
    std::size_t done = 0;
    std::set<std::string> sent;
    for (const auto& name : names) {
      auto route = *link.ReadRoute(name);
      std::string key = std::to_string(route.command) + "/" + route.index_value.ToDisplayString();
      if (!sent.count(key)) {
        sent.insert(key);
        try {
          link.Read(name);
        } catch (const DeviceError& e) {
          std::string why = e.what();
          failed[key] = why.substr(why.find(": ") + 2);
        }
      }
      if (failed.count(key)) {
        unavailable[name] = failed[key];
      } else {
        values[name] = hostkit::VariantJson(s.host->Variable(name)->Value());
      }
      progress.Step(++done);
    }
  }
  Json document{{"values", values}, {"unavailable", unavailable}};
  if (o.out.empty() || o.out == "-") {
    std::cout << document.dump(2) << "\n";
  } else {
    std::ofstream out(o.out);
    out << document.dump(2) << "\n";
    out.close();
    if (!out) throw UsageError("cannot write " + o.out);
  }
  std::cerr << "uploaded " << values.size() << " values";
  if (!unavailable.empty()) std::cerr << " (" << unavailable.size() << " not available from the device now)";
  if (!o.out.empty() && o.out != "-") std::cerr << " to " << o.out;
  std::cerr << "\n";
  s.Close();
  return 0;
}

int Download(const Global& g, const Options& o) {
  std::ifstream in(o.file);
  if (!in) throw UsageError("cannot read " + o.file);
  std::stringstream text;
  text << in.rdbuf();
  Json document;
  try {
    document = Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    throw UsageError(o.file + ": not valid JSON: " + e.what());
  }
  if (!document.is_object() || !document.contains("values") || !document["values"].is_object())
    throw UsageError(o.file + ": expected an object with \"values\" (as upload writes it)");
  Session s(g, o);
  auto& link = s.Link();
  struct Pending {
    std::string name;
    hart::Variant value;
    std::string error;
    bool read_only = false;
  };
  std::vector<Pending> pending;
  std::size_t not_writable = 0;
  for (const auto& [name, value] : document["values"].items()) {
    if (!s.host->Find(name, hart::kVariableKind)) throw UsageError(o.file + ": unknown variable '" + name + "'");
    if (value.is_null()) continue;
    if (!link.WriteRoute(name)) {
      ++not_writable;
      continue;
    }
    hart::Variant v;
    if (value.is_string()) {
      v = hart::Variant::Str(value.get<std::string>());
    } else if (value.is_number_integer()) {
      v = hart::Variant::I4(value.get<std::int32_t>());
    } else if (value.is_number()) {
      v = hart::Variant::R8(value.get<double>());
    } else {
      throw UsageError(o.file + ": the value of '" + name + "' is neither a number nor a text");
    }
    pending.push_back({name, v, {}, false});
  }
  // Values can depend on each other (a distance on the unit, service values on the access
  // code): whatever fails is tried again as long as a pass writes something.
  std::size_t written = 0;
  for (bool progress = true; progress && !pending.empty();) {
    progress = false;
    std::vector<Pending> again;
    for (auto& p : pending) {
      try {
        link.Write(p.name, p.value);
        ++written;
        progress = true;
      } catch (const HostFailure& e) {
        p.error = e.what();
        p.read_only = p.error.ends_with("read-only");
        again.push_back(p);
      }
    }
    pending = std::move(again);
  }
  std::size_t read_only = 0;
  for (const auto& p : pending) {
    if (p.read_only) {
      ++read_only;
    } else {
      std::cerr << "ddhost: " << p.error << "\n";
    }
  }
  std::size_t failures = pending.size() - read_only;
  std::cerr << "downloaded " << written << " values from " << o.file << " (" << not_writable + read_only
            << " read-only skipped";
  if (failures) std::cerr << ", " << failures << " refused";
  std::cerr << ")\n";
  s.Close();
  return failures ? 1 : 0;
}

void AddConnectionOptions(CLI::App* app, Options& o) {
  AddDeviceChoice(app, o.link, kLinkDeviceHelp);
  app->add_option("--polling-address", o.polling_address, "polling address for command 0 (default 0)")
      ->check(CLI::Range(0, 15));
}

}  // namespace

void AddDeviceCommands(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<Options>();
  auto* read = app.add_subcommand("read", "read variables from the device");
  read->add_option("names", o->names, "variable names")->required();
  read->add_flag("--json", o->json, "print JSON");
  AddConnectionOptions(read, *o);
  out.push_back({read, [&g, o] { return Read(g, *o); }});

  auto* write = app.add_subcommand("write", "write variables to the device as a host edits them: checked first, edit actions around the write");
  write->add_option("settings", o->settings, "NAME=VALUE")->required();
  AddConnectionOptions(write, *o);
  out.push_back({write, [&g, o] { return Write(g, *o); }});

  auto* upload = app.add_subcommand("upload", "read every variable the device reports, as JSON");
  upload->add_option("--out", o->out, "write the JSON here instead of stdout");
  AddConnectionOptions(upload, *o);
  out.push_back({upload, [&g, o] { return Upload(g, *o); }});

  auto* download = app.add_subcommand("download", "write the values of an uploaded JSON file to the device");
  download->add_option("file", o->file, "JSON file as upload writes it")->required();
  AddConnectionOptions(download, *o);
  out.push_back({download, [&g, o] { return Download(g, *o); }});
}

}  // namespace ddhost
