// Reading with the fewest transactions: what upload and tree send, counted in the frame log,
// against the fewest read transactions whose replies carry what they read, found here from the
// routes by exhaustive search; and reading less never leaves a value stale.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ddhost_fixture.hpp"
#include "hostkit/session/connection.hpp"
#include "hostkit/session/transfer.hpp"
#include "hostkit/tree.hpp"
#include "hostkit/value_text.hpp"
#include "read_cover.hpp"

namespace {

using hostkit::test::Result;
using host_test::FewestTransactions;
using host_test::ReadableAndValid;

// The requests of a frame log (--frames), each as its bytes after the preambles, checksum off:
// command and index as the device sees them.
std::vector<std::string> Requests(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    std::string hex = line.substr(arrow + 4);
    while (hex.starts_with("FF ")) hex.erase(0, 3);
    out.push_back(hex.substr(0, hex.size() - 3));
  }
  return out;
}

std::vector<std::string> Repeated(const std::vector<std::string>& requests) {
  std::map<std::string, int> count;
  std::vector<std::string> out;
  for (const auto& r : requests)
    if (++count[r] == 2) out.push_back(r);
  return out;
}

class ReadCoverTest : public hostkit::test::DdhostTest {
 protected:
  // A host connected to the test's simulated device, once the ddhost run is over.
  struct Online {
    std::shared_ptr<hostkit::Host> host = hostkit::Host::OpenDefault();
    std::unique_ptr<hostkit::device::Connection> connection;
  };
  // `requests` counts what is sent, when given.
  std::unique_ptr<Online> Connect(std::size_t* requests = nullptr) {
    auto online = std::make_unique<Online>();
    hostkit::device::ConnectOptions options;
    options.device = "sim:" + state;
    if (requests)
      options.frame_observer = [requests](bool to_device, hostkit::comm::ByteView, const std::string&, double) {
        if (to_device) ++*requests;
      };
    online->connection = hostkit::device::Connection::Open(online->host, options);
    return online;
  }

  // Uploads with ddhost and checks its transactions against the fewest that carry the
  // configuration (and with --all every readable variable) the device gives now, the identity
  // with it.
  void ExpectUploadAtTheMinimum(const std::string& options) {
    std::string path = (dir / "upload.json").string();
    Result up = Run("upload " + options + " --frames --out '" + path + "'");
    ASSERT_EQ(up.status, 0) << up.err;
    auto requests = Requests(up.err);
    EXPECT_EQ(Repeated(requests), std::vector<std::string>{}) << "a command and index sent twice";

    auto online = Connect();
    auto& host = *online->host;
    hostkit::transfer::Rules rules(host);
    std::vector<std::string> names = rules.Configuration();
    if (options.find("--all") != std::string::npos) names = host.Routes().Readable();
    auto wanted = ReadableAndValid(host, names);
    for (const char* identity : {"manufacturer_id", "device_type", "transmitter_revision", "device_id", "tag"})
      wanted.insert(identity);
    std::size_t fewest = FewestTransactions(host.Routes().ReadTransactions(), wanted).Count();
    EXPECT_LE(requests.size(), fewest) << options << ": " << wanted.size() << " values";

    // Every value the routes carry and the model reports valid is in the file; the rest is
    // listed as not read, with the reason.
    nlohmann::json uploaded;
    std::ifstream(path) >> uploaded;
    for (const auto& name : names) {
      if (!host.Routes().Read(name) || uploaded["values"].contains(name)) continue;
      EXPECT_FALSE(wanted.count(name)) << name << " is valid now, yet not uploaded";
      EXPECT_EQ(uploaded["unavailable"].value(name, ""), hostkit::transfer::kNotValidNow) << name;
    }
    online->connection->Close();
  }

  // A tree with ddhost --device against the fewest transactions that carry the values it shows:
  // the variables of the tree valid with the device's values.
  void ExpectTreeAtTheMinimum(const std::string& options) {
    Result tree = Run("tree root_menu " + options + " --frames");
    ASSERT_EQ(tree.status, 0) << tree.err;
    auto requests = Requests(tree.err);
    EXPECT_EQ(Repeated(requests), std::vector<std::string>{}) << "a command and index sent twice";

    auto online = Connect();
    auto& host = *online->host;
    std::vector<std::string> shown;
    for (const auto& row : hostkit::RenderTree(host, "root_menu").rows)
      if (row.kind == "variable" && row.registered && (row.valid || options == "--wide")) shown.push_back(row.name);
    shown.emplace_back("device_id");  // command 0: the address every later command goes to
    auto wanted = ReadableAndValid(host, shown);
    // And what the model read to build them and to show their values (display formats, the
    // conditions of menus and validity): what the host holds now.
    for (const auto& name : wanted) hostkit::DisplayValue(host, name);
    for (const auto& name : host.Routes().Readable())
      if (host.Variable(name)->HoldsValue()) wanted.insert(name);
    std::size_t fewest = FewestTransactions(host.Routes().ReadTransactions(), wanted).Count();
    EXPECT_LE(requests.size(), fewest) << options << ": " << wanted.size() << " values";
    online->connection->Close();
  }

  void OpenServiceAccess() {
    Result open = Run("write vh89_security_locking=863");
    ASSERT_EQ(open.status, 0) << open.err;
  }
};

TEST_F(ReadCoverTest, UploadSendsTheFewestTransactionsForTheDeviceItFinds) {
  ExpectUploadAtTheMinimum("");
  ExpectUploadAtTheMinimum("--all");
  // Other states make other values valid: service access open (65 more), then simulation and
  // automatic linearization (the simulation values and the level input in, the table's x out).
  for (const char* change : {"vh89_security_locking=863", "vh80_operating_mode=7 vh20_type_of_lin=3"}) {
    SCOPED_TRACE(change);
    ASSERT_EQ(Run(std::string("write ") + change).status, 0);
    ExpectUploadAtTheMinimum("--all");
  }
}

TEST_F(ReadCoverTest, TreeSendsTheFewestTransactionsForWhatItShows) {
  ExpectTreeAtTheMinimum("");
  ExpectTreeAtTheMinimum("--wide");
  OpenServiceAccess();  // the service menus appear
  ExpectTreeAtTheMinimum("");
  ExpectTreeAtTheMinimum("--wide");
}

// Values carried by another command than their own (15 for the damping and range values, 1 or 3
// for the primary value) are the ones each own command reports.
TEST_F(ReadCoverTest, AnUploadHoldsWhatEachVariablesOwnCommandReports) {
  ASSERT_EQ(Run("write vh04_output_damping=8 vh05_scaling_4ma=1.5 tag=tank7").status, 0);
  std::string path = (dir / "upload.json").string();
  ASSERT_EQ(Run("upload --all --out '" + path + "'").status, 0);
  hostkit::Json uploaded;
  std::ifstream(path) >> uploaded;
  auto online = Connect();
  auto& host = *online->host;
  hostkit::transfer::Rules rules(host);
  // A value every element of a table command brings along (its unit code) is the last element's.
  std::map<std::string, std::set<std::int16_t>> commands;
  std::set<std::string> along;
  for (const auto& t : host.Routes().ReadTransactions())
    for (const auto& v : t.carries)
      if (!commands[v].insert(t.route.command).second) along.insert(v);
  std::size_t compared = 0;
  for (const auto& [name, entry] : uploaded["values"].items()) {
    if (rules.Measured(name) || along.count(name)) continue;  // moves between two reads
    SCOPED_TRACE(name);
    auto own = hostkit::VariantJson(online->connection->Link().Read(name));
    EXPECT_EQ(entry["value"], own);
    ++compared;
  }
  EXPECT_GT(compared, 100u);
  EXPECT_EQ(uploaded["values"]["vh04_output_damping"]["value"], 8);
  online->connection->Close();
}

// Within one call a read is not sent twice, until a write may have changed what the device
// gives: the distance unit converts the calibration, which is read again.
TEST_F(ReadCoverTest, AWriteInTheCallMakesTheNextReadGoToTheDevice) {
  std::size_t requests = 0;
  auto online = Connect(&requests);
  auto& link = online->connection->Link();
  {
    hostkit::comm::DeviceLink::Call call(link);
    double meters = link.Read("vh01_empty_calibration").ToDouble();
    std::size_t after_first = requests;
    EXPECT_DOUBLE_EQ(link.Read("vh01_empty_calibration").ToDouble(), meters);
    EXPECT_EQ(requests, after_first) << "read once in the call";
    link.Write("vh85_select_distance_unit", qvs::hart::Variant::I4(44));
    std::size_t after_write = requests;
    double feet = link.Read("vh01_empty_calibration").ToDouble();
    EXPECT_EQ(requests, after_write + 1);
    EXPECT_NEAR(feet, meters / 0.3048, 0.01) << "the value the device converted";
  }
  std::size_t closed = requests;
  link.Read("vh01_empty_calibration");
  EXPECT_EQ(requests, closed + 1) << "outside a call every read goes to the device";
  online->connection->Close();
}

// Command 0's reply serves the whole connection: its values come back without a send, the status
// of that old reply is not taken for the device's now, and a write makes it go out again.
TEST_F(ReadCoverTest, CommandZeroIsSentOnceUntilAWrite) {
  std::size_t requests = 0;
  auto online = Connect(&requests);
  auto& host = *online->host;
  auto& link = online->connection->Link();
  auto id = link.Read("device_id");
  std::size_t after_first = requests;
  host.SetValue("device_id", qvs::hart::Variant::I4(0));
  host.SetValue("device_status", qvs::hart::Variant::I4(0x10));
  EXPECT_EQ(link.Read("device_id"), id);
  EXPECT_EQ(requests, after_first) << "from the kept reply";
  EXPECT_EQ(host.Value("device_status").ToInteger(), 0x10) << "an old reply's status is not the device's";
  link.Write("tag", qvs::hart::Variant::Str("TANK2"));
  std::size_t after_write = requests;
  link.Read("device_id");
  EXPECT_EQ(requests, after_write + 1) << "sent again after a write";
  online->connection->Close();
}

}  // namespace
