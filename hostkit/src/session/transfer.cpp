/*
 * Moves a device's configuration between the device and a JSON file, and compares configurations.
 * Rules decides which variables make up the configuration: the upload menus plus the unit
 * variables that govern them. It also decides which variables must never be written and in what
 * order the rest are written. Upload reads the identity and the values within one link call.
 * Download checks the whole file first, compares identities and reads the current values. It then
 * simulates each write in the host in dependency order, putting the host's values back afterwards,
 * and ExecuteDownload sends the planned writes. WriteFileAtomically saves a file through a
 * temporary file and a rename.
 */
#include "hostkit/session/transfer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <unordered_set>

#include "hostkit/base/input_file.hpp"
#include "hostkit/wire/codec.hpp"
#include "hostkit/language.hpp"
#include "hostkit/routes.hpp"
#include "hostkit/value_text.hpp"

namespace hostkit::transfer {

namespace fs = std::filesystem;
using hart::Variant;

namespace {

// The device's upload menu for its parameters; the offline one is standard menu entry 1.
constexpr std::string_view kUploadMenu = "upload_variables";
constexpr std::int32_t kOfflineUploadEntry = 1;

// Pairs a variable class with the reason NeverDownloaded gives for refusing it.
struct ClassRule {
  std::int32_t code;
  std::string_view reason;
};
// Never written, whatever else the variable is.
constexpr ClassRule kNeverWrittenClasses[] = {
    {hart::kHartClass, "protocol and identity data, not configuration"},  // a polling address could lose the device
    {hart::kDiagnosticClass, "diagnostic data, not configuration"},
    {hart::kServiceClass, "a simulation value, not configuration"},
    {hart::kLocalClass, "held by the host, not by the device"},
};

// Configuration-class variables that only the device's meaning keeps out of a download. One row
// a rule; `value` limits a row to that value.
struct DeviceRule {
  std::string_view variable;
  // With no value the row refuses any value; otherwise it refuses only the file value equal to
  // that integer.
  std::optional<std::int32_t> value;
  std::string_view reason;
};
constexpr DeviceRule kDeviceRules[] = {
    // The service access code: writing it opens (or closes) the service parameters.
    {"vh89_security_locking", std::nullopt, "the service access code, not configuration"},
    // Any write resets every parameter to its factory value.
    {"vh95_default_values", std::nullopt, "an action (reset to factory values), not configuration"},
    // Operating mode 7 drives the outputs from a simulation value.
    {"vh80_operating_mode", 7, "would put the device into simulation"},
    // Entry 4 clears the linearization table.
    {"vh20_type_of_lin", 4, "an action (clears the linearization table), not configuration"},
    // Writable only in the recording evaluation modes, where a write starts an echo recording.
    {"vh31_auto_suppr_range", std::nullopt, "an action (starts an echo recording), not configuration"},
};

// The identity variables of commands 0 and 13.
struct IdentityField {
  std::string_view variable;
  // A pointer to a member, so ReadIdentity and the JSON code can fill each field in one loop.
  std::int64_t DeviceIdentity::*field;
};
constexpr IdentityField kIdentityFields[] = {
    {"manufacturer_id", &DeviceIdentity::manufacturer},
    {"device_type", &DeviceIdentity::device_type},
    {"transmitter_revision", &DeviceIdentity::device_revision},
    {"device_id", &DeviceIdentity::device_id},
};
// The tag is read and reported with the identity, but PlanDownload never compares it.
constexpr std::string_view kTagVariable = "tag";

// Rebuilding before fetching makes conditional attributes such as handling and class reflect the
// values the host holds now.
hart::Ref<hart::IVariable> Built(Host& host, const std::string& variable) {
  host.Rebuild(Kind::Variable, variable);
  return host.Variable(variable);
}

bool HasClass(const hart::Ref<hart::IVariable>& v, std::int32_t code) {
  // This is false when the variable has no class flags or does not state the class.
  auto flags = v->ClassFlags();
  return flags && flags->Class(code).value_or(false);
}

bool Valid(Host& host, const std::string& variable) {
  hart::Object obj(host.Variable(variable).shared());
  // Validity is computed from the values the host holds at the time of the call, so the result
  // changes as simulated writes are applied.
  return host.DataModel()->ComputeVarValidity(host.AsKernel(), host.AsComponentModel(), variable, obj);
}

// Collects the variables of a menu and its sub-menus, depth first, each once.
void CollectMenu(Host& host, const std::string& menu, std::set<std::string>& menus_seen,
                 std::vector<std::string>& out, std::set<std::string>& seen) {
  // The sets are shared across calls. A menu reached twice, or through a cycle, is walked once,
  // and a variable already collected is not added again. An unknown menu adds nothing.
  if (!host.Find(menu, hart::kMenuKind) || !menus_seen.insert(menu).second) return;
  for (const auto& reference : MenuEntries(host.Build<hart::IMenu>(Kind::Menu, menu))) {
    if (!reference) continue;
    std::string name = reference->Name();
    if (reference->Kind() == hart::kMenuKind) {
      CollectMenu(host, name, menus_seen, out, seen);
    } else if (reference->Kind() == hart::kVariableKind && host.Find(name, hart::kVariableKind) &&
               seen.insert(name).second) {
      out.push_back(name);
    }
  }
}

std::string Now() {
  auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

// Shows at most 40 characters, with control characters as \xNN; a tab becomes \x09. Longer text
// ends in "...".
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out;
  for (char c : text.substr(0, kShown)) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  if (text.size() > kShown) out += "...";
  return out;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why) { throw FileRefused(path + ": " + why); }

DeviceIdentity IdentityOf(const std::string& path, const Json& device) {
  DeviceIdentity id;
  // The four numbers are required whole numbers, and any lack refuses the file; a tag that is not
  // text is ignored.
  if (!device.is_object()) Refuse(path, "\"device\" must be an object");
  auto number = [&](std::string_view key) -> std::int64_t {
    auto it = device.find(std::string(key));
    if (it == device.end() || !it->is_number_integer()) Refuse(path, "\"device\" lacks the whole number \"" + std::string(key) + "\"");
    return it->get<std::int64_t>();
  };
  id.manufacturer = number("manufacturer_id");
  id.device_type = number("device_type");
  id.device_revision = number("device_revision");
  id.device_id = number("device_id");
  if (auto tag = device.find("tag"); tag != device.end() && tag->is_string()) id.tag = tag->get<std::string>();
  return id;
}

// The file's value as the host holds it, its number checked against the variable's type before it
// is converted: nothing is cut to fit.
Variant ValueFromFile(Host& host, const std::string& path, const std::string& name, const Json& value) {
  // Strings and floating-point numbers pass through unchecked; only integers are checked against
  // the variable's type.
  if (value.is_string()) return Variant::Str(value.get<std::string>());
  if (!value.is_number()) Refuse(path, name + ": the value is neither a number nor a text");
  if (value.is_number_float()) return Variant::R8(value.get<double>());
  comm::WireType type;
  {
    auto type_spec = Built(host, name)->TypeSpec();
    try {
      type = comm::WireTypeOf(type_spec, name);
    } catch (const comm::CodecError& e) {
      // A type that has no wire form refuses the whole file.
      Refuse(path, e.what());
    }
  }
  // Only integer wire types get the range check. Float, packed ASCII and date types take any
  // integer that converts below.
  bool whole = type.code != hart::TypeCode::Float && type.code != hart::TypeCode::PackedAscii &&
               type.code != hart::TypeCode::Date;
  // Whether the number fits a signed 32-bit integer, tested according to how the JSON holds it.
  bool fits_i4 = value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT32_MAX
                                            : value.get<std::int64_t>() >= INT32_MIN && value.get<std::int64_t>() <= INT32_MAX;
  if (whole) {
    auto range = comm::RangeOf(type);
    // For example, if the range is 0 to 255, the value 300 is refused with a message naming the
    // type's size and bounds.
    bool in_range = value.is_number_unsigned()
                        ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(range.high)
                        : value.get<std::int64_t>() >= range.low && value.get<std::int64_t>() <= range.high;
    if (!in_range) {
      Refuse(path, name + ": " + value.dump() + " is out of range of its " + std::to_string(comm::WireSize(type)) +
                       "-byte " + (type.code == hart::TypeCode::Signed ? "signed" : "unsigned") + " type (" +
                       std::to_string(range.low) + " to " + std::to_string(range.high) + ")");
    }
  }
  // A number within the signed 32-bit range is held as I4.
  if (fits_i4) return Variant::I4(static_cast<std::int32_t>(value.get<std::int64_t>()));
  if (whole) return Variant::R8(static_cast<double>(value.get<std::int64_t>()));  // the upper half of 4 bytes
  // For non-integer types, a number beyond 32 bits is held as a double.
  return Variant::R8(value.is_number_unsigned() ? static_cast<double>(value.get<std::uint64_t>())
                                                : static_cast<double>(value.get<std::int64_t>()));
}

}  // namespace

// ---- rules ----------------------------------------------------------------------------------

Rules::Rules(Host& host) : host_(host) {
  // configuration_ receives the device's upload menu first, then the standard offline upload menu.
  // The shared sets keep the second menu from repeating names from the first.
  std::set<std::string> menus_seen, seen;
  CollectMenu(host, std::string(kUploadMenu), menus_seen, configuration_, seen);
  CollectMenu(host, host.KernelInformation()->StdMenuEntry(kOfflineUploadEntry), menus_seen, configuration_, seen);
  // A value means nothing without its unit: the unit variables of the unit relations that govern
  // a listed variable belong to the configuration too.
  for (const auto& name : host.Names(Kind::Relation)) {
    auto unit = hart::TryAs<hart::IUnitRelation>(host.Build(Kind::Relation, name));
    // Relations that are not unit relations, or that lack a unit variable or members, add nothing.
    if (!unit || !unit->UnitVariable() || !unit->Members()) continue;
    auto members = unit->Members();
    for (std::int32_t i = 0; i < members->Count(); ++i) {
      // One listed member is enough to add the unit variable, once; break stops the scan at the
      // first match.
      if (!seen.count(members->Item(i)->Name())) continue;
      if (seen.insert(unit->UnitVariable()->Name()).second) configuration_.push_back(unit->UnitVariable()->Name());
      break;
    }
  }
  // Menu positions follow configuration_, and catalog positions follow the host's variable order;
  // Position combines both.
  for (std::size_t i = 0; i < configuration_.size(); ++i) menu_position_[configuration_[i]] = i;
  auto catalog = host.Names(Kind::Variable);
  for (std::size_t i = 0; i < catalog.size(); ++i) catalog_position_[catalog[i]] = i;
}

std::size_t Rules::Position(const std::string& variable) const {
  if (auto m = menu_position_.find(variable); m != menu_position_.end()) return m->second;
  auto c = catalog_position_.find(variable);
  // Variables outside the configuration rank after it, by catalog order, and unknown names rank
  // last. With 10 configuration variables, catalog index 3 gives 13.
  return configuration_.size() + (c == catalog_position_.end() ? catalog_position_.size() : c->second);
}

// The checks run in a fixed order and the first reason found is returned; nullopt leaves the
// variable as a write candidate.
std::optional<std::string> Rules::NeverDownloaded(const std::string& variable, const Json& value) const {
  auto v = Built(host_, variable);
  for (const auto& rule : kNeverWrittenClasses)
    if (HasClass(v, rule.code)) return std::string(rule.reason);
  // The upload menus name what the device counts as its configuration, the class aside.
  if (!InConfiguration(variable)) {
    if (HasClass(v, hart::kDynamicClass)) return "a measured value, not configuration";
    if (!HasClass(v, hart::kDeviceClass)) return "not device configuration";
  }
  // This applies only when read handling is explicitly off and write handling explicitly on; an
  // unstated handling matches neither side.
  if (v->Handling(hart::kReadHandling) == false && v->Handling(hart::kWriteHandling) == true) return "an action, not configuration";
  for (const auto& rule : kDeviceRules) {
    if (rule.variable != variable) continue;
    // vh80_operating_mode with value 7 is refused, while any other integer passes this row. A
    // non-integer value never matches a row that has a value.
    if (!rule.value || (value.is_number_integer() && value.get<std::int64_t>() == *rule.value)) return std::string(rule.reason);
  }
  if (!host_.Routes().Write(variable)) return "read-only: no write command carries it";
  return std::nullopt;
}

bool Rules::Measured(const std::string& variable) const {
  // Configuration variables never count as measured, whatever their class.
  if (InConfiguration(variable)) return false;
  auto v = Built(host_, variable);
  return HasClass(v, hart::kDynamicClass);
}

std::vector<std::string> Rules::DownloadOrder(const std::vector<std::string>& variables) const {
  // Edges are added only between two different variables of the given set, so outside names never
  // constrain the order.
  std::map<std::string, std::set<std::string>> before;  // variable -> variables of the set written before it
  std::set<std::string> in_set(variables.begin(), variables.end());
  auto depends = [&](const std::string& earlier, const std::string& later) {
    if (earlier != later && in_set.count(earlier) && in_set.count(later)) before[later].insert(earlier);
  };
  // A unit variable before what it governs.
  std::vector<std::pair<std::string, std::string>> refreshes;
  for (const auto& name : host_.Names(Kind::Relation)) {
    auto obj = host_.Build(Kind::Relation, name);
    if (auto unit = hart::TryAs<hart::IUnitRelation>(obj)) {
      auto unit_variable = unit->UnitVariable();
      auto members = unit->Members();
      // Each member of a unit relation is written after its unit variable. A missing unit variable
      // or member list makes n = 0.
      for (std::int32_t i = 0, n = members && unit_variable ? members->Count() : 0; i < n; ++i)
        depends(unit_variable->Name(), members->Item(i)->Name());
    } else if (auto refresh = hart::TryAs<hart::IRefreshRelation>(obj)) {
      auto triggers = refresh->Right();
      auto refreshed = refresh->Left();
      for (std::int32_t t = 0, nt = triggers ? triggers->Count() : 0; t < nt; ++t)
        for (std::int32_t r = 0, nr = refreshed ? refreshed->Count() : 0; r < nr; ++r)
          refreshes.emplace_back(triggers->Item(t)->Name(), refreshed->Item(r)->Name());
    }
  }
  // What the driver reads to compute a variable's limits, entries, handling and validity, with
  // its table element selected as its write selects it.
  for (const auto& name : variables) {
    std::optional<HeldValue> index;
    // The table element is selected as the variable's write would select it, and restored before
    // the next variable.
    if (auto route = host_.Routes().Write(name)) index = SelectElement(host_, *route);
    // reads is created before the rebuild and the validity check, so its names cover what those
    // two steps resolve; each one in the set is written before name.
    Host::ResolvedVariables reads(host_);
    host_.Rebuild(Kind::Variable, name);
    // The result is not used; the call is made for what it resolves.
    Valid(host_, name);
    if (index) index->Restore();
    for (const auto& read : reads.Names()) depends(read, name);
  }
  // A trigger before what it refreshes (writing it changes them), unless the other must go first
  // for one of the reasons above.
  for (const auto& [trigger, refreshed] : refreshes) {
    auto reverse = before.find(trigger);
    // A refresh edge is skipped when the refreshed variable must already come before the trigger,
    // which avoids a direct two-way cycle.
    if (reverse == before.end() || !reverse->second.count(refreshed)) depends(trigger, refreshed);
  }
  // Base order, each variable preceded by what it depends on (a cycle is cut where it closes).
  std::vector<std::string> base(variables);
  // A stable sort by Position, so variables that tie keep their input order.
  std::stable_sort(base.begin(), base.end(),
                   [&](const std::string& a, const std::string& b) { return Position(a) < Position(b); });
  std::vector<std::string> order;
  std::set<std::string> placed, visiting;
  // A depth-first walk: predecessors are placed first, in Position order. A name already on the
  // current path returns without being placed, which cuts a cycle. With a before b and b before a,
  // placing a reaches b, b's visit to a returns, then b and a are placed.
  std::function<void(const std::string&)> place = [&](const std::string& name) {
    if (placed.count(name) || !visiting.insert(name).second) return;
    if (auto deps = before.find(name); deps != before.end()) {
      std::vector<std::string> earlier(deps->second.begin(), deps->second.end());
      std::stable_sort(earlier.begin(), earlier.end(),
                       [&](const std::string& a, const std::string& b) { return Position(a) < Position(b); });
      for (const auto& e : earlier) place(e);
    }
    visiting.erase(name);
    placed.insert(name);
    order.push_back(name);
  };
  for (const auto& name : base) place(name);
  return order;
}

// ---- upload ---------------------------------------------------------------------------------

DeviceIdentity ReadIdentity(comm::DeviceLink& link) {
  std::vector<std::string> names;
  for (const auto& f : kIdentityFields) names.emplace_back(f.variable);
  names.emplace_back(kTagVariable);
  // The four identity variables and the tag are read together. If any of them is unavailable,
  // DeviceError names the first entry in unavailable.
  auto unavailable = link.ReadMany(names).unavailable;
  if (!unavailable.empty())
    throw DeviceError("the device's identity: " + unavailable.begin()->first + ": " + unavailable.begin()->second);
  Host& host = link.HostObject();
  DeviceIdentity id;
  // The values come from the host after the read, converted to integers.
  for (const auto& f : kIdentityFields) id.*f.field = host.Value(f.variable).ToInteger();
  id.tag = Trimmed(host.Value(kTagVariable).ToDisplayString());
  return id;
}

Json DeviceIdentityJson(const DeviceIdentity& id) {
  return Json{{"manufacturer_id", id.manufacturer}, {"device_type", id.device_type},
              {"device_revision", id.device_revision}, {"device_id", id.device_id}, {"tag", id.tag}};
}

// Texts, unit and label are taken in English; the value is the held variant as JSON.
ShownValue Show(Host& host, const std::string& variable) {
  ShownValue shown;
  shown.text = Trimmed(ValueText(host, variable, Language::English));  // builds the variable
  shown.unit = UnitText(host, variable, Language::English);
  auto v = host.Variable(variable);
  shown.value = VariantJson(v->Value());
  shown.label = Trimmed(PickLanguage(v->Label().value_or(""), Language::English));
  return shown;
}

Json UploadConfiguration(comm::DeviceLink& link, const UploadOptions& options) {
  Host& host = link.HostObject();
  Rules rules(host);
  std::vector<std::string> names;
  for (const auto& name : rules.Configuration())
    if (link.ReadRoute(name)) names.push_back(name);
  if (options.all) {
    std::set<std::string> listed(names.begin(), names.end());
    // With options.all, every other readable variable follows the configuration variables, in the
    // link's order.
    for (const auto& name : link.ReadableVariables())
      if (!listed.count(name)) names.push_back(name);
  }
  // One call: what the identity's replies brought is not read again.
  comm::DeviceLink::Call call(link);
  DeviceIdentity identity = ReadIdentity(link);
  comm::ReadOptions read;
  // Variables that are not valid now are not read. They are listed under unavailable with
  // kNotValidNow, next to those the device refused.
  read.skip_not_valid = true;
  read.progress = options.progress;
  auto report = link.ReadMany(names, read);
  auto& unavailable = report.unavailable;
  for (const auto& name : report.not_valid) unavailable[name] = std::string(kNotValidNow);
  Json values = Json::object(), missing = Json::object();
  for (const auto& name : names) {
    if (auto u = unavailable.find(name); u != unavailable.end()) {
      missing[name] = u->second;
      continue;
    }
    ShownValue shown = Show(host, name);
    values[name] = Json{{"value", shown.value}, {"text", shown.text}, {"unit", shown.unit}, {"label", shown.label}};
  }
  auto info = host.KernelInformation();
  Json document;
  document["format"] = kFormatName;
  document["format_version"] = kFormatVersion;
  // options.now lets a caller fix the time stamp; otherwise the current UTC time to the second is
  // used.
  document["created"] = options.now ? options.now() : Now();
  document["driver"] = Json{{"name", info->DeviceName()}, {"description", info->DeviceDescription()},
                            {"version", info->GetLocalVersion()}, {"library", info->ServerName()}};
  document["device"] = DeviceIdentityJson(identity);
  // ParseConfiguration reads this field back into file.all, treating any value other than "all" as
  // false.
  document["set"] = options.all ? "all" : "configuration";
  document["values"] = std::move(values);
  document["unavailable"] = std::move(missing);
  return document;
}

void WriteFileAtomically(const std::string& path, std::string_view text) {
  auto fail = [&](const std::string& what) { throw HostFailure("cannot write " + path + ": " + what); };
  fs::path target(path);
  std::error_code ec;
  // A symlink is resolved, so the link is kept and the file it points to is replaced.
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(target, ec);
    if (ec) fail(ec.message());
  }
  auto status = fs::status(target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) fail("not a regular file");
  // The temporary file sits in the target's folder, so the rename stays within one file system.
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the XXXXXX and opens the file exclusively; a failure throws before there is
  // anything to clean up.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) fail(std::strerror(errno));
  // From here on a failure closes and removes the temporary file before throwing.
  auto abandon = [&](const std::string& what) {
    ::close(fd);
    ::unlink(temp.c_str());
    fail(what);
  };
  // The permission bits the file has, or those a new file gets.
  mode_t mode = 0;
  // An existing file keeps its permission bits. A new file gets 0666 less the umask, which can
  // only be read by setting it and restoring it.
  if (struct stat st{}; ::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) abandon(std::strerror(errno));
  // Short writes continue from where they stopped, and EINTR retries; zero bytes written is
  // treated as a failure.
  for (std::size_t written = 0; written < text.size();) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) abandon(std::strerror(errno));
    written += static_cast<std::size_t>(n);
  }
  // The data is synced before the rename, so the name never points at a file whose contents were
  // not yet on disk.
  if (::fsync(fd) != 0) abandon(std::strerror(errno));
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    fail(std::strerror(errno));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    fail(std::strerror(error));
  }
  // Syncing the folder makes the rename itself durable; a failure to open or sync the folder is
  // ignored.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// ---- reading a file -------------------------------------------------------------------------

ConfigurationFile ReadConfigurationFile(const std::string& path) {
  // The read is bounded by kMaxFileBytes. Each problem becomes a refusal, and since Refuse never
  // returns, no case falls through to the next.
  auto read = ReadBoundedFile(path, kMaxFileBytes);
  if (const auto* problem = std::get_if<FileProblem>(&read)) {
    switch (problem->kind) {
      case FileProblem::Kind::kMissing:
      case FileProblem::Kind::kCannotRead: Refuse(path, std::strerror(problem->error));
      case FileProblem::Kind::kNotAFile: Refuse(path, "not a regular file");
      // The limit is shown in MiB by shifting 20 bits; 8388608 bytes would read as 8.
      case FileProblem::Kind::kTooLarge: Refuse(path, "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    }
  }
  return ParseConfiguration(path, std::get<std::string>(read));
}

ConfigurationFile ParseConfiguration(const std::string& path, std::string_view text) {
  // A std::map-backed document: keys are found in logarithmic time, whatever their number. The
  // callback notes the key being read (for messages) and refuses a variable named twice.
  std::string key_at_depth[3];
  std::unordered_set<std::string> names;
  bool duplicate = false;
  auto callback = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth >= 1 && depth <= 3) {
      key_at_depth[depth - 1] = parsed.get<std::string>();
      // Duplicates are tracked only for keys directly under "values". Once one is seen, the
      // callback discards every later element, and the file is refused after parsing.
      if (depth == 2 && key_at_depth[0] == "values" && !names.insert(key_at_depth[1]).second) duplicate = true;
    }
    return !duplicate;
  };
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text.begin(), text.end(), callback);
  } catch (const nlohmann::json::out_of_range&) {
    std::string where = key_at_depth[0] == "values" && !key_at_depth[1].empty() ? "the value of '" + Quoted(key_at_depth[1]) + "'"
                                                                                  : "key '" + Quoted(key_at_depth[0]) + "'";
    Refuse(path, where + " is a number beyond what the host can hold");
  } catch (const nlohmann::json::exception& e) {
    Refuse(path, std::string("not valid JSON: ") + e.what());
  }
  if (duplicate) Refuse(path, "'" + Quoted(key_at_depth[1]) + "' is given twice");
  if (!document.is_object() || !document.contains("values") || !document["values"].is_object())
    Refuse(path, "expected an object with \"values\" (as upload writes it)");
  ConfigurationFile file;
  file.path = path;
  // When the key is absent, the default format_version of ConfigurationFile stays.
  if (auto version = document.find("format_version"); version != document.end()) {
    if (!version->is_number_integer() || version->get<std::int64_t>() < 1)
      Refuse(path, "\"format_version\" must be a whole number from 1");
    if (version->get<std::int64_t>() > kFormatVersion)
      Refuse(path, "format version " + version->dump() + " is newer than this host reads (" + std::to_string(kFormatVersion) + ")");
    file.format_version = static_cast<int>(version->get<std::int64_t>());
  }
  // From version 2 a device identity is required; a missing "set" counts as "all".
  if (file.format_version >= 2) {
    if (!document.contains("device")) Refuse(path, "lacks \"device\", the identity of the device it was read from");
    file.device = IdentityOf(path, document["device"]);
    file.all = document.value("set", "all") == "all";
  }
  file.values.reserve(document["values"].size());
  for (auto& item : document["values"].items()) {
    const auto& entry = item.value();
    ConfigurationFile::Entry e;
    e.name = item.key();
    // An object entry must carry "value", and its texts are optional, a non-string text counting
    // as absent. Any other entry is taken as the bare value.
    if (entry.is_object()) {
      if (!entry.contains("value")) Refuse(path, "'" + Quoted(e.name) + "' has no \"value\"");
      e.value = Json(entry["value"]);
      auto text_of = [&](const char* key) -> std::optional<std::string> {
        auto it = entry.find(key);
        if (it == entry.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
      };
      e.label = text_of("label");
      e.text = text_of("text");
      e.unit = text_of("unit");
    } else {
      e.value = Json(entry);
    }
    file.values.push_back(std::move(e));
  }
  return file;
}

// ---- download -------------------------------------------------------------------------------

DownloadPlan PlanDownload(comm::DeviceLink& link, const ConfigurationFile& file) {
  Host& host = link.HostObject();
  DownloadPlan plan;
  // Every name is checked before anything is read, so an unknown variable refuses the file at
  // once.
  for (const auto& entry : file.values)
    if (!host.Find(entry.name, hart::kVariableKind)) Refuse(file.path, "unknown variable '" + Quoted(entry.name) + "'");
  // A number its variable's type cannot carry makes the whole file doubtful, skipped or not.
  for (const auto& entry : file.values)
    if (!entry.value.is_null()) ValueFromFile(host, file.path, entry.name, entry.value);

  comm::DeviceLink::Call call(link);
  DeviceIdentity device = ReadIdentity(link);
  if (file.device) {
    const auto& from = *file.device;
    // A different manufacturer or device type refuses the file. A different id or revision only
    // produces a notice. Files without a device identity skip both checks.
    if (from.manufacturer != device.manufacturer || from.device_type != device.device_type) {
      Refuse(file.path, "comes from another device type (manufacturer " + std::to_string(from.manufacturer) +
                            ", device type " + std::to_string(from.device_type) + "); this device is manufacturer " +
                            std::to_string(device.manufacturer) + ", device type " + std::to_string(device.device_type));
    }
    if (from.device_id != device.device_id || from.device_revision != device.device_revision) {
      plan.notice = file.path + " was read from device id " + std::to_string(from.device_id) + " (tag " + from.tag +
                    ", revision " + std::to_string(from.device_revision) + "); writing it to device id " +
                    std::to_string(device.device_id) + " (tag " + device.tag + ", revision " +
                    std::to_string(device.device_revision) + ")";
    }
  }

  Rules rules(host);
  std::map<std::string, const Json*> given;
  std::vector<std::string> candidates;
  for (const auto& entry : file.values) {
    // A null value is neither written nor listed as skipped.
    if (entry.value.is_null()) continue;
    if (auto why = rules.NeverDownloaded(entry.name, entry.value)) {
      plan.skipped.push_back({entry.name, *why});
      continue;
    }
    // given points into file.values, which outlives the plan's loop below.
    given[entry.name] = &entry.value;
    candidates.push_back(entry.name);
  }
  // The device's values now: what each write replaces, and the ground the checks start from.
  // A value the device does not give now (service parameters while service access is closed)
  // it would not take either. What is not valid now is read all the same: the values written
  // before it may make it valid.
  auto unavailable = link.ReadMany(candidates).unavailable;
  std::vector<std::string> readable;
  for (const auto& name : candidates) {
    if (auto u = unavailable.find(name); u != unavailable.end()) {
      plan.skipped.push_back({name, "not available from the device now (" + u->second + ")"});
    } else {
      readable.push_back(name);
    }
  }
  candidates = std::move(readable);
  std::map<std::string, ShownValue> before;
  std::map<std::string, Variant> held;
  // before keeps what the device shows now, for the plan's report; held keeps the raw values
  // PutBack restores.
  for (const auto& name : candidates) {
    before[name] = Show(host, name);
    held[name] = host.Value(name);
  }
  // Each value is checked with the values before it held as they will be written; the host's
  // values are put back afterwards, whatever happens.
  struct PutBack {
    Host& host;
    std::map<std::string, Variant>& held;
    // Runs on return or on a throw, so the simulated writes below never remain in the host.
    ~PutBack() {
      for (const auto& [name, value] : held) host.SetValue(name, value);
    }
  } put_back{host, held};
  for (const auto& name : rules.DownloadOrder(candidates)) {
    Variant value = ValueFromFile(host, file.path, name, *given[name]);
    auto route = host.Routes().Write(name);
    std::optional<HeldValue> index;
    if (route) index = SelectElement(host, *route);
    auto v = Built(host, name);
    // A variable counts as writable unless its write handling is explicitly off, judged after the
    // earlier simulated writes.
    bool writable = v->Handling(hart::kWriteHandling) != false;
    bool valid = Valid(host, name);
    // The element is restored only after handling and validity were computed with it selected.
    if (index) index->Restore();
    if (!valid) {
      plan.skipped.push_back({name, "not valid with the values written before it"});
      continue;
    }
    if (!writable) {
      plan.skipped.push_back({name, "read-only with the values written before it"});
      continue;
    }
    Variant checked;
    try {
      checked = CheckWrite(host, name, value, Language::English);
    } catch (const EntryRefused& e) {
      // A value the variable refuses makes the whole file refused, not just the entry skipped.
      Refuse(file.path, e.what());
    }
    // The checked value is set in the host, so later variables are validated and checked against
    // it.
    host.SetValue(name, checked);
    PlannedWrite write{name, checked, before[name], Show(host, name)};
    plan.writes.push_back(std::move(write));
  }
  return plan;
}

void ExecuteDownload(comm::DeviceLink& link, const DownloadPlan& plan,
                     const std::function<void(const PlannedWrite&, const Written&)>& done) {
  // Writes are sent in plan order; done, when given, sees each result, and this function does not
  // check it.
  for (const auto& write : plan.writes) {
    Written w = link.Write(write.name, write.value);
    if (done) done(write, w);
  }
}

// ---- compare --------------------------------------------------------------------------------

Snapshot SnapshotOfFile(Host& host, const ConfigurationFile& file) {
  std::map<std::string, ShownValue> shown;
  bool texts_missing = false;
  for (const auto& entry : file.values) {
    if (!host.Find(entry.name, hart::kVariableKind)) Refuse(file.path, "unknown variable '" + Quoted(entry.name) + "'");
    // A single entry that lacks any text marks the whole file as older.
    if (!entry.text || !entry.unit || !entry.label) texts_missing = true;
  }
  if (texts_missing) {
    // An older file: its texts as the host shows its values, the file's unit variables included.
    for (const auto& entry : file.values)
      if (!entry.value.is_null()) host.SetValue(entry.name, ValueFromFile(host, file.path, entry.name, entry.value));
  }
  for (const auto& entry : file.values) {
    if (entry.value.is_null()) continue;
    ShownValue s;
    // Entries that carry all three texts keep the file's texts; the others are shown from the host
    // but keep the file's value.
    if (entry.text && entry.unit && entry.label) {
      s = {entry.value, *entry.label, *entry.text, *entry.unit};
    } else {
      s = Show(host, entry.name);
      s.value = entry.value;
    }
    shown[entry.name] = std::move(s);
  }
  Snapshot snapshot;
  // The snapshot follows the host's variable order, whatever the file's order.
  for (const auto& name : host.Names(Kind::Variable))
    if (auto it = shown.find(name); it != shown.end()) snapshot.values.emplace_back(name, std::move(it->second));
  return snapshot;
}

Snapshot SnapshotOfUpload(Host& host, const Json& upload) {
  // The upload document goes through the same parser as a file, with "the device" standing in for
  // the path in messages.
  return SnapshotOfFile(host, ParseConfiguration("the device", upload.dump()));
}

// Walks every host variable present in either snapshot and keeps those whose values differ or that
// only one side has. Measured variables are left out unless dynamic is set.
std::vector<Difference> Compare(Host& host, const Snapshot& left, const Snapshot& right, bool dynamic) {
  Rules rules(host);
  std::map<std::string, const ShownValue*> l, r;
  for (const auto& [name, v] : left.values) l[name] = &v;
  for (const auto& [name, v] : right.values) r[name] = &v;
  std::vector<Difference> out;
  for (const auto& name : host.Names(Kind::Variable)) {
    auto a = l.find(name), b = r.find(name);
    if (a == l.end() && b == r.end()) continue;
    if (a != l.end() && b != r.end() && a->second->value == b->second->value) continue;
    if (!dynamic && rules.Measured(name)) continue;
    Difference d;
    d.name = name;
    if (a != l.end()) d.left = *a->second;
    if (b != r.end()) d.right = *b->second;
    // The label comes from the left side when it exists, otherwise from the right.
    d.label = d.left ? d.left->label : d.right->label;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace hostkit::transfer
