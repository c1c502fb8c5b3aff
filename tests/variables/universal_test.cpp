// The HART universal variables and the four frame variables: imports from the tables, status
// bytes, handling, formats.
#include <map>
#include <optional>

#include "variables_fixture.hpp"

namespace variables_test {
namespace {

using UniversalVariables = VariablesTest;

// Inclusive on both ends; Range(250, 253) gives {250, 251, 252, 253}, and first greater than last
// gives an empty vector.
std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// a is taken by value, so the caller's vector is untouched; Join(Join(Range(1, 74), {100}),
// Range(250, 253)) gives 79 values ending in 250..253.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(UniversalVariables, ImportedEntriesCopyTheTablesDescriptionsWithEmptyHelpsOneReadEach) {
  // bits selects the bit-enumeration form: the importer's entries are then read from bit_entries,
  // keyed by mask instead of value, and compared with the table's values (device_flags masks 1, 2,
  // 4 against flag_assignment values).
  struct Import {
    const char* importer;
    const char* table;
    std::vector<int> values;
    int limit;
    bool bits;
  };
  const Import imports[] = {
      {"physical_signaling_code", "physical_signaling_codes", {0, 1, 2}, 2, false},
      {"write_protect", "write_protect_code", {0, 1, 250, 251, 252, 253}, 253, false},
      {"burst_mode_select", "burst_mode_control_code", {0, 1, 250, 251, 252, 253}, 253, false},
      {"output_transfer_function", "transfer_function_code", {0}, 0, false},
      {"private_label_distributor", "company_identification_code", Join(Join(Range(1, 74), {100}), Range(250, 253)),
       253, false},
      {"device_flags", "flag_assignment", {1, 2, 4}, 4, true},
  };
  for (const auto& im : imports) {
    SCOPED_TRACE(im.importer);
    // A value-to-description map of the table as currently built; table.at throws
    // std::out_of_range if the importer carries a value the table lacks, which gtest reports as a
    // failure of the test.
    std::map<int, std::string> table;
    Json rows = Item(im.table);
    for (const auto& e : rows["type"]["entries"]) table[e["value"].get<int>()] = e["description"];
    Json v = Item(im.importer);
    const Json& entries = v["type"][im.bits ? "bit_entries" : "entries"];
    std::vector<int> values;
    for (const auto& e : entries) {
      int value = e[im.bits ? "mask" : "value"].get<int>();
      values.push_back(value);
      EXPECT_EQ(e["description"], table.at(value)) << value;
      EXPECT_EQ(e["help"], "") << value;
      if (im.bits) {
        EXPECT_TRUE(e["status_classes"].is_null()) << value;
      }
    }
    // Exact order is compared, so an importer must add its entries in the order listed here.
    EXPECT_EQ(values, im.values);
    EXPECT_EQ(v["type"][im.bits ? "bit_enum_limit" : "enum_limit"], im.limit);
    // The table is resolved afresh for every entry.
    Lines reads = VariablesRead(TraceBuild(im.importer));
    // One read of the table per entry: write_protect has 6 entries, so write_protect_code must be
    // resolved 6 times; the size check below adds that no other variable is read at all.
    EXPECT_EQ(Count(reads, im.table), im.values.size());
    EXPECT_EQ(reads.size(), im.values.size());
  }
  // write_protect_code row 0 has a help of its own; the import drops it.
  EXPECT_NE(Item("write_protect_code")["type"]["entries"][0]["help"], "");
}

// Shows the import reads the table when the importer is built: changing entry 0 of the host's
// transfer_function_code afterwards is seen in output_transfer_function.
TEST_F(UniversalVariables, ImportTakesTheDescriptionTheTableHoldsNow) {
  // The lambda is invoked on the spot to build a reference naming transfer_function_code (the
  // second Assign argument is 0), which the host resolves to its variable object.
  auto table = host_->ResolveVariable([] {
    auto r = hart::New<hart::IItemReference>();
    r->Assign("transfer_function_code", 0);
    return r;
  }());
  table->TypeSpec()->EnumValue(0)->SetDescription("changed by the host");
  EXPECT_EQ(Item("output_transfer_function")["type"]["entries"][0]["description"], "changed by the host");
}

TEST_F(UniversalVariables, HandlingIsSetOnlyWhereTheVariableHasOne) {
  // A vector gives the handling JSON expected; nullopt means no SetHandling call may appear in the
  // build trace at all; a name not listed expects {1}.
  const std::map<std::string, std::optional<std::vector<int>>> exceptions = {
      {"polling_address", std::vector<int>{0}},      {"response_preambles", std::vector<int>{0}},
      {"burst_command_number", std::vector<int>{0}}, {"burst_mode_select", std::vector<int>{0}},
      {"tag", std::vector<int>{0, 1}},               {"response_code", std::nullopt},
      {"comm_status", std::nullopt},                 {"message", std::nullopt},
      {"descriptor", std::nullopt},                  {"date", std::nullopt},
      {"final_assembly_number", std::nullopt},
  };
  const char* universal[] = {
      "response_code", "comm_status", "device_status", "manufacturer_id", "device_type", "request_preambles",
      "universal_revision", "transmitter_revision", "software_revision", "hardware_revision",
      "physical_signaling_code", "device_flags", "device_id", "polling_address", "tag", "message", "descriptor",
      "date", "write_protect", "private_label_distributor", "final_assembly_number", "response_preambles",
      "burst_command_number", "burst_mode_select", "xmtr_specific_status_0", "xmtr_specific_status_1",
      "xmtr_specific_status_2", "xmtr_specific_status_3", "xmtr_specific_status_4", "percent_range",
      "output_transfer_function", "sensor_unit", "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span",
      "sensor_serial_number", "output_current"};
  // Guards the list against edits that drop or duplicate a variable.
  ASSERT_EQ(std::size(universal), 37u);
  for (const char* name : universal) {
    SCOPED_TRACE(name);
    auto it = exceptions.find(name);
    std::optional<std::vector<int>> expected = it == exceptions.end() ? std::vector<int>{1} : it->second;
    Lines calls = Calls(TraceBuild(name), "SetHandling");
    // For these names the handling JSON itself is not checked, only that no call was traced.
    if (!expected) {
      EXPECT_TRUE(calls.empty()) << "no handling call at all";
      continue;
    }
    EXPECT_EQ(Item(name)["handling"], Json(*expected));
  }
}

// The SetClass(c, True) calls in order.
std::vector<int> ClassesSwitchedOn(const Lines& lines) {
  std::vector<int> codes;
  for (const auto& l : Calls(lines, "SetClass"))
    if (l.ends_with(", True)")) codes.push_back(std::stoi(l.substr(l.find("SetClass(") + 9)));
  return codes;
}

TEST_F(UniversalVariables, StatusVariablesSwitchTheirClassesOnInTheirOrder) {
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"xmtr_specific_status_0", {8, 10, 9}}, {"xmtr_specific_status_1", {8, 10, 9}},
      {"xmtr_specific_status_2", {8, 10, 9}}, {"xmtr_specific_status_3", {8, 10, 9}},
      {"xmtr_specific_status_4", {8, 10, 9}}, {"device_status", {7, 9, 10}},
      {"comm_status", {7, 9, 10}},            {"response_code", {12, 10}},
  };
  for (const auto& [name, order] : cases) {
    SCOPED_TRACE(name);
    Lines lines = TraceBuild(name);
    // Thirteen SetClass calls beyond the switched-on ones: device_status switches on 3 classes, so
    // its trace must hold 16 calls.
    EXPECT_EQ(Calls(lines, "SetClass").size(), 13 + order.size());
    EXPECT_EQ(ClassesSwitchedOn(lines), order);
  }
}

// One expected bit of device_status: its mask, the status codes of its status_classes, and the
// output_classes JSON.
struct Bit {
  int mask;
  std::vector<int> status;
  Json outputs;
};

TEST_F(UniversalVariables, DeviceStatusBitsCarryStatusCodesAndOutputClasses) {
  // Builds a one-element array, e.g. output(2, true, false) gives [{"kind": 2, "flags": [true,
  // false]}]; bits without output classes use an empty array instead.
  auto output = [](int kind, bool flag0, bool flag1) { return Json::array({{{"kind", kind}, {"flags", {flag0, flag1}}}}); };
  const Bit bits[] = {
      {0x01, {}, output(0, false, true)}, {0x02, {}, output(0, false, true)}, {0x04, {}, output(2, false, true)},
      {0x08, {}, output(2, true, false)}, {0x10, {13}, Json::array()},        {0x20, {5}, Json::array()},
      {0x40, {5, 15}, Json::array()},     {0x80, {13}, Json::array()},
  };
  Json v = Item("device_status");
  // 128 is the largest mask, 0x80.
  EXPECT_EQ(v["type"]["bit_enum_limit"], 128);
  const Json& entries = v["type"]["bit_entries"];
  ASSERT_EQ(entries.size(), std::size(bits));
  // Entries are compared with bits by index, so order matters.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(bits[i].mask);
    EXPECT_EQ(entries[i]["mask"], bits[i].mask);
    EXPECT_FALSE(entries[i]["description"].get<std::string>().empty());
    EXPECT_EQ(entries[i]["help"], "");
    EXPECT_TRUE(entries[i]["action_method"].is_null());
    EXPECT_TRUE(entries[i]["class_flags"].is_null());
    EXPECT_EQ(entries[i]["status_classes"]["status"], Json(bits[i].status));
    EXPECT_EQ(entries[i]["status_classes"]["output_classes"], bits[i].outputs);
  }
  // Index 6 is the 0x40 bit.
  EXPECT_EQ(entries[6]["description"],
            "A modification has been made to the configuration of the field device|fr|La configuration a "
            "changé|de|Feldgerät Konfiguration wurde verändert");

  Json comm = Item("comm_status");
  // 64 is the largest of the five masks below, 0x40.
  EXPECT_EQ(comm["type"]["bit_enum_limit"], 64);
  std::vector<int> masks;
  for (const auto& e : comm["type"]["bit_entries"]) {
    masks.push_back(e["mask"].get<int>());
    EXPECT_EQ(e["status_classes"]["status"], Json({0, 9}));
    EXPECT_EQ(e["status_classes"]["output_classes"], Json::array());
  }
  EXPECT_EQ(masks, (std::vector<int>{0x02, 0x08, 0x10, 0x20, 0x40}));
}

TEST_F(UniversalVariables, SpecificStatusBytesListAllEightBitsSpareOnesWithoutStatus) {
  using Codes = std::optional<std::vector<int>>;  // nullopt: a spare bit
  const Codes none = std::nullopt;
  // One row per status byte and one column per bit, bit 0 first; none marks a spare bit, which
  // must have an empty description and no status_classes.
  const std::vector<Codes> bytes[] = {
      {{{0}}, {{0}}, {{0}}, {{0}}, {{0}}, {{0}}, {{0}}, none},
      {{{4}}, {{4}}, {{4}}, {{3}}, {{4}}, {{4}}, {{0}}, {{2, 7, 9}}},
      {{{2, 7, 9}}, {{4}}, {{2, 7, 9}}, {{0}}, {{2, 7, 9}}, {{4}}, none, none},
      {{{3}}, none, none, none, none, none, none, none},
      {none, none, none, none, none, none, none, none},
  };
  for (int byte = 0; byte < 5; ++byte) {
    const std::string name = "xmtr_specific_status_" + std::to_string(byte);
    SCOPED_TRACE(name);
    Json v = Item(name);
    // Groups count from 1, so xmtr_specific_status_0 is "Status group 1".
    const std::string group = std::to_string(byte + 1);
    EXPECT_EQ(v["label"], "Status group " + group + "|fr|Groupe états " + group + "|de|Zustandsgruppe " + group +
                              "|kt|sute-tasu guru-pu" + group);
    EXPECT_TRUE(v["help"].get<std::string>().starts_with("Field Device Specific Status Byte " + group + "- "));
    EXPECT_EQ(v["type"]["bit_enum_limit"], 128);
    const Json& entries = v["type"]["bit_entries"];
    ASSERT_EQ(entries.size(), 8u);
    for (int bit = 0; bit < 8; ++bit) {
      const Json& e = entries[static_cast<std::size_t>(bit)];
      const Codes& codes = bytes[byte][static_cast<std::size_t>(bit)];
      // Bit 3 must carry mask 8.
      EXPECT_EQ(e["mask"], 1 << bit);
      EXPECT_EQ(e["help"], "");
      if (!codes) {
        EXPECT_EQ(e["description"], "") << bit;
        EXPECT_TRUE(e["status_classes"].is_null()) << bit;
      } else {
        EXPECT_FALSE(e["description"].get<std::string>().empty()) << bit;
        EXPECT_EQ(e["status_classes"]["status"], Json(*codes)) << bit;
        EXPECT_EQ(e["status_classes"]["output_classes"], Json::array()) << bit;
      }
    }
  }
  // Fixed-width texts keep their padding; the German piece of 0x40 says 121 as the device does.
  Json first = Item("xmtr_specific_status_0")["type"]["bit_entries"];
  EXPECT_EQ(first[0]["description"], "111: Error:RAM       |049111: Fehler:RAM     ");
  EXPECT_EQ(first[6]["description"], "116: Download Error  |049121: Download Fehler");
}

// final_assembly_number has size 3, and its max 16777215 is 2^24 - 1, the largest value three
// bytes hold.
TEST_F(UniversalVariables, ScalarAttributes) {
  Json fan = Item("final_assembly_number");
  EXPECT_EQ(fan["type"]["code"], 3);
  EXPECT_EQ(fan["type"]["size"], 3);
  EXPECT_EQ(fan["type"]["display_format"], "%G");
  EXPECT_EQ(fan["type"]["edit_format"], "8u");
  EXPECT_EQ(fan["type"]["max"], Json({16777215}));

  Json rev = Item("transmitter_revision");
  // min and max are both 4, so only 4 passes.
  EXPECT_EQ(rev["type"]["min"], Json({4}));
  EXPECT_EQ(rev["type"]["max"], Json({4}));
  EXPECT_EQ(rev["type"]["scaling_factor"], 1);
  EXPECT_EQ(rev["type"]["arithmetic_flags"], 0);

  Json preambles = Item("request_preambles");
  EXPECT_EQ(preambles["type"]["min"], Json({2}));
  EXPECT_EQ(preambles["type"]["max"], Json({20}));

  Json manufacturer = Item("manufacturer_id");
  EXPECT_EQ(manufacturer["type"]["enum_limit"], 17);
  EXPECT_EQ(manufacturer["type"]["entries"][0]["description"], "Oskarlund|kt|.b.Oskarlund.e.");
  EXPECT_EQ(Item("device_type")["type"]["entries"][0]["description"], "KZT130");

  Json rc = Item("response_code");
  EXPECT_TRUE(rc["label"].is_null());
  // response_code has a limit of 0 and the single entry 0.
  EXPECT_EQ(rc["type"]["enum_limit"], 0);
  EXPECT_EQ(EntryValues(rc), std::vector<int>{0});

  EXPECT_EQ(Item("percent_range")["constant_unit"], "%");
  EXPECT_EQ(Item("output_current")["constant_unit"], "mA");
  EXPECT_EQ(Item("sensor_unit")["type"]["display_format"], "3d");
}

// Entries are compared in the order added, which need not ascend: __QVS__InterfaceVersion lists
// 252, 0, 1 and its limit is the largest, 252, not the last.
TEST_F(UniversalVariables, FrameVariablesAreLocalEnumerationsInTableOrder) {
  struct Frame {
    const char* name;
    int size;
    int limit;
    std::vector<int> values;
  };
  const Frame frames[] = {
      {"__QVS__DynAvailTime", 1, 60, {0, 5, 10, 20, 30, 60}},
      {"__QVS__StaticAvailTime", 2, 3600, {0, 120, 300, 600, 1200, 1800, 3600}},
      {"__QVS__RefreshOnConnect", 1, 1, {1, 0}},
      {"__QVS__InterfaceVersion", 1, 252, {252, 0, 1}},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.name);
    Json v = Item(f.name);
    EXPECT_EQ(v["classes"], Json({12}));
    EXPECT_TRUE(v["handling"].is_null());
    EXPECT_TRUE(v["constant_unit"].is_null());
    EXPECT_EQ(v["type"]["code"], 4);
    EXPECT_EQ(v["type"]["size"], f.size);
    EXPECT_EQ(v["type"]["enum_limit"], f.limit);
    EXPECT_EQ(EntryValues(v), f.values);
    for (const auto& e : v["type"]["entries"]) EXPECT_EQ(e["help"], "");
  }
  // No help at all, not even an empty one.
  EXPECT_TRUE(Item("__QVS__InterfaceVersion")["help"].is_null());
  // Three SetHelp calls in all, matching the three entries, so none of them sets the variable's
  // own help.
  EXPECT_TRUE(Calls(TraceBuild("__QVS__InterfaceVersion"), "SetHelp").size() == 3u)
      << "only the three entries' helps";

  std::string help = Item("__QVS__RefreshOnConnect")["help"];
  std::size_t crlf = 0;
  // The search resumes two characters past each match, so each CRLF pair is counted once.
  for (std::size_t at = help.find("\r\n"); at != std::string::npos; at = help.find("\r\n", at + 2)) ++crlf;
  EXPECT_EQ(crlf, 4u);
  // Four \n and four \r, equal to the CRLF count, means no lone line feed or carriage return.
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 4);
  EXPECT_EQ(std::count(help.begin(), help.end(), '\r'), 4);
  EXPECT_TRUE(help.starts_with("Sets the behavior for the connect.\r\n"));
  EXPECT_NE(help.find("from the device.|de|Legt das Verhalten"), std::string::npos);
  // The trailing space in the German piece is part of the expected text.
  EXPECT_EQ(Item("__QVS__RefreshOnConnect")["type"]["entries"][1]["description"],
            "No Refresh|de|keine Aktualisierung ");
}

}  // namespace
}  // namespace variables_test
