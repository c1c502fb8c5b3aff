/*
 * Wraps one hostkit host and its device connection for the web server, turning host and link
 * operations into JSON answers. A timed lock, taken through Session, lets one holder at a time use
 * the device and names that holder in Busy errors. Menus and reads fetch their values in one link
 * Call. Writes and restores run the host's edit actions, then re-read related variables. Every
 * frame the connection exchanges is recorded by the observer set up in the constructor into a
 * bounded log, served as JSON or as a capture file. ErrorJson and HttpStatus map each Failure to
 * the API's error body and HTTP status.
 */
#include "web_device.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "hostkit/entries.hpp"
#include "hostkit/wire/frame.hpp"
#include "hostkit/wire/hart_ip.hpp"
#include "hostkit/method_runtime.hpp"
#include "hostkit/routes.hpp"
#include "hostkit/session/transfer.hpp"
#include "hostkit/value_text.hpp"
#include "hostkit/values.hpp"

namespace ddhost::web {

namespace hart = qvs::hart;
using hostkit::Kind;

// Example: Busy with message m gives {"error": m, "status": "busy", "exit": null}. Only BadInput
// (2) and Device (1) carry an exit code.
Json ErrorJson(Failure failure, const std::string& message) {
  Json out{{"error", message}};
  switch (failure) {
    case Failure::BadInput: out["status"] = "bad-input"; out["exit"] = 2; break;
    case Failure::Device: out["status"] = "device"; out["exit"] = 1; break;
    case Failure::Busy: out["status"] = "busy"; out["exit"] = nullptr; break;
    case Failure::Forbidden: out["status"] = "forbidden"; out["exit"] = nullptr; break;
    case Failure::NotFound: out["status"] = "not-found"; out["exit"] = nullptr; break;
  }
  return out;
}

// 500 is reached only for a value outside the listed enumerators.
int HttpStatus(Failure failure) {
  switch (failure) {
    case Failure::BadInput: return 400;
    case Failure::Device: return 502;
    case Failure::Busy: return 409;
    case Failure::Forbidden: return 403;
    case Failure::NotFound: return 404;
  }
  return 500;
}

namespace {

// What the header shows of the device, in this order.
constexpr const char* kIdentity[] = {"tag",         "descriptor",        "manufacturer_id",   "device_type",
                                     "device_id",   "universal_revision", "transmitter_revision",
                                     "software_revision", "hardware_revision"};

// Asks the data model whether the variable applies under the current conditions.
bool Valid(hostkit::Host& host, const std::string& name, hart::Object obj) {
  return host.DataModel()->ComputeVarValidity(host.AsKernel(), host.AsComponentModel(), name, obj);
}

// Empty when there is no text; otherwise the text for `language`, trimmed.
std::string Picked(const std::optional<std::string>& text, Language language) {
  return text ? hostkit::Trimmed(hostkit::PickLanguage(*text, language)) : std::string();
}

// The editor a variable gets in the page, from its type.
Json Editor(const Json& type, Language language) {
  Json editor;
  // A type without "code" is read as 0.
  auto code = static_cast<hart::TypeCode>(type.value("code", 0));
  // The first element of a min or max list, or null when the list is absent or empty. Example: [0,
  // 10] gives 0.
  auto limit = [](const Json& list) -> Json { return list.is_array() && !list.empty() ? list[0] : Json(); };
  switch (code) {
    case hart::TypeCode::Enumerated:
    case hart::TypeCode::BitEnumerated: {
      editor["type"] = code == hart::TypeCode::Enumerated ? "enum" : "bits";
      Json entries = Json::array();
      // Enumerations list "entries" and bit enumerations "bit_entries". Each entry keeps its value
      // and shows its description in `language`.
      for (const auto& e : type[code == hart::TypeCode::Enumerated ? "entries" : "bit_entries"])
        entries.push_back({{"value", e["value"]},
                           {"text", hostkit::Trimmed(hostkit::PickLanguage(e.value("description", ""), language))}});
      editor["entries"] = entries;
      break;
    }
    case hart::TypeCode::PackedAscii:
      editor["type"] = "text";
      editor["length"] = type["size"];
      break;
    case hart::TypeCode::Date: editor["type"] = "date"; break;
    case hart::TypeCode::Float:
      editor["type"] = "number";
      editor["min"] = limit(type["min"]);
      editor["max"] = limit(type["max"]);
      break;
    default:
      editor["type"] = "integer";
      editor["min"] = limit(type["min"]);
      editor["max"] = limit(type["max"]);
      break;
  }
  return editor;
}

}  // namespace

WebDevice::WebDevice(std::shared_ptr<hostkit::Host> host, hostkit::device::ConnectOptions options)
    : host_(std::move(host)) {
  // Set in the options before Open, so the connection carries the observer from the start. Every
  // frame lands in Record.
  options.frame_observer = [this](bool to_device, hostkit::comm::ByteView frame, const std::string& summary,
                                  double time) { Record(to_device, frame, summary, time); };
  connection_ = hostkit::device::Connection::Open(host_, options);
}

WebDevice::~WebDevice() = default;

// Waits up to `wait` for the timed lock. On timeout the Busy message names the current holder,
// which is read under holder_mutex_ and may be empty if the device was just released. The holder
// is recorded only after the lock is won.
WebDevice::Session::Session(WebDevice& device, std::chrono::milliseconds wait, std::string holder) : device_(device) {
  if (!device.lock_.try_lock_for(wait)) {
    std::lock_guard<std::mutex> guard(device.holder_mutex_);
    throw ApiError(Failure::Busy, "the device is busy: " + device.holder_);
  }
  std::lock_guard<std::mutex> guard(device.holder_mutex_);
  device.holder_ = std::move(holder);
}

// The holder is cleared before unlocking, so this release cannot wipe the name of the next holder.
WebDevice::Session::~Session() {
  {
    std::lock_guard<std::mutex> guard(device_.holder_mutex_);
    device_.holder_.clear();
  }
  device_.lock_.unlock();
}

// Builds the variable object first, for the validity check. Value and text are null or empty when
// the host holds no value; unit and valid are always present.
Json WebDevice::Value(const std::string& name, Language language) {
  auto& host = *host_;
  hart::Object obj = host.Build(Kind::Variable, name);
  std::string text = hostkit::ValueText(host, name, language);
  bool held = host.Variable(name)->HoldsValue();
  return {{"name", name},
          {"value", held ? hostkit::VariantJson(host.Value(name)) : Json()},
          {"text", held ? hostkit::Trimmed(text) : std::string()},
          {"unit", hostkit::UnitText(host, name, language)},
          {"valid", Valid(host, name, obj)}};
}

std::string WebDevice::Label(const std::string& name, Language language) {
  auto& host = *host_;
  auto variable = host.Build<hart::IVariable>(Kind::Variable, name);
  return Picked(variable->Label(), language);
}

// Header values in kIdentity order, each with its label and value text.
Json WebDevice::Identity(Language language) {
  Json values = Json::object();
  for (const char* name : kIdentity) {
    Json v = Value(name, language);
    values[name] = {{"label", Picked(host_->Variable(name)->Label(), language)}, {"text", v["text"]}};
  }
  return {{"values", values},
          {"link", connection_->DeviceTransport().Describe()},
          {"language", std::string(hostkit::LanguageCode(language))}};
}

// Items follow the menu's entries. Submenus and methods the host cannot find are skipped, and so
// are variables that are unknown or invalid now. Each shown variable leaves a null placeholder at
// index `at`, which is filled after the single ReadMany.
Json WebDevice::Menu(const std::string& name, Language language) {
  auto& host = *host_;
  if (!host.FindOfKind(Kind::Menu, name)) throw ApiError(Failure::NotFound, "no menu named '" + name + "'");
  auto& link = connection_->Link();
  // One call: building the view reads what its conditions need, then the values it shows are read
  // together, with the fewest transactions that carry them; nothing is read twice.
  hostkit::comm::DeviceLink::Call call(link);
  auto menu = host.Build<hart::IMenu>(Kind::Menu, name);
  Json items = Json::array();
  struct Shown {
    std::size_t at;  // in items
    std::string name;
    hart::Ref<hart::IVariable> variable;
  };
  std::vector<Shown> shown;
  for (const auto& reference : hostkit::MenuEntries(menu)) {
    if (!reference) continue;
    std::string item = reference->Name();
    switch (reference->Kind()) {
      case hart::kMenuKind: {
        if (!host.FindOfKind(Kind::Menu, item)) break;
        auto sub = host.Build<hart::IMenu>(Kind::Menu, item);
        items.push_back({{"kind", "menu"}, {"name", item}, {"label", Picked(sub->Label(), language)}});
        break;
      }
      case hart::kMethodKind: {
        if (!host.FindOfKind(Kind::Method, item)) break;
        auto method = host.Build<hart::IMethod>(Kind::Method, item);
        items.push_back({{"kind", "method"},
                         {"name", item},
                         {"label", Picked(method->Label(), language)},
                         {"help", Picked(method->Help(), language)}});
        break;
      }
      case hart::kVariableKind: {
        if (!host.Find(item, hart::kVariableKind)) break;
        hart::Object obj = host.Build(Kind::Variable, item);
        if (!Valid(host, item, obj)) break;  // hidden where the model says it does not apply now, and not read
        shown.push_back({items.size(), item, hart::As<hart::IVariable>(obj)});
        items.push_back(nullptr);  // filled in once the values are read
        break;
      }
      default: break;
    }
  }
  std::vector<std::string> names;
  for (const auto& s : shown) names.push_back(s.name);
  hostkit::comm::ReadOptions read;
  read.fill_only = true;  // a value the host holds is shown as held: "read again" refreshes it
  link.ReadMany(names, read);
  for (const auto& s : shown) {
    Json v = Value(s.name, language);
    v["kind"] = "variable";
    v["label"] = Picked(s.variable->Label(), language);
    v["help"] = Picked(s.variable->Help(), language);
    // Writable needs both write handling on the variable and a write route on the link.
    v["writable"] = s.variable->Handling(hart::kWriteHandling).value_or(false) && link.WriteRoute(s.name).has_value();
    items[s.at] = std::move(v);
  }
  return {{"name", name}, {"label", Picked(menu->Label(), language)}, {"items", items}};
}

// NotFound for an unknown name. The variable counts as writable when some handling entry equals 0
// and the link has a write route.
Json WebDevice::Variable(const std::string& name, Language language) {
  auto& host = *host_;
  if (!host.Find(name, hart::kVariableKind)) throw ApiError(Failure::NotFound, "unknown variable '" + name + "'");
  Json item = hostkit::BuildItemJson(host, Kind::Variable, name);
  Json out = Value(name, language);
  out["label"] = item["label"].is_string() ? Picked(item["label"].get<std::string>(), language) : std::string();
  out["help"] = item["help"].is_string() ? Picked(item["help"].get<std::string>(), language) : std::string();
  bool write = false;
  for (const auto& h : item["handling"]) write = write || h == 0;
  out["writable"] = write && connection_->Link().WriteRoute(name).has_value();
  out["editor"] = Editor(item["type"], language);
  return out;
}

// All names are checked first, so a bad name sends no traffic. After the read, the first requested
// name the report marks unavailable turns into a Device error.
Json WebDevice::Read(const std::vector<std::string>& names, Language language) {
  for (const auto& name : names)
    if (!host_->Find(name, hart::kVariableKind)) throw ApiError(Failure::BadInput, "unknown variable '" + name + "'");
  auto& link = connection_->Link();
  for (const auto& name : names)
    if (!link.ReadRoute(name))
      throw ApiError(Failure::BadInput, name + " cannot be read from the device: no read command carries it");
  // One call: the fewest transactions that carry the names, and the values shown without
  // reading again.
  hostkit::comm::DeviceLink::Call call(link);
  auto report = link.ReadMany(names);
  Json values = Json::object();
  for (const auto& name : names) {
    if (auto u = report.unavailable.find(name); u != report.unavailable.end())
      throw ApiError(Failure::Device, name + ": " + u->second);
    values[name] = Value(name, language);
  }
  return {{"values", values}};
}

// Read again after writing `written`: the variables its refresh relations name, and those whose
// unit it is (a device converts them when the unit changes).
std::vector<std::string> WebDevice::Refreshed(const std::string& written) {
  std::set<std::string> names;
  auto refers = [&](const Json& list) {
    if (!list.is_array()) return false;
    for (const auto& r : list)
      if (r.value("name", "") == written) return true;
    return false;
  };
  auto add = [&](const Json& list) {
    if (!list.is_array()) return;
    for (const auto& r : list)
      if (r.value("kind", -1) == hart::kVariableKind) names.insert(r.value("name", ""));
  };
  for (const auto& relation : host_->Names(Kind::Relation)) {
    Json r = hostkit::BuildItemJson(*host_, Kind::Relation, relation);
    if (r.contains("right") && refers(r["right"])) add(r["left"]);
    if (r.contains("unit_variable") && r["unit_variable"].is_object() && r["unit_variable"].value("name", "") == written)
      add(r["members"]);
  }
  names.erase(written);
  std::vector<std::string> out;
  for (const auto& name : names)
    if (connection_->Link().ReadRoute(name)) out.push_back(name);
  return out;
}

Json WebDevice::Write(const std::string& name, const std::string& text, Language language) {
  auto& host = *host_;
  // Both checks happen before the edit session is created.
  if (!host.Find(name, hart::kVariableKind)) throw ApiError(Failure::BadInput, "unknown variable '" + name + "'");
  if (!connection_->Link().WriteRoute(name))
    throw ApiError(Failure::BadInput, name + " cannot be written: no write command of the device carries it");
  // Written as ddhost write does: the value read as a setting, the edit actions around one
  // checked write; what the actions say is collected for the page.
  std::ostringstream notes;
  hostkit::UnattendedUser user(&notes);
  auto editing = hostkit::MethodSession::Create(host, connection_->Channel(), user, language);
  editing->Install();
  hostkit::Written written;
  try {
    written = hostkit::EditVariable(*editing, name, hostkit::ParseValue(text));
  } catch (const hostkit::EntryRefused& e) {
    throw ApiError(Failure::BadInput, std::string(e.what()) + " (nothing sent)");
  } catch (const hostkit::DeviceError& e) {
    throw ApiError(Failure::Device, e.what());
  }
  Json refreshed = Json::object();
  // A failed refresh read is skipped, so that variable is left out of "refreshed".
  for (const auto& other : Refreshed(name)) {
    try {
      connection_->Link().Read(other);
    } catch (const hostkit::HostFailure&) {
      continue;  // shown as held; the view says so when it is not valid now
    }
    refreshed[other] = Value(other, language);
  }
  Json out = Value(name, language);
  out["warning"] = written.warning;
  std::vector<std::string> lines;
  std::string line;
  // Notes are split into lines and blank lines dropped.
  std::istringstream in(notes.str());
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  out["notes"] = lines;
  out["refreshed"] = refreshed;
  return out;
}

Json StatusWords(const hostkit::DeviceStatus& status) {
  // The summary's severity becomes a word, next to its list of conditions.
  hostkit::StatusSummary summary = hostkit::SummaryWhileMoreStatus(status);
  return {{"severity", std::string(hostkit::SeverityWord(summary.severity))}, {"conditions", summary.conditions}};
}

// Reads the status from the device. A device error becomes Failure::Device; the words, the raw
// status value and the full detail come back together.
Json WebDevice::Status(Language language) {
  hostkit::TextPicker texts(language);
  hostkit::DeviceStatus status;
  try {
    status = hostkit::ReadDeviceStatus(connection_->Link(), texts);
  } catch (const hostkit::DeviceError& e) {
    throw ApiError(Failure::Device, e.what());
  }
  Json out = StatusWords(status);
  out["device_status"] = status.device_status.value;
  out["detail"] = hostkit::DeviceStatusJson(status);
  return out;
}

namespace {

Json Shown(const hostkit::transfer::ShownValue& v) {
  return {{"value", v.value}, {"label", v.label}, {"text", v.text}, {"unit", v.unit}};
}

// An empty file name becomes "the file" in parse messages.
hostkit::transfer::ConfigurationFile ParseFile(const std::string& file_name, const std::string& text) {
  return hostkit::transfer::ParseConfiguration(file_name.empty() ? "the file" : file_name, text);
}

Json Plan(const hostkit::transfer::DownloadPlan& plan) {
  Json writes = Json::array(), skipped = Json::array();
  for (const auto& w : plan.writes)
    writes.push_back({{"name", w.name}, {"label", w.after.label}, {"before", Shown(w.before)}, {"after", Shown(w.after)}});
  for (const auto& k : plan.skipped) skipped.push_back({{"name", k.name}, {"reason", k.reason}});
  return {{"writes", writes}, {"skipped", skipped}, {"notice", plan.notice}};
}

}  // namespace

Json WebDevice::Save() { return hostkit::transfer::UploadConfiguration(connection_->Link()); }

// The device is uploaded with the file's `all` setting, so both sides cover the same set. Each
// difference carries its file side and device side, with null where one side has no value.
Json WebDevice::Compare(const std::string& file_name, const std::string& text, Language) {
  auto file = ParseFile(file_name, text);
  hostkit::transfer::UploadOptions options;
  options.all = file.all;
  auto device = hostkit::transfer::SnapshotOfUpload(*host_, hostkit::transfer::UploadConfiguration(connection_->Link(), options));
  // The file's side is computed on a host of its own: its values are not the device's.
  auto offline = hostkit::Host::Open(host_->Library());
  auto saved = hostkit::transfer::SnapshotOfFile(*offline, file);
  Json out = Json::array();
  auto side = [](const std::optional<hostkit::transfer::ShownValue>& v) { return v ? Shown(*v) : Json(); };
  for (const auto& d : hostkit::transfer::Compare(*host_, saved, device))
    out.push_back({{"name", d.name}, {"label", d.label}, {"file", side(d.left)}, {"device", side(d.right)}});
  return {{"differences", out}};
}

Json WebDevice::RestorePreview(const std::string& file_name, const std::string& text) {
  return Plan(hostkit::transfer::PlanDownload(connection_->Link(), ParseFile(file_name, text)));
}

// The plan is recomputed and compared with what the page previewed; any difference refuses before
// anything is sent. If a write fails partway, the message counts the writes done, e.g. "3 of 5
// values were written before".
Json WebDevice::Restore(const std::string& file_name, const std::string& text, const Json& previewed,
                        Language language) {
  auto plan = hostkit::transfer::PlanDownload(connection_->Link(), ParseFile(file_name, text));
  // Only what the user saw is written: each write's name and new value as the preview showed them.
  Json planned = Json::array();
  for (const auto& w : plan.writes) planned.push_back({{"name", w.name}, {"after", Shown(w.after)}});
  if (planned != previewed)
    throw ApiError(Failure::BadInput,
                   "the writes are no longer those of the preview (the file or the device changed): nothing sent, "
                   "preview again");
  Json written = Json::array();
  try {
    hostkit::transfer::ExecuteDownload(connection_->Link(), plan, [&](const auto& w, const hostkit::Written&) {
      written.push_back(Value(w.name, language));
    });
  } catch (const hostkit::DeviceError& e) {
    throw ApiError(Failure::Device, std::string("restore stopped: ") + e.what() + "; " + std::to_string(written.size()) +
                                        " of " + std::to_string(plan.writes.size()) + " values were written before");
  } catch (const hostkit::EntryRefused& e) {
    throw ApiError(Failure::BadInput, std::string("restore stopped: ") + e.what() + "; " +
                                          std::to_string(written.size()) + " of " + std::to_string(plan.writes.size()) +
                                          " values were written before");
  }
  Json out = Plan(plan);
  out["written"] = written;
  return out;
}

// The frame is copied, and a command number is parsed when the frame is non-empty. The log keeps
// at most kFrameLogSize records, dropping the oldest.
void WebDevice::Record(bool to_device, hostkit::comm::ByteView frame, const std::string& summary, double time) {
  FrameRecord record;
  record.time = time;
  record.to_device = to_device;
  record.summary = summary;
  record.wire.assign(frame.begin(), frame.end());
  if (!frame.empty()) {
    try {
      record.command = hostkit::comm::ParseFrame(frame).command;
    } catch (const std::exception&) {
      record.command = -1;  // unreadable: the summary says why
    }
  }
  std::lock_guard<std::mutex> guard(frames_mutex_);
  frames_.push_back(std::move(record));
  while (frames_.size() > kFrameLogSize) frames_.pop_front();
}

// Example: with 10 frames and last = 3, frames 7 to 9 are returned. last = 0 returns none.
Json WebDevice::Frames(std::size_t last) {
  std::lock_guard<std::mutex> guard(frames_mutex_);
  Json out = Json::array();
  std::size_t from = frames_.size() > last ? frames_.size() - last : 0;
  for (std::size_t i = from; i < frames_.size(); ++i) {
    const auto& f = frames_[i];
    out.push_back({{"time", f.time},
                   {"direction", f.to_device ? "request" : "reply"},
                   {"command", f.command < 0 ? Json() : Json(f.command)},
                   {"summary", f.summary},
                   {"hex", hostkit::comm::Hex(f.wire)}});
  }
  return {{"frames", out}};
}

std::string WebDevice::Capture() {
  // Frames are copied under the lock, so writing the file does not block Record.
  std::deque<FrameRecord> frames;
  {
    std::lock_guard<std::mutex> guard(frames_mutex_);
    frames = frames_;
  }
  // The capture writer writes files: one of the server's own, private, removed at once.
  char path[] = "/tmp/ddhost-capture-XXXXXX";
  // mkstemp creates the file with a unique name, readable only by its owner; the descriptor is
  // closed because the writer opens the path itself.
  int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("cannot create a temporary capture file");
  close(fd);
  std::string bytes;
  try {
    // Times start from the first frame, or 0 when there are none. Empty frames are skipped, and
    // the writer is closed at the last written frame's time.
    double start = frames.empty() ? 0 : frames.front().time;
    auto writer = hostkit::comm::CaptureWriter::Create(path, start);
    double last = start;
    for (const auto& f : frames) {
      if (f.wire.empty()) continue;
      if (f.to_device) {
        writer->Request(f.wire, f.time);
      } else {
        writer->Reply(f.wire, f.time);
      }
      last = f.time;
    }
    writer->Close(last);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
  } catch (...) {
    // The file is removed on failure as on success.
    std::remove(path);
    throw;
  }
  std::remove(path);
  return bytes;
}

// Closes the connection.
void WebDevice::Close() { connection_->Close(); }

}  // namespace ddhost::web
