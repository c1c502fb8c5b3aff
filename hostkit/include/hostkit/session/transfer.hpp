// Moving a device's configuration to a file and back: which variables are its configuration and
// in which order they are written (both from the device description), the upload document, the
// checked download plan, and comparing two configurations. Every host (ddhost, the web page)
// shares these; they print nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/entries.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/host.hpp"
#include "hostkit/model_json.hpp"

namespace hostkit::transfer {

// The upload document's format (docs/device.md). Version 1 is the older values-only file.
inline constexpr std::string_view kFormatName = "ddhost configuration";
inline constexpr int kFormatVersion = 2;
// A configuration file larger than this is refused before it is read.
inline constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// A file that cannot be used: not there, not a regular file, too large, not JSON, not an upload,
// from another device type, a value its variable does not take. Bad input: nothing was sent.
class FileRefused : public EntryRefused {
 public:
  using EntryRefused::EntryRefused;
};

// What the device description says about transfer: its configuration (the variables its own
// upload menus list, in menu order), what is never downloaded, and the order of writing.
class Rules {
 public:
  explicit Rules(Host& host);  // builds the upload menus

  const std::vector<std::string>& Configuration() const { return configuration_; }
  bool InConfiguration(const std::string& variable) const { return menu_position_.count(variable) > 0; }

  // Why a variable with this value is never downloaded; nothing for a candidate. From the model
  // (classes, handling, write commands, upload menus) and the host's table of device rules.
  std::optional<std::string> NeverDownloaded(const std::string& variable, const Json& value) const;

  // A measured value: the dynamic class, unless an upload menu lists the variable.
  bool Measured(const std::string& variable) const;

  // The order in which `variables` are written: the base order (upload menus first, in menu
  // order, then catalog order), except that a variable goes after every variable of the set it
  // depends on: the unit variable of a unit relation that governs it, the trigger of a refresh
  // relation that names it, and any variable the driver reads when it computes its attributes
  // or validity.
  std::vector<std::string> DownloadOrder(const std::vector<std::string>& variables) const;

  // Position in the base order.
  std::size_t Position(const std::string& variable) const;

 private:
  Host& host_;
  std::vector<std::string> configuration_;
  std::map<std::string, std::size_t> menu_position_;
  std::map<std::string, std::size_t> catalog_position_;
};

// The device as commands 0 and 13 report it.
struct DeviceIdentity {
  std::int64_t manufacturer = 0;
  std::int64_t device_type = 0;
  std::int64_t device_revision = 0;
  std::int64_t device_id = 0;
  std::string tag;
};
DeviceIdentity ReadIdentity(comm::DeviceLink& link);  // DeviceError when the device does not answer
Json DeviceIdentityJson(const DeviceIdentity& identity);

// One value as a person reads it: the English label, the display text and the unit.
struct ShownValue {
  Json value;  // raw, as the host holds it
  std::string label, text, unit;
};
// The variable's current value in the host, shown (the variable is built afresh).
ShownValue Show(Host& host, const std::string& variable);

// The reason an upload lists for a variable it did not read because the model reports it as
// not valid with the device's current values (service values while service access is closed).
inline constexpr std::string_view kNotValidNow = "not valid now: not read";

struct UploadOptions {
  bool all = false;  // every other variable a read command carries as well
  std::function<void(std::size_t done, std::size_t total)> progress;  // transactions
  std::function<std::string()> now;  // "2026-12-13T05:20:34Z"; the system clock when empty
};
// Reads the configuration from the device with the fewest transactions that carry it and
// returns the upload document. Values the device does not deliver now, and those not read
// because the model reports them as not valid now (kNotValidNow), are listed under
// "unavailable" with the reason.
Json UploadConfiguration(comm::DeviceLink& link, const UploadOptions& options = {});

// Writes `text` to `path` so that the file is either the old one or the whole new one: a new
// file beside it (O_EXCL), synced, then renamed over it. A link is written through to its
// target. HostFailure naming the path when that fails.
void WriteFileAtomically(const std::string& path, std::string_view text);

// A configuration file as read: an upload document of any version.
struct ConfigurationFile {
  std::string path;
  int format_version = 1;
  bool all = true;  // holds more than the configuration set (version 1 files held everything)
  std::optional<DeviceIdentity> device;
  struct Entry {
    std::string name;
    Json value;                                    // raw; null for none
    std::optional<std::string> label, text, unit;  // as uploaded (version 2)
  };
  std::vector<Entry> values;  // by name
};
// FileRefused naming the file and what is wrong (and the key, where a value is at fault).
ConfigurationFile ReadConfigurationFile(const std::string& path);
ConfigurationFile ParseConfiguration(const std::string& path, std::string_view text);

// A variable that a download leaves alone, and why.
struct Skipped {
  std::string name;
  std::string reason;  // "an action, not configuration"
};

struct PlannedWrite {
  std::string name;
  hart::Variant value;  // as checked, to be sent
  ShownValue before, after;
};
struct DownloadPlan {
  std::vector<PlannedWrite> writes;  // in order
  std::vector<Skipped> skipped;      // in file order
  std::string notice;                // another device of the same type; empty otherwise
};
// Reads the device's identity and the values to be written, then checks every value in the
// order it will be written against the model as it will be then (type, entries, limits,
// handling, validity). Sends no write. FileRefused for another device type or the first bad
// value; DeviceError when the device does not answer the reads.
DownloadPlan PlanDownload(comm::DeviceLink& link, const ConfigurationFile& file);

// Writes the plan in order, stopping at the first refusal: the DeviceError says why, `written`
// tells which writes were done. `done` is told of each write the device confirmed.
void ExecuteDownload(comm::DeviceLink& link, const DownloadPlan& plan,
                     const std::function<void(const PlannedWrite&, const Written&)>& done);

// A configuration to compare: values by name with what a person reads.
struct Snapshot {
  std::vector<std::pair<std::string, ShownValue>> values;  // in the host's catalog order
};
// The file's values; where the file does not carry texts (version 1), they are computed with the
// file's own values held by `host` (an offline host: its values are changed).
Snapshot SnapshotOfFile(Host& host, const ConfigurationFile& file);
Snapshot SnapshotOfUpload(Host& host, const Json& upload);

struct Difference {
  std::string name, label;
  std::optional<ShownValue> left, right;  // nothing: not in that configuration
};
// The variables whose values differ, in catalog order. Measured values (the dynamic class, unless
// an upload menu lists them) are left out unless asked for.
std::vector<Difference> Compare(Host& host, const Snapshot& left, const Snapshot& right, bool dynamic = false);

}  // namespace hostkit::transfer
