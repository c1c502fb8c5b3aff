// ddhost's device commands end to end, against a simulated transmitter kept in a temp file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ddhost_fixture.hpp"
#include "tshark.hpp"

namespace {

namespace fs = std::filesystem;

using DdhostDeviceTest = hostkit::test::DdhostTest;
using hostkit::test::Result;

TEST_F(DdhostDeviceTest, DistanceLimitsFollowTheUnitTheDeviceHolds) {
  // The device starts in metres, so 40 is above the 37 limit. Status 2 and an empty stdout show
  // that nothing reached the device.
  Result refused = Run("write vh01_empty_calibration=40");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("vh01_empty_calibration: 40 is out of range (must be between 0 and 37) (nothing sent)"), std::string::npos)
      << refused.err;
  EXPECT_TRUE(refused.out.empty());
  // After this write the device reports FEET, and the limit is taken from the device: 37 m /
  // 0.3048 = about 121.4 ft, so 40 now fits.
  ASSERT_EQ(Run("write vh85_select_distance_unit=44").status, 0);
  Result accepted = Run("write vh01_empty_calibration=40");
  EXPECT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(accepted.out, "vh01_empty_calibration = 40.000 FEET\n");
}

TEST_F(DdhostDeviceTest, TheServiceAccessCodeOpensTheServiceValues) {
  Result locked = Run("read vh701_intern_tau");
  // A locked service value gives status 1, a failed selection, not status 2, a usage error.
  EXPECT_EQ(locked.status, 1);
  EXPECT_NE(locked.err.find("Invalid selection"), std::string::npos) << locked.err;
  // The code must be written in an earlier run; the unlocked state lasts across processes because
  // the simulated device is kept in its file.
  ASSERT_EQ(Run("write vh89_security_locking=863").status, 0);
  Result open = Run("read vh701_intern_tau --json");
  ASSERT_EQ(open.status, 0) << open.err;
  auto json = nlohmann::json::parse(open.out);
  EXPECT_EQ(json["vh701_intern_tau"]["value"], 5);
  EXPECT_EQ(json["vh701_intern_tau"]["valid"], true);
}

TEST_F(DdhostDeviceTest, FramesShowCommandZeroShortAndTheRestLong) {
  Result r = Run("read tag --frames");
  ASSERT_EQ(r.status, 0) << r.err;
  auto short_frame = r.err.find("STX short poll 0 (primary), cmd 0");
  auto long_frame = r.err.find("STX long 91 06 04 D2 E1 (primary), cmd 13");
  EXPECT_NE(short_frame, std::string::npos) << r.err;
  EXPECT_NE(long_frame, std::string::npos) << r.err;
  // The long address comes from the command 0 reply, so the short poll frame must appear first in
  // the log.
  EXPECT_LT(short_frame, long_frame);
  // Request lines carry the whole frame in spaced hex after the arrow, which is the form the
  // summary test below counts.
  EXPECT_NE(r.err.find("-> FF FF FF FF FF 02 80 00 00 82"), std::string::npos) << r.err;
}

// The frame log ends with what the connection cost on the wire, counted from the frames it shows:
// 11 bits a byte at 1200 bit/s and 20 ms turnaround per transaction.
TEST_F(DdhostDeviceTest, FramesEndWithTheWireSummary) {
  Result r = Run("read tag vh01_empty_calibration --frames");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.err);
  std::size_t transactions = 0, bytes = 0;
  std::string line, last;
  while (std::getline(lines, line)) {
    // "   7 ms LINK -> XX XX ..." for a request, "<-" for a reply
    auto request = line.find(" -> "), reply = line.find(" <- ");
    // npos is the largest size_t, so min picks whichever arrow the line holds, and stays npos when
    // it holds neither.
    auto arrow = std::min(request, reply);
    if (request != std::string::npos) ++transactions;
    // From the arrow, ' ->' or ' <-' takes three characters and each byte ' XX' three more. For
    // example, ' -> FF 02' is 9 characters and gives (9 - 3) / 3 = 2 bytes.
    if (arrow != std::string::npos) bytes += (line.size() - arrow - 3) / 3;  // " XX" each
    // The last non-empty line must be the summary itself.
    if (!line.empty()) last = line;
  }
  ASSERT_GE(transactions, 2u);
  // Adding 0.5 before truncating rounds to the nearest second. For example, 100 bytes and 4
  // transactions give 0.917 + 0.08 + 0.5 = 1.497, printed as 1 s.
  auto seconds = static_cast<long>(static_cast<double>(bytes) * 11 / 1200 + static_cast<double>(transactions) * 0.02 + 0.5);
  EXPECT_EQ(last, std::to_string(transactions) + " transactions, " + std::to_string(bytes) + " bytes, " +
                      std::to_string(seconds) + " s at 1200 bit/s");
}

TEST_F(DdhostDeviceTest, BadDevicesAndStateFilesAreUsageErrors) {
  // Run with false, as in the offline cases below, so the only device given is 'modem'.
  Result unknown = Run("read tag --device modem", false);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown device 'modem'"), std::string::npos) << unknown.err;
  // Overwrites the simulated device with a unit value the loader refuses; the error must name the
  // file and the parameter.
  std::ofstream(state) << R"({"parameters": {"vh85_select_distance_unit": 46}})";
  Result bad = Run("read tag");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find(state + ": parameter 'vh85_select_distance_unit'"), std::string::npos) << bad.err;
  // An unknown name, and a write without '=value', are both usage errors.
  EXPECT_EQ(Run("read no_such_variable").status, 2);
  EXPECT_EQ(Run("write tag").status, 2);
}

// A write is an edit: primary actions run before it, secondary actions after it, and stderr
// tells what ran.
TEST_F(DdhostDeviceTest, WriteRunsTheVariablesEditActions) {
  // stdout shows HOLD (1) although 0 was written, so the printed value is the one after the edit
  // actions ran.
  Result sort = Run("write activate_sort=0 --frames");
  ASSERT_EQ(sort.status, 0) << sort.err;
  EXPECT_EQ(sort.out, "activate_sort = HOLD (1)\n");
  // 0x8F is 143, so this byte run comes from the command 143 request.
  EXPECT_NE(sort.err.find("8F 02 00 00"), std::string::npos) << "143 carries START: " << sort.err;
  auto written = sort.err.find("- writing activate_sort with command 143: response code 0");
  auto toggled = sort.err.find("- edit action toggle_activate_variable (after writing activate_sort)");
  ASSERT_NE(written, std::string::npos) << sort.err;
  // stderr lists steps in the order they ran, so the after-write action must come later than the
  // write line.
  EXPECT_GT(toggled, written) << sort.err;

  // An enumeration accepts its entry text in lower case as well as a number.
  Result lin = Run("write vh20_type_of_lin=linear");
  ASSERT_EQ(lin.status, 0) << lin.err;
  EXPECT_EQ(lin.out, "vh20_type_of_lin = LINEAR (0)\n");
  auto action = lin.err.find("- edit action send_lin_info (before writing vh20_type_of_lin)");
  ASSERT_NE(action, std::string::npos) << lin.err;
  // The primary action must be logged before the write it comes before.
  EXPECT_LT(action, lin.err.find("- writing vh20_type_of_lin with command 145")) << lin.err;
}

// show, dump and trace stay offline unless given --device; with it, what the driver reads comes
// from the device: vh01's maximum follows the distance unit the device holds (feet).
TEST_F(DdhostDeviceTest, ModelCommandsReadTheDeviceOnlyWhenAsked) {
  // The device now holds feet, and only the online runs can see that.
  ASSERT_EQ(Run("write vh85_select_distance_unit=44").status, 0);
  struct Case {
    const char* command;
    const char* offline;
    const char* online;
  };
  const Case cases[] = {
      {"show variable vh01_empty_calibration", "limits: min 0, max 37\n", "limits: min 0, max 121.4\n"},
      {"trace variable vh01_empty_calibration", "SetMaxValue(0, 37)\n", "SetMaxValue(0, 121.4)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The offline run reads only the model and gives the default 37; the online run takes the unit
    // from the device and shows 121.4.
    Result offline = Run(c.command, false), online = Run(c.command);
    ASSERT_EQ(offline.status, 0) << offline.err;
    ASSERT_EQ(online.status, 0) << online.err;
    EXPECT_NE(offline.out.find(c.offline), std::string::npos) << offline.out;
    EXPECT_NE(online.out.find(c.online), std::string::npos) << online.out;
  }
  // Pulls vh01's maximum out of the dump JSON; -1 marks a variable missing from the dump.
  auto max_of_vh01 = [](const std::string& dump) {
    auto model = nlohmann::json::parse(dump);
    for (const auto& v : model["variables"])
      if (v["name"] == "vh01_empty_calibration") return v["type"]["max"][0].get<double>();
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(max_of_vh01(Run("dump", false).out), 37);
  EXPECT_DOUBLE_EQ(max_of_vh01(Run("dump").out), 121.4);

  // The device's reads stay out of the trace: it is the trace of the same value given by --set.
  Result traced = Run("trace variable vh01_empty_calibration --frames");
  EXPECT_NE(traced.err.find("cmd 0"), std::string::npos) << traced.err;
  // The online trace must equal an offline trace with the unit set by hand, so the frames, which
  // go to stderr, leave stdout unchanged.
  EXPECT_EQ(traced.out, Run("trace variable vh01_empty_calibration --set vh85_select_distance_unit=44", false).out);
}

TEST_F(DdhostDeviceTest, UploadCapturesTheDeviceAndDownloadRestoresIt) {
  // The tag is written in lower case and expected back in upper case, the way packed ASCII carries
  // it.
  ASSERT_EQ(Run("write vh85_select_distance_unit=44 vh01_empty_calibration=40 tag=tank9").status, 0);
  std::string json_path = (dir / "upload.json").string(), pcap = (dir / "upload.pcap").string();
  Result up = Run("upload --all --out '" + json_path + "' --pcap '" + pcap + "'");
  ASSERT_EQ(up.status, 0) << up.err;
  // stderr is a pipe here, so no progress bar, with its '[', may appear.
  EXPECT_EQ(up.err.find('['), std::string::npos) << "no progress bar off a terminal";
  nlohmann::json uploaded;
  std::ifstream(json_path) >> uploaded;
  const auto& values = uploaded["values"];
  EXPECT_GT(values.size(), 150u);
  EXPECT_EQ(values["tag"]["value"], "TANK9");
  EXPECT_EQ(values["vh85_select_distance_unit"]["value"], 44);
  EXPECT_DOUBLE_EQ(values["vh01_empty_calibration"]["value"].get<double>(), 40);
  // No access code was written, so the service value is listed as unavailable rather than
  // uploaded.
  EXPECT_TRUE(uploaded["unavailable"].contains("vh701_intern_tau")) << "service values stay closed";

  // The capture checks run only when TsharkFields yields rows, and they require no malformed
  // packet and no expert warning.
  if (auto rows = hostkit::test::TsharkFields(pcap, {"hart_ip.pt.rsp.tag"})) {
    EXPECT_EQ(hostkit::test::TsharkCount(pcap, "_ws.malformed || _ws.expert.severity >= warning"), 0);
    bool tag = false;
    // starts_with is used because the tag field may carry blank padding after TANK9.
    for (const auto& row : *rows) tag = tag || row[0].starts_with("TANK9");
    EXPECT_TRUE(tag);
  }

  // Removing the state file gives the device back its defaults, so the download is what must
  // restore these values.
  fs::remove(state);  // a device fresh from the factory
  Result down = Run("download '" + json_path + "'");
  EXPECT_EQ(down.status, 0) << down.err;
  // Reading back both a number and a string shows that the download restored values of different
  // types.
  Result back = Run("read vh01_empty_calibration tag --json");
  ASSERT_EQ(back.status, 0) << back.err;
  auto json = nlohmann::json::parse(back.out);
  EXPECT_DOUBLE_EQ(json["vh01_empty_calibration"]["value"].get<double>(), 40);
  EXPECT_EQ(json["tag"]["value"], "TANK9");
}

}  // namespace
