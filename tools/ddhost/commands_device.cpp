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
#include "hostkit/session/connection.hpp"
#include "hostkit/entries.hpp"
#include "hostkit/method_runtime.hpp"
#include "hostkit/session/transfer.hpp"
#include "hostkit/value_text.hpp"
#include "hostkit/values.hpp"
#include "qvs/hart/trace.hpp"

namespace ddhost {

namespace {

using hostkit::comm::DeviceError;
using hostkit::comm::ValueError;

// One Options object is shared by every subcommand (AddDeviceCommands creates a single instance),
// so each field is filled only by the subcommand named beside it; polling_address is limited to
// 0..15 by AddConnectionOptions.
struct Options {
  DeviceChoice link;  // sim unless --device names another
  int polling_address = 0;
  bool json = false;
  std::string lang;                   // read
  std::vector<std::string> names;     // read
  std::vector<std::string> settings;  // write
  std::string out;                    // upload
  bool all = false;                   // upload
  std::string file;                   // download
  bool dry_run = false;               // download
  std::vector<std::string> files;     // compare
  bool dynamic = false;               // compare
};

// The host and its device for one ddhost call; the device keeps its state when the call ends.
struct Session {
  std::shared_ptr<hostkit::Host> host;
  std::unique_ptr<hostkit::device::Connection> connection;

  // The host comes from the global options; the cast to uint8_t keeps the value because the option
  // parser accepts only 0..15.
  Session(const Global& g, const Options& o) : host(OpenHost(g)) {
    connection = Connect(host, ToConnectOptions(o.link, static_cast<std::uint8_t>(o.polling_address)));
  }
  hostkit::comm::DeviceLink& Link() { return connection->Link(); }
  void Close() { connection->Close(); }
};

// A value as every output prints it: display format, entry text and number, unit.
std::string Shown(hostkit::Host& host, const std::string& name, const hart::Variant&) {
  return hostkit::DisplayValue(host, name).Shown();
}

// Resolves every typed name first and checks each has a read command before anything is sent, so
// one unreadable name reads nothing.
int Read(const Global& g, const Options& o) {
  hostkit::TextPicker texts(LanguageOption(o.lang));
  Session s(g, o);
  std::vector<std::string> names;
  for (const auto& typed : o.names) names.push_back(ResolveItem(*s.host, Kind::Variable, typed));
  for (const auto& name : names)
    if (!s.Link().ReadRoute(name)) throw UsageError(name + " cannot be read from the device: no read command carries it");
  // Every name the user gives is read, valid now or not; the fewest transactions carry them.
  auto report = s.Link().ReadMany(names);
  Json out = Json::object();
  for (const auto& name : names) {
    // The first unavailable name throws: in text mode the names before it are already printed, in
    // JSON mode nothing is printed.
    if (auto u = report.unavailable.find(name); u != report.unavailable.end())
      throw DeviceError(name + ": " + u->second);
    auto shown = hostkit::DisplayValue(*s.host, name, texts);
    if (o.json) {
      out[name] = {{"value", hostkit::VariantJson(shown.value)}, {"display", shown.text}, {"code", shown.code},
                   {"unit", shown.unit}, {"valid", shown.valid}};
    } else {
      std::cout << name << " = " << shown.Shown() << (shown.valid ? "" : "  (not valid now)") << "\n";
    }
  }
  if (o.json) std::cout << out.dump(2) << "\n";
  // In JSON mode the fallback note goes to stderr so stdout stays valid JSON.
  if (texts.FellBack()) (o.json ? std::cerr : std::cout) << texts.FallbackNote() << "\n";
  s.Close();
  return 0;
}

// Three phases: parse every setting and check it has a write command, check every value against
// the host, then edit one at a time through the device.
int Write(const Global& g, const Options& o) {
  Session s(g, o);
  std::vector<hostkit::Setting> settings;
  for (const auto& text : o.settings) {
    // A setting that fails to parse becomes a usage error before any edit starts.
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
    // Each HeldValue captures a variable before SetValue changes it; restoring in reverse matters
    // when a name appears twice, e.g. X set twice restores the first new value and then the
    // original, which ends as X's value.
    std::vector<hostkit::HeldValue> held;
    try {
      for (const auto& setting : settings) {
        hart::Variant value = hostkit::CheckWrite(*s.host, setting.name, hart::Variant::Str(setting.text),
                                                  hostkit::Language::English);
        held.emplace_back(s.host->Variable(setting.name));
        // Setting the checked value on the host lets the next setting be checked against it, e.g.
        // a distance after a new unit.
        s.host->SetValue(setting.name, value);
      }
    } catch (const HostFailure& e) {
      // On a refused value, the values already set are put back before the error leaves.
      for (auto it = held.rbegin(); it != held.rend(); ++it) it->Restore();
      throw UsageError(std::string(e.what()) + " (nothing sent)");
    }
    // After all checks pass, the host is restored to its earlier values so the edits below start
    // from them.
    for (auto it = held.rbegin(); it != held.rend(); ++it) it->Restore();
  }
  // Written as a host edits: the variable's edit actions run around the write, and what they
  // and the write did is told on stderr.
  hostkit::UnattendedUser user(&std::cerr);
  // The method session runs over the connection's channel with the unattended user reporting to
  // stderr; Install comes before the first EditVariable.
  auto editing = hostkit::MethodSession::Create(*s.host, s.connection->Channel(), user);
  editing->Install();
  // One at a time: a value's limits may follow one written before it (a distance unit).
  for (const auto& setting : settings) {
    hostkit::Written w;
    try {
      // A ValueError for this setting becomes a usage error; settings earlier in the loop have
      // already been edited by then.
      w = hostkit::EditVariable(*editing, setting.name, hart::Variant::Str(setting.text));
    } catch (const ValueError& e) {
      throw UsageError(std::string(e.what()) + " (nothing sent)");
    }
    // A device warning is reported and the loop goes on to the next setting.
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
  // The bar is drawn only when stderr is a terminal.
  explicit Progress(std::size_t total) : total_(total), shown_(isatty(fileno(stderr)) != 0) {}
  // total is updated on each call; a zero total returns before the division, so nothing is drawn.
  void Step(std::size_t done, std::size_t total) {
    total_ = total;
    if (!shown_ || total_ == 0) return;
    constexpr std::size_t kWidth = 40;
    // Scales done to the 40-character bar: done 5 of 20 fills 10 characters, followed by 30 dots.
    std::size_t filled = done * kWidth / total_;
    std::cerr << "\rupload [" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/"
              << total_ << std::flush;
  }
  // Overwrites the bar with 60 spaces and returns to the line start, so later stderr output starts
  // on a clean line.
  ~Progress() {
    if (shown_) std::cerr << "\r" << std::string(60, ' ') << "\r" << std::flush;
  }

 private:
  std::size_t total_;
  bool shown_;
};

// "4.5" with unit "mA" gives "4.5 mA"; an empty unit leaves the text alone.
std::string WithUnit(const hostkit::transfer::ShownValue& v) { return v.unit.empty() ? v.text : v.text + " " + v.unit; }

int Upload(const Global& g, const Options& o) {
  // An empty --out or "-" sends the JSON to stdout.
  bool to_stdout = o.out.empty() || o.out == "-";
  Session s(g, o);
  Json document;
  {
    // The scope ends the Progress before anything else is printed, so its destructor clears the
    // bar first; the callback captures progress by reference and is only used inside this scope.
    Progress progress(0);
    hostkit::transfer::UploadOptions options;
    options.all = o.all;
    options.progress = [&progress](std::size_t done, std::size_t total) { progress.Step(done, total); };
    document = hostkit::transfer::UploadConfiguration(s.Link(), options);
  }
  std::string text = document.dump(2) + "\n";
  if (to_stdout) {
    std::cout << text;
  } else {
    try {
      // The file is written as a whole; a failure becomes a usage error, and the summary below is
      // not printed.
      hostkit::transfer::WriteFileAtomically(o.out, text);
    } catch (const HostFailure& e) {
      throw UsageError(e.what());
    }
  }
  // Unavailable reasons equal to kNotValidNow count as not valid; every other reason counts as
  // refused, e.g. 5 unavailable with 2 not valid gives 3 refused.
  std::size_t not_valid = 0;
  for (const auto& reason : document["unavailable"])
    if (reason == hostkit::transfer::kNotValidNow) ++not_valid;
  std::size_t refused = document["unavailable"].size() - not_valid;
  std::cerr << "uploaded " << document["values"].size() << " values";
  if (!to_stdout) std::cerr << " to " << o.out;
  if (refused > 0) std::cerr << "; " << refused << " not available from the device now";
  if (not_valid > 0) std::cerr << "; " << not_valid << " not read: not valid with the device's current values";
  std::cerr << "\n";
  s.Close();
  return 0;
}

// Turns a file failure into a usage error, so Compare and Download report it with exit status 2.
hostkit::transfer::ConfigurationFile ReadFile(const std::string& path) {
  try {
    return hostkit::transfer::ReadConfigurationFile(path);
  } catch (const HostFailure& e) {
    throw UsageError(e.what());
  }
}

int Download(const Global& g, const Options& o) {
  // The file is read before the session opens, so a bad file fails without connecting.
  auto file = ReadFile(o.file);
  Session s(g, o);
  hostkit::transfer::DownloadPlan plan;
  try {
    // A refused file (e.g. another device type) becomes a usage error before any write.
    plan = hostkit::transfer::PlanDownload(s.Link(), file);
  } catch (const hostkit::transfer::FileRefused& e) {
    throw UsageError(std::string(e.what()) + " (nothing sent)");
  }
  if (!plan.notice.empty()) std::cerr << "ddhost: " << plan.notice << "\n";
  for (const auto& skipped : plan.skipped) std::cerr << "skipped " << skipped.name << ": " << skipped.reason << "\n";
  // A dry run prints each planned write with its old and new values, closes the session and exits
  // 0.
  if (o.dry_run) {
    for (const auto& w : plan.writes)
      std::cout << w.name << ": " << WithUnit(w.before) << " -> " << WithUnit(w.after) << "\n";
    std::cerr << "dry run: " << plan.writes.size() << " values would be written from " << o.file << ", nothing sent\n";
    s.Close();
    return 0;
  }
  std::vector<std::string> written;
  try {
    // Called once per written value; it prints what the host holds after the write, read back by
    // name.
    hostkit::transfer::ExecuteDownload(s.Link(), plan, [&](const auto& w, const hostkit::Written&) {
      written.push_back(w.name);
      std::cout << w.name << " = " << WithUnit(hostkit::transfer::Show(*s.host, w.name)) << "\n";
    });
  } catch (const HostFailure& e) {
    // Whatever the refusal, the values after it may depend on the one refused: stop here.
    std::string done;
    for (const auto& name : written) done += (done.empty() ? "" : ", ") + name;
    std::cerr << "ddhost: download stopped: " << e.what() << "\nddhost: " << written.size() << " of "
              << plan.writes.size() << " values were written before the stop" << (done.empty() ? "" : ": " + done) << "\n";
    s.Close();
    // Exit 1 when the device refused, 2 for any other failure; written lists the names before the
    // stop.
    return dynamic_cast<const DeviceError*>(&e) ? 1 : 2;
  }
  std::cerr << "downloaded " << written.size() << " values from " << o.file;
  if (!plan.skipped.empty()) std::cerr << " (" << plan.skipped.size() << " skipped)";
  std::cerr << "\n";
  s.Close();
  return 0;
}

// Exit status as diff gives it: 0 the same, 1 different, 2 trouble.
int Compare(const Global& g, const Options& o) {
  // Every error, a usage error from ReadFile included, ends in exit status 2.
  try {
    // The parser requires one or two files, so index 0 always exists.
    auto left_file = ReadFile(o.files.at(0));
    auto host = OpenHost(g);
    hostkit::transfer::Snapshot left, right;
    std::string right_name;
    if (o.files.size() == 2) {
      auto right_file = ReadFile(o.files[1]);
      right_name = o.files[1];
      left = hostkit::transfer::SnapshotOfFile(*host, left_file);
      right = hostkit::transfer::SnapshotOfFile(*OpenHost(g), right_file);  // a host of its own: its values differ
    } else {
      // The device side is uploaded with the file's all flag, so both sides cover the same
      // variables; the session closes before the file's snapshot is taken on the first host.
      Session s(g, o);
      right_name = "the device";
      hostkit::transfer::UploadOptions options;
      options.all = left_file.all;
      right = hostkit::transfer::SnapshotOfUpload(*s.host, hostkit::transfer::UploadConfiguration(s.Link(), options));
      s.Close();
      left = hostkit::transfer::SnapshotOfFile(*host, left_file);
    }
    // Measured values are left out unless --dynamic is given.
    auto differences = hostkit::transfer::Compare(*host, left, right, o.dynamic);
    if (o.json) {
      // A side missing the variable becomes JSON null.
      auto side = [](const std::optional<hostkit::transfer::ShownValue>& v) -> Json {
        if (!v) return nullptr;
        return Json{{"value", v->value}, {"text", v->text}, {"unit", v->unit}};
      };
      Json out = Json::array();
      for (const auto& d : differences)
        out.push_back(Json{{"name", d.name}, {"label", d.label}, {"left", side(d.left)}, {"right", side(d.right)}});
      std::cout << Json{{"left", o.files[0]}, {"right", right_name}, {"differences", out}}.dump(2) << "\n";
    } else {
      auto text = [](const std::optional<hostkit::transfer::ShownValue>& v) {
        return v ? WithUnit(*v) : std::string("(not there)");
      };
      for (const auto& d : differences)
        std::cout << d.name << " \"" << d.label << "\": " << text(d.left) << " | " << text(d.right) << "\n";
    }
    // Any difference gives 1, none gives 0.
    return differences.empty() ? 0 : 1;
  } catch (const UsageError& e) {
    std::cerr << "ddhost: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "ddhost: " << e.what() << "\n";
    return 2;
  }
}

void AddConnectionOptions(CLI::App* app, Options& o) {
  AddDeviceChoice(app, o.link, kLinkDeviceHelp);
  // Polling addresses outside 0..15 are refused by the parser.
  app->add_option("--polling-address", o.polling_address, "polling address for command 0 (default 0)")
      ->check(CLI::Range(0, 15));
}

}  // namespace

// The Options object is held by shared_ptr in every action, so it outlives this function; g is
// captured by reference and must outlive the actions.
void AddDeviceCommands(CLI::App& app, const Global& g, Commands& out) {
  auto o = std::make_shared<Options>();
  auto* read = app.add_subcommand("read", "read variables from the device");
  read->add_option("names", o->names, "variable names")->required();
  read->add_flag("--json", o->json, "print JSON: value, display text, entry number or bits, unit, validity");
  AddLanguageOption(read, o->lang);
  AddConnectionOptions(read, *o);
  // Each entry pairs a subcommand with the action that runs it.
  out.push_back({read, [&g, o] { return Read(g, *o); }});

  auto* write = app.add_subcommand("write", "write variables to the device as a host edits them: checked first, edit actions around the write");
  write->add_option("settings", o->settings, "NAME=VALUE")->required();
  AddConnectionOptions(write, *o);
  out.push_back({write, [&g, o] { return Write(g, *o); }});

  auto* upload = app.add_subcommand(
      "upload", "read the device's configuration (the variables of its upload menus, in their order) into a JSON file");
  upload->add_option("--out", o->out, "write the JSON here (replaced only once complete) instead of stdout");
  upload->add_flag("--all", o->all, "also every other variable a read command carries");
  upload->footer(
      "The file: format_version 2, the device's identity (commands 0 and 13), the date, the driver's identity,\n"
      "and per variable its raw value, display text, unit and English label. The unit variables of the unit\n"
      "relations that govern a listed variable are saved too. The values are read with the fewest transactions\n"
      "that carry them; those not valid with the device's current values are not read and are listed under\n"
      "\"unavailable\" (stderr says how many).");
  AddConnectionOptions(upload, *o);
  out.push_back({upload, [&g, o] { return Upload(g, *o); }});

  auto* download = app.add_subcommand(
      "download",
      "write an uploaded configuration to the device: every value checked before anything is sent, in dependency order; "
      "actions, access codes, simulation and non-configuration values skipped");
  download->add_option("file", o->file, "JSON file as upload writes it (at most 16 MiB)")->required();
  download->add_flag("--dry-run", o->dry_run, "print the writes in order with old and new value; send nothing");
  download->footer(
      "Order: upload-menu order, except that a unit variable goes before what its unit relation governs, a\n"
      "refresh trigger before what it refreshes, and a variable the driver reads for another's limits,\n"
      "entries, handling or validity before that one.\n"
      "Never written (listed as 'skipped NAME: why'): classes 7, 10, 11, 12; class 9 and anything not class 8\n"
      "unless an upload menu lists it; write-only actions; the access code, the factory reset, operating\n"
      "mode 7 (simulation); values not valid or read-only with the values written before them.\n"
      "Every value is checked before anything is sent (exit 2); the first refusal stops the download (exit 1).\n"
      "Older values-only files are read too. Another device type is refused; another device id is noted.");
  AddConnectionOptions(download, *o);
  out.push_back({download, [&g, o] { return Download(g, *o); }});

  auto* compare = app.add_subcommand(
      "compare", "the variables whose values differ between two upload files, or a file and the device; exit 0 same, 1 different, 2 trouble");
  compare->add_option("files", o->files, "FILE [FILE2]; one file is compared with the device")->required()->expected(1, 2);
  compare->add_flag("--json", o->json, "print JSON");
  compare->add_flag("--dynamic", o->dynamic, "also measured values (left out by default)");
  AddConnectionOptions(compare, *o);
  out.push_back({compare, [&g, o] { return Compare(g, *o); }});
}

}  // namespace ddhost
