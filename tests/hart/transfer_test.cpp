// Configuration transfer: what is the configuration, the order of writing, and upload, download
// and compare as a technician runs them against the simulated transmitter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <regex>

#include <nlohmann/json.hpp>

#include "ddhost_fixture.hpp"
#include "hostkit/session/transfer.hpp"

// Declared here so that `posix_spawn` can hand the test's own environment to the spawned ddhost
// executable.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace transfer = hostkit::transfer;
using hostkit::test::Result;
using DdhostDeviceTest = hostkit::test::DdhostTest;

// Reads the whole file into one string. When the file is missing or unreadable, nothing is
// extracted and the result is empty, which is why the killed-upload test checks for an empty file
// before parsing.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
using Json = nlohmann::json;

// Holds a copy of one unit relation's name, unit variable and member names. The tests can then
// compare positions and run commands by name without holding model objects.
struct UnitRelation {
  std::string name, unit_variable;
  std::vector<std::string> members;
};

// Builds every relation object the host names and keeps only those that `TryAs` can view as
// `IUnitRelation`. Members are copied in the model's own order through `Count` and `Item`, so
// callers see them as the model lists them.
std::vector<UnitRelation> UnitRelations(hostkit::Host& host) {
  std::vector<UnitRelation> out;
  for (const auto& name : host.Names(hostkit::Kind::Relation)) {
    auto obj = host.Build(hostkit::Kind::Relation, name);
    auto relation = qvs::hart::TryAs<qvs::hart::IUnitRelation>(obj);
    if (!relation) continue;
    UnitRelation r{name, relation->UnitVariable()->Name(), {}};
    for (std::int32_t i = 0; i < relation->Members()->Count(); ++i) r.members.push_back(relation->Members()->Item(i)->Name());
    out.push_back(r);
  }
  return out;
}

class TransferModelTest : public ::testing::Test {
 protected:
  // Each test opens its own default host, so model objects are never shared between tests.
  std::shared_ptr<hostkit::Host> host = hostkit::Host::OpenDefault();
};

TEST_F(TransferModelTest, TheConfigurationIsWhatTheUploadMenusList) {
  transfer::Rules rules(*host);
  const auto& set = rules.Configuration();
  // `y_32` is looked up below to show that array paths are resolved into one entry per element,
  // not kept as one array name.
  ASSERT_GE(set.size(), 4u);
  // upload_variables first, in its order, the array paths resolved; then the offline menu.
  EXPECT_EQ(std::vector<std::string>(set.begin(), set.begin() + 5),
            (std::vector<std::string>{"vh80_operating_mode", "vh03_application_21", "vh85_select_distance_unit", "x_1", "y_1"}));
  // `vha3_unit_after_lin` is last because the unit variables of listed entries are appended after
  // the offline menu's own entries.
  EXPECT_EQ(std::vector<std::string>(set.end() - 5, set.end()),
            (std::vector<std::string>{"tag", "descriptor", "message", "date", "vha3_unit_after_lin"}))
      << "then the unit variables of what they list";
  EXPECT_NE(std::find(set.begin(), set.end(), "y_32"), set.end());
}

// Every unit relation and every refresh relation of the model, whatever is added later: the unit
// variable and the trigger go first; the menu order holds where nothing forces another.
TEST_F(TransferModelTest, DownloadOrderPutsWhatAValueDependsOnFirst) {
  transfer::Rules rules(*host);
  // Every variable of the model is ordered, not just the configuration. So any relation added to
  // the model later is covered by the loop without changing this test.
  std::vector<std::string> all = host->Names(hostkit::Kind::Variable);
  auto order = rules.DownloadOrder(all);
  ASSERT_EQ(order.size(), all.size());
  std::map<std::string, std::size_t> at;
  // Maps each name to its position in the order. A name absent from `order` would read as position
  // 0 through `operator[]`, but the size check above rules that out.
  for (std::size_t i = 0; i < order.size(); ++i) at[order[i]] = i;
  for (const auto& relation : UnitRelations(*host)) {
    SCOPED_TRACE(relation.name);
    // A unit variable must come before each value it governs. Otherwise a downloaded number would
    // be read in whatever unit the device held before.
    for (const auto& member : relation.members) EXPECT_LT(at[relation.unit_variable], at[member]) << member;
  }
  // Read by the driver for limits or validity, not named by any relation.
  EXPECT_LT(at["vh20_type_of_lin"], at["x_1"]) << "x_n is valid only while the linearization is not automatic";
  EXPECT_LT(at["vh30_evaluation_mode"], at["vh31_auto_suppr_range"]);
  const auto& menu = rules.Configuration();
  // With only the menu, the unit variable `vha3_unit_after_lin` moves forward ahead of its
  // members. That leaves `tag`, `descriptor`, `message` and `date` as the last four, in menu
  // order.
  auto only_menu = rules.DownloadOrder(menu);
  EXPECT_EQ(only_menu.front(), "vh80_operating_mode");
  // The distance unit precedes the empty calibration because the calibration is expressed in that
  // unit.
  EXPECT_LT(std::find(only_menu.begin(), only_menu.end(), "vh85_select_distance_unit"),
            std::find(only_menu.begin(), only_menu.end(), "vh01_empty_calibration"));
  EXPECT_EQ(std::vector<std::string>(only_menu.end() - 4, only_menu.end()),
            (std::vector<std::string>{"tag", "descriptor", "message", "date"}));
}

TEST_F(TransferModelTest, OldAndNewFilesAreReadAndBadOnesNamed) {
  // A file without `format_version` or `device` is read as format version 1 with no device
  // identity. The null `tag` still counts as one of the two values.
  auto old_file = transfer::ParseConfiguration("old.json", R"({"values": {"vh01_empty_calibration": 12, "tag": null}})");
  EXPECT_EQ(old_file.format_version, 1);
  EXPECT_FALSE(old_file.device);
  ASSERT_EQ(old_file.values.size(), 2u);

  struct Case {
    const char* text;
    const char* message;
  };
  // Each text must raise `FileRefused` whose message starts with the file name given to
  // `ParseConfiguration`. The cases cover a double overflowing to infinity (1e400), a duplicate
  // key, `values` that is not an object, a newer format, format 2 without `device`, and truncated
  // JSON.
  const Case cases[] = {
      {R"({"values": {"vh04_output_damping": 1e400}})", "f.json: the value of 'vh04_output_damping' is a number beyond"},
      {R"({"values": {"tag": "A", "tag": "B"}})", "f.json: 'tag' is given twice"},
      {R"({"values": [1]})", "f.json: expected an object with \"values\""},
      {R"({"format_version": 3, "values": {}})", "f.json: format version 3 is newer"},
      {R"({"format_version": 2, "values": {}})", "f.json: lacks \"device\""},
      {R"({"values": )", "f.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      transfer::ParseConfiguration("f.json", c.text);
      // Reached only when parsing returned normally, which counts as the bad file having been
      // accepted.
      ADD_FAILURE() << "accepted";
    } catch (const transfer::FileRefused& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

class TransferTest : public DdhostDeviceTest {
 protected:
  // `Path` joins a name to the fixture's working directory. The commands below wrap it in single
  // quotes so the shell-like command line sees one argument.
  std::string Path(const std::string& name) { return (dir / name).string(); }
  Json Load(const std::string& name) { return Json::parse(ReadText(dir / name)); }
  void Save(const std::string& name, const Json& json) { std::ofstream(dir / name) << json.dump(2); }
  // `more` is appended verbatim to the command line, for example `--all`.
  Result Upload(const std::string& name, const std::string& more = "") {
    return Run("upload --out '" + Path(name) + "' " + more);
  }
};

// Configure in the non-factory unit, upload, change unit and values, download: every
// configuration value reads back exactly as uploaded, into the same device and into one fresh
// from the factory. One round per unit relation of the model.
TEST_F(TransferTest, RestoreGivesBackEveryConfigurationValueWhateverTheUnit) {
  auto host = hostkit::Host::OpenDefault();
  transfer::Rules rules(*host);
  // A member counts only when the rules place it in the configuration. Values outside it are never
  // uploaded without `--all`, so they could not round-trip.
  auto in_menu = [&](const std::string& name) { return rules.InConfiguration(name); };
  for (const auto& relation : UnitRelations(*host)) {
    SCOPED_TRACE(relation.name);
    // The state file is removed so each relation starts from a device fresh from the factory.
    fs::remove(state);
    // The unit's entries, and up to three governed configuration values that are plain numbers
    // writable in the factory state.
    std::vector<std::string> members;
    for (const auto& m : relation.members)
      if (in_menu(m) && members.size() < 3 && m.rfind("x_", 0) != 0 && m.rfind("y_", 0) != 0) members.push_back(m);
    Result unit = Run("read " + relation.unit_variable + " --json");
    ASSERT_EQ(unit.status, 0) << unit.err;
    auto factory_unit = Json::parse(unit.out)[relation.unit_variable]["value"].get<int>();
    // The unit variable is rebuilt before its enumeration is read, so `EnumValues` is taken from
    // the rebuilt variable.
    host->Rebuild(hostkit::Kind::Variable, relation.unit_variable);
    int other_unit = factory_unit;
    for (const auto& entry : host->Variable(relation.unit_variable)->TypeSpec()->EnumValues())
      if (entry->Value() != factory_unit && other_unit == factory_unit) other_unit = entry->Value();
    ASSERT_NE(other_unit, factory_unit);

    std::string configure = "write " + relation.unit_variable + "=" + std::to_string(other_unit);
    std::string change = "write " + relation.unit_variable + "=" + std::to_string(factory_unit);
    for (std::size_t i = 0; i < members.size(); ++i) {
      // Members get 3.25, 4.25, 5.25 in the other unit. The change step writes 1, 2, 3 in the
      // factory unit, so a restore that skipped a member or used the wrong unit would show.
      configure += " " + members[i] + "=" + std::to_string(3 + static_cast<int>(i)) + ".25";
      change += " " + members[i] + "=" + std::to_string(1 + static_cast<int>(i));
    }
    Result configured = Run(configure + " tag=restored");
    ASSERT_EQ(configured.status, 0) << configured.err;
    ASSERT_EQ(Upload("saved.json").status, 0);
    ASSERT_EQ(Run(change + " tag=changed").status, 0);

    // The first pass restores into the changed device. The second removes the state file and
    // restores into a factory-fresh one, where every value must still arrive in the uploaded unit.
    for (bool fresh : {false, true}) {
      SCOPED_TRACE(fresh ? "into a device fresh from the factory" : "into the changed device");
      if (fresh) fs::remove(state);
      Result down = Run("download '" + Path("saved.json") + "'");
      ASSERT_EQ(down.status, 0) << down.err;
      ASSERT_EQ(Upload("back.json").status, 0);
      // The final `false` passed to `Run` is used for `compare`. Its exit status is checked here:
      // 0 means equal.
      Result same = Run("compare '" + Path("saved.json") + "' '" + Path("back.json") + "'", false);
      EXPECT_EQ(same.status, 0) << same.out << same.err;
      auto saved = Load("saved.json")["values"], back = Load("back.json")["values"];
      // The whole `values` objects must match, not just the chosen members. Any configuration
      // value lost or converted would fail here.
      EXPECT_EQ(saved, back);
      for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_DOUBLE_EQ(back[members[i]]["value"].get<double>(), 3.25 + static_cast<double>(i)) << members[i];
      EXPECT_EQ(back[relation.unit_variable]["value"], other_unit);
    }
  }
}

// The reproduction: calibration in feet, restored after the unit went back to meters.
TEST_F(TransferTest, CalibrationInFeetComesBackInFeet) {
  ASSERT_EQ(Run("write vh85_select_distance_unit=FEET vh01_empty_calibration=12 vh02_full_calibration=11").status, 0);
  ASSERT_EQ(Upload("cfg.json").status, 0);
  // The device now holds 12 ft as 3.658 m (12 × 0.3048 = 3.6576). The download must therefore
  // write FEET before the 12 is sent, or the calibration would be taken as 12 m.
  ASSERT_EQ(Run("write vh85_select_distance_unit=METER").status, 0);
  Result down = Run("download '" + Path("cfg.json") + "'");
  ASSERT_EQ(down.status, 0) << down.err;
  // `find` positions compare the order of the two write lines in the download output. The unit
  // line must come first.
  EXPECT_LT(down.out.find("vh85_select_distance_unit = FEET"), down.out.find("vh01_empty_calibration = 12.000 FEET"))
      << down.out;
  Result back = Run("read vh01_empty_calibration vh02_full_calibration");
  EXPECT_EQ(back.out, "vh01_empty_calibration = 12.000 FEET\nvh02_full_calibration = 11.000 FEET\n");
}

TEST_F(TransferTest, UploadDocumentCarriesIdentityAndWhatAPersonReads) {
  ASSERT_EQ(Run("write vh85_select_distance_unit=FEET vh01_empty_calibration=12").status, 0);
  Result up = Upload("cfg.json");
  ASSERT_EQ(up.status, 0) << up.err;
  auto doc = Load("cfg.json");
  EXPECT_EQ(doc["format_version"], transfer::kFormatVersion);
  // The identity is expected to match the simulated transmitter's. `device_id` 0x04D2E1 equals the
  // last three bytes of its command 0 reply.
  EXPECT_EQ(doc["device"], (Json{{"manufacturer_id", 17}, {"device_type", 6}, {"device_revision", 4},
                                 {"device_id", 0x04D2E1}, {"tag", "LT-101"}}));
  // `created` must be a UTC timestamp to the second in the `Z` form.
  EXPECT_TRUE(std::regex_match(doc["created"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  EXPECT_FALSE(doc["driver"]["version"].get<std::string>().empty());
  EXPECT_EQ(doc["values"]["vh01_empty_calibration"],
            (Json{{"value", 12.0}, {"text", "12.000"}, {"unit", "FEET"}, {"label", "EMPTY CALIBRATION"}}));
  EXPECT_EQ(doc["values"]["vh85_select_distance_unit"]["text"], "FEET");
  // The measured value is excluded from a configuration-only upload and included once `--all` is
  // given.
  EXPECT_FALSE(doc["values"].contains("vh00_measured_parameter")) << "configuration only without --all";
  ASSERT_EQ(Upload("all.json", "--all").status, 0);
  EXPECT_TRUE(Load("all.json")["values"].contains("vh00_measured_parameter"));
}

// Each entry a restore must never write is skipped with its reason, one line each; the rest is
// written.
TEST_F(TransferTest, ActionsAccessCodesSimulationAndNonConfigurationAreSkipped) {
  struct Case {
    const char* name;
    Json value;
    const char* reason;
  };
  // Each entry would otherwise be written. The download must name each one on stderr with its
  // reason and still exit 0, writing only the `tag`.
  const Case cases[] = {
      {"vh95_default_values", 1, "an action (reset to factory values), not configuration"},
      {"vh89_security_locking", 863, "the service access code, not configuration"},
      {"vh80_operating_mode", 7, "would put the device into simulation"},
      {"activate_sort", 0, "an action, not configuration"},
      {"vh97_simulation_level", 3.0, "a simulation value, not configuration"},
      {"polling_address", 5, "protocol and identity data, not configuration"},
      {"manufacturer_id", 17, "protocol and identity data, not configuration"},
      {"vh00_measured_parameter", 2.0, "a measured value, not configuration"},
      {"vh90_diagnostic_code", 0, "diagnostic data, not configuration"},
      {"vh23_xy_table_index", 3, "held by the host, not by the device"},
      {"software_revision", 3, "read-only: no write command carries it"},
      {"vh743_max_meas_distance", 20.0, "not available from the device now (the device refused command 136"},
  };
  Json values = {{"tag", "SKIPPED"}};
  for (const auto& c : cases) values[c.name] = c.value;
  Save("in.json", {{"values", values}});
  Result down = Run("download '" + Path("in.json") + "'");
  ASSERT_EQ(down.status, 0) << down.err;
  for (const auto& c : cases)
    EXPECT_NE(down.err.find(std::string("skipped ") + c.name + ": " + c.reason), std::string::npos) << c.name << "\n" << down.err;
  EXPECT_EQ(down.out, "tag = SKIPPED\n");
  Result closed = Run("read vh701_intern_tau");
  // Although the file carried the service access code 863, the service matrix stays closed because
  // that code was skipped.
  EXPECT_EQ(closed.status, 1) << "service access stays closed";
  Result mode = Run("read vh80_operating_mode --json");
  auto now = Json::parse(mode.out);
  // Operating mode 7 is the simulation value, so it was skipped and the mode stays 0.
  EXPECT_EQ(now["vh80_operating_mode"]["value"], 0);

  // Another operating mode is configuration.
  Save("mode.json", {{"values", {{"vh80_operating_mode", 1}}}});
  Result other = Run("download '" + Path("mode.json") + "'");
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.out, "vh80_operating_mode = OVER-SPILLPROT\n");
}

TEST_F(TransferTest, AnotherDeviceTypeIsRefusedAnotherDeviceOfTheTypeNoted) {
  ASSERT_EQ(Upload("cfg.json").status, 0);
  auto doc = Load("cfg.json");
  doc["values"]["tag"]["value"] = "OTHER";
  // Two copies of the upload are made: one claims another device type, the other another device of
  // the same type. Both carry the tag OTHER, so the device's tag shows whether anything was
  // written.
  auto other_type = doc, other_device = doc;
  other_type["device"]["device_type"] = 7;
  other_device["device"]["device_id"] = 42;
  Save("type.json", other_type);
  Save("device.json.upload", other_device);
  Result refused = Run("download '" + Path("type.json") + "'");
  // Status 2 marks a refused file. The device keeps its tag LT-101.
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("comes from another device type (manufacturer 17, device type 7)"), std::string::npos) << refused.err;
  EXPECT_EQ(Run("read tag").out, "tag = \"LT-101\"\n");
  Result noted = Run("download '" + Path("device.json.upload") + "'");
  // A different `device_id` only adds a note on stderr; the values are written.
  EXPECT_EQ(noted.status, 0) << noted.err;
  EXPECT_NE(noted.err.find("was read from device id 42"), std::string::npos) << noted.err;
  EXPECT_EQ(Run("read tag").out, "tag = \"OTHER\"\n");
}

TEST_F(TransferTest, DryRunShowsTheWritesAndSendsNone) {
  ASSERT_EQ(Run("write vh85_select_distance_unit=FEET vh01_empty_calibration=12").status, 0);
  ASSERT_EQ(Upload("cfg.json").status, 0);
  ASSERT_EQ(Run("write vh85_select_distance_unit=METER").status, 0);
  std::string before = ReadText(state);
  Result dry = Run("download --dry-run --frames '" + Path("cfg.json") + "'");
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("vh85_select_distance_unit: METER -> FEET\n"), std::string::npos) << dry.out;
  // The current value is shown in the device's unit: 12 ft read back as 3.658 m after the unit
  // went to METER.
  EXPECT_NE(dry.out.find("vh01_empty_calibration: 3.658 METER -> 12.000 FEET\n"), std::string::npos) << dry.out;
  EXPECT_LT(dry.out.find("vh85_select_distance_unit:"), dry.out.find("vh01_empty_calibration:"));
  // Only command 0 and read commands go out: no frame that writes or acts.
  auto host = hostkit::Host::OpenDefault();
  std::set<int> reads;
  for (const auto& name : host->Names(hostkit::Kind::Command)) {
    auto command = host->Build<qvs::hart::ICommand>(hostkit::Kind::Command, name);
    // Commands whose `Operation()` is 0 are collected as the read commands. Every frame the dry
    // run sends must be one of them.
    if (command->Operation() == 0) reads.insert(*command->Number());
  }
  // Matches each request frame in the `--frames` trace on stderr and captures its command number.
  std::regex request(R"(STX (?:short|long)[^\n]*cmd (\d+))");
  int frames = 0;
  for (std::sregex_iterator it(dry.err.begin(), dry.err.end(), request), end; it != end; ++it) {
    int number = std::stoi((*it)[1]);
    if (number == 0) continue;  // identification
    ++frames;
    EXPECT_TRUE(reads.count(number)) << (*it)[0];
  }
  // Requires at least one matched read frame, so a regex that matched nothing cannot pass the
  // check vacuously.
  EXPECT_GT(frames, 0);
  // The state file must be byte-identical, so not even a configuration-changed bit was stored.
  EXPECT_EQ(ReadText(state), before) << "the device is as it was";
}

TEST_F(TransferTest, WriteProtectionStopsAtTheFirstRefusal) {
  ASSERT_EQ(Run("write tag=LOCKED").status, 0);  // a state file to protect
  ASSERT_EQ(Upload("cfg.json").status, 0);
  Json device = Json::parse(ReadText(state));
  // Protection is switched on by editing the state file directly, so the download meets it on its
  // first write.
  device["parameters"]["write_protect"] = 1;
  std::ofstream(state) << device.dump();
  Result down = Run("download '" + Path("cfg.json") + "'");
  EXPECT_EQ(down.status, 1);
  std::size_t refusals = 0;
  for (auto at = down.err.find("response code 7"); at != std::string::npos; at = down.err.find("response code 7", at + 1)) ++refusals;
  // Exactly one refusal shows that the download stopped at the first refused write instead of
  // trying the rest.
  EXPECT_EQ(refusals, 1u) << down.err;
  EXPECT_NE(down.err.find("ddhost: 0 of "), std::string::npos) << down.err;
  EXPECT_TRUE(down.out.empty());
}

// A value the variable will not take stops the download before anything is sent, checked against
// the model as it will be when the values before it are written.
TEST_F(TransferTest, ABadValueStopsTheDownloadBeforeAnythingIsSent) {
  struct Case {
    Json values;
    const char* message;
  };
  // The first case writes unit 45 before the distance, so 40 is judged against the 0 to 37 range
  // of that unit. The wide numbers are 2^32 + 863 and 2^32 + 44: truncated to 32 bits they would
  // pass as 863 and 44, so they prove the range is checked on the whole number.
  const Case cases[] = {
      {{{"tag", "BAD"}, {"vh85_select_distance_unit", 45}, {"vh01_empty_calibration", 40}},
       "vh01_empty_calibration: 40 is out of range (must be between 0 and 37)"},
      {{{"tag", "BAD"}, {"vh89_security_locking", 4294968159u}},
       "vh89_security_locking: 4294968159 is out of range of its 2-byte unsigned type (0 to 65535)"},
      {{{"tag", "BAD"}, {"vh85_select_distance_unit", 4294967340u}},
       "vh85_select_distance_unit: 4294967340 is out of range of its 1-byte unsigned type (0 to 255)"},
      {{{"tag", "BAD"}, {"vh04_output_damping", 99999999999}}, "vh04_output_damping: 99999999999.0 is out of range (must be between 0 and 300)"},
      {{{"tag", "BAD"}, {"vh03_application_21", "PUDDLE"}}, "vh03_application_21: 'PUDDLE' is not one of its entries"},
      {{{"tag", "BAD"}, {"vh80_operating_mode", 0}, {"vh01_empty_calibration", true}},
       "vh01_empty_calibration: the value is neither a number nor a text"},
      {{{"tag", "BAD"}, {"no_such_variable", 1}}, "unknown variable 'no_such_variable'"},
  };
  ASSERT_EQ(Run("write tag=GOOD").status, 0);
  std::string before = ReadText(state);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.dump());
    Save("bad.json", {{"values", c.values}});
    Result down = Run("download '" + Path("bad.json") + "'");
    EXPECT_EQ(down.status, 2);
    EXPECT_NE(down.err.find(Path("bad.json") + ": " + c.message), std::string::npos) << down.err;
    // Every bad file must leave the state file unchanged, because validation precedes any write.
    EXPECT_EQ(ReadText(state), before);
  }
  // The same distance is good once the file's unit, written before it, allows it.
  Save("good.json", {{"values", {{"vh85_select_distance_unit", 44}, {"vh01_empty_calibration", 40}}}});
  Result good = Run("download '" + Path("good.json") + "'");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out, "vh85_select_distance_unit = FEET\nvh01_empty_calibration = 40.000 FEET\n");
}

TEST_F(TransferTest, OnlyABoundedRegularFileIsRead) {
  fs::create_directory(dir / "folder");
  // A directory and a fifo are refused as not regular files. The fifo has no writer, so refusing
  // it before reading matters.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  std::ofstream(dir / "huge.json").close();
  // The file is resized one byte past `kMaxFileBytes`, which the expected message gives as 16 MiB.
  fs::resize_file(dir / "huge.json", transfer::kMaxFileBytes + 1);
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"folder", "not a regular file"},
      {"fifo", "not a regular file"},
      {"huge.json", "larger than 16 MiB"},
      {"missing.json", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Result down = Run("download '" + Path(c.file) + "'");
    EXPECT_EQ(down.status, 2);
    EXPECT_NE(down.err.find(Path(c.file) + ": " + c.message), std::string::npos) << down.err;
  }
  // `/dev/zero` is a character device that never ends. It must be refused rather than read.
  EXPECT_EQ(Run("download /dev/zero").status, 2);
}

TEST_F(TransferTest, CompareShowsDifferencesAsAPersonReadsThem) {
  ASSERT_EQ(Upload("a.json", "--all").status, 0);
  ASSERT_EQ(Run("compare '" + Path("a.json") + "' '" + Path("a.json") + "'", false).status, 0);
  auto b = Load("a.json");
  b["values"]["vh01_empty_calibration"] = {{"value", 12.0}, {"text", "12.000"}, {"unit", "FEET"}, {"label", "EMPTY CALIBRATION"}};
  // `vh09_fill_height` is a measured value. Plain compare ignores it, so only the calibration
  // difference is listed and the exit status is 1.
  b["values"]["vh09_fill_height"]["value"] = 1.5;  // a measured value
  Save("b.json", b);
  Result differ = Run("compare '" + Path("a.json") + "' '" + Path("b.json") + "'", false);
  EXPECT_EQ(differ.status, 1) << differ.err;
  EXPECT_EQ(differ.out, "vh01_empty_calibration \"EMPTY CALIBRATION\": 20.000 METER | 12.000 FEET\n");
  Result dynamic = Run("compare --dynamic '" + Path("a.json") + "' '" + Path("b.json") + "'", false);
  EXPECT_NE(dynamic.out.find("vh09_fill_height"), std::string::npos) << dynamic.out;
  Result json = Run("compare --json '" + Path("a.json") + "' '" + Path("b.json") + "'", false);
  auto differences = Json::parse(json.out)["differences"];
  ASSERT_EQ(differences.size(), 1u);
  // The JSON difference shows each side's value, text and unit, without the label.
  EXPECT_EQ(differences[0]["right"], (Json{{"value", 12.0}, {"text", "12.000"}, {"unit", "FEET"}}));

  // One file against the device; an old values-only file shows its own unit.
  ASSERT_EQ(Run("compare '" + Path("a.json") + "'").status, 0);
  Save("old.json", {{"values", {{"vh85_select_distance_unit", 44}, {"vh01_empty_calibration", 12}}}});
  // The old file has no `text` or `unit`, so its 12 is shown in the unit that file selects itself
  // (44, FEET), against the device's 20.000 METER.
  Result old = Run("compare '" + Path("old.json") + "'");
  EXPECT_EQ(old.status, 1);
  EXPECT_NE(old.out.find("vh01_empty_calibration \"EMPTY CALIBRATION\": 12.000 FEET | 20.000 METER\n"), std::string::npos)
      << old.out;
  EXPECT_EQ(Run("compare '" + Path("missing.json") + "'").status, 2);
}

// A killed upload leaves the earlier file as it was, never an empty or partial one.
TEST_F(TransferTest, AKilledUploadLeavesTheEarlierFileWhole) {
  ASSERT_EQ(Upload("cfg.json", "--all").status, 0);
  std::string good = ReadText(dir / "cfg.json");
  std::string device = "sim:" + state, out = Path("cfg.json");
  // A fixed seed makes the random kill times repeat from run to run.
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    const char* argv[] = {DDHOST_EXECUTABLE, "upload", "--all", "--out", out.c_str(), "--device", device.c_str(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stderr goes to /dev/null so killed runs do not fill the test output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, DDHOST_EXECUTABLE, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 400000)(random));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string now = ReadText(dir / "cfg.json");
    ASSERT_FALSE(now.empty());
    // `Json::parse` throws on a truncated file, so any partial write left by the kill fails the
    // test here.
    auto doc = Json::parse(now);  // throws on a partial file
    EXPECT_EQ(doc["format_version"], transfer::kFormatVersion);
  }
}

}  // namespace
