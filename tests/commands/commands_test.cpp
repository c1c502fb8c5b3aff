// The 31 commands: numbers, operations, data items in wire order with their masks and
// qualifiers, response codes; one transaction however often a command is built.
#include <cstdio>
#include <map>

#include "commands_fixture.hpp"

namespace commands_test {
namespace {

using Commands = HostTest;

// "name", then " &XX" for a mask, " INFO", " INDEX"; "=N" for a constant; "" without reference.
std::string DescribeItem(const Json& item) {
  // Constants are shown as "=" plus their JSON, e.g. 254 becomes "=254"; mask and qualifiers are
  // not read for them.
  if (item["kind"] == 0) return "=" + item["constant"].dump();
  std::string out = item["reference"].is_null() ? "" : item["reference"]["name"].get<std::string>();
  if (item["reference"].is_object()) {
    EXPECT_EQ(item["reference"]["kind"], 0) << out;
  }
  // The mask is written as two uppercase hex digits: 248 gives " &F8" and 7 gives " &07". A zero
  // mask adds nothing.
  if (int mask = item["mask"].get<int>()) {
    char text[8];
    std::snprintf(text, sizeof text, " &%02X", mask);
    out += text;
  }
  // Suffixes always come in the order mask, INFO, INDEX, so expected strings must list them in
  // that order.
  if (item["info"].get<bool>()) out += " INFO";
  if (item["index"].get<bool>()) out += " INDEX";
  return out;
}

// from lets a reply skip its two leading items, response_code and device_status, which are checked
// on their own.
std::vector<std::string> Describe(const Json& items, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < items.size(); ++i) out.push_back(DescribeItem(items[i]));
  return out;
}

struct CommandCase {
  const char* name;
  int number;
  int operation;
  std::vector<std::string> request;
  std::vector<std::string> reply;  // after response_code and device_status
  std::vector<int> codes;          // 8 stands for whichever variant the command has
};

// Used as the reply of both read_unique_identifier and read_unique_identifier_with_tag; the first
// item is a constant.
const std::vector<std::string> kIdentity = {
    "=254", "manufacturer_id", "device_type", "request_preambles", "universal_revision", "transmitter_revision",
    "software_revision", "hardware_revision &F8", "physical_signaling_code &07", "device_flags", "device_id"};
const std::vector<std::string> kTagDescriptorDate = {"tag", "descriptor", "date"};
// Used as both request and reply of write_pv_range_values.
const std::vector<std::string> kRange = {"vha3_unit_after_lin INFO", "vh06_scaling_20ma", "vh05_scaling_4ma"};

// With vh23_xy_table_index 3, service_variable_array_index 371, sort_index 0 and
// variable_array_index 133.
const CommandCase kCommands[] = {
    {"read_unique_identifier", 0, 0, {}, kIdentity, {0, 6, 16}},
    {"read_pv", 1, 0, {}, {"vha3_unit_after_lin", "vh00_measured_parameter"}, {0, 6, 8, 16}},
    {"read_pv_current_and_percent_range", 2, 0, {}, {"output_current", "percent_range"}, {0, 6, 8, 16}},
    {"read_dynamic_variables_and_pv_current", 3, 0, {},
     {"output_current", "vha3_unit_after_lin", "vh00_measured_parameter"}, {0, 8}},
    {"write_polling_address", 6, 1, {"polling_address"}, {"polling_address"}, {0, 2, 5, 6, 7, 16}},
    {"read_unique_identifier_with_tag", 11, 2, {"tag"}, kIdentity, {0, 5, 6, 16}},
    {"read_message", 12, 0, {}, {"message"}, {0, 6, 16}},
    {"read_tag_descriptor_date", 13, 0, {}, kTagDescriptorDate, {0, 6, 16}},
    {"read_pv_sensor_info", 14, 0, {},
     {"sensor_serial_number", "sensor_unit", "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span"},
     {0, 6, 16}},
    {"read_pv_output_info", 15, 0, {},
     {"vh81_safety_alarm", "output_transfer_function", "vha3_unit_after_lin", "vh06_scaling_20ma", "vh05_scaling_4ma",
      "vh04_output_damping", "write_protect", "private_label_distributor"},
     {0, 6, 16}},
    {"read_final_assembly_number", 16, 0, {}, {"final_assembly_number"}, {0, 6, 16}},
    {"write_message", 17, 1, {"message"}, {"message"}, {0, 5, 6, 7, 16}},
    {"write_tag_descriptor_date", 18, 1, kTagDescriptorDate, kTagDescriptorDate, {0, 5, 6, 7, 16}},
    {"write_final_assembly_number", 19, 1, {"final_assembly_number"}, {"final_assembly_number"}, {0, 5, 6, 7, 16}},
    {"write_pv_damping_value", 34, 1, {"vh04_output_damping"}, {"vh04_output_damping"},
     {0, 3, 4, 5, 6, 7, 8, 16}},
    {"write_pv_range_values", 35, 1, kRange, kRange, {0, 2, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16}},
    {"reset_configuration_change_flag", 38, 2, {}, {}, {0, 6, 7, 16}},
    {"write_pv_units", 44, 1, {"vha3_unit_after_lin"}, {"vha3_unit_after_lin"}, {0, 2, 5, 6, 7, 16}},
    {"read_additional_transmitter_status", 48, 0, {},
     {"xmtr_specific_status_0", "xmtr_specific_status_1", "xmtr_specific_status_2", "xmtr_specific_status_3",
      "xmtr_specific_status_4"},
     {0}},
    {"write_pv_sensor_serial_number", 49, 1, {"sensor_serial_number"}, {"sensor_serial_number"}, {0, 5, 6, 7, 16}},
    {"write_number_of_response_preambles", 59, 1, {"response_preambles"}, {"response_preambles"},
     {0, 3, 4, 5, 6, 7, 16}},
    {"write_burst_command_number", 108, 1, {"burst_command_number"}, {"burst_command_number"}, {0, 2, 5, 6, 7, 16}},
    {"burst_mode_control", 109, 1, {"burst_mode_select"}, {"burst_mode_select"}, {0, 2, 5, 6, 7, 16}},
    {"read_member_of_xy_table", 130, 0, {"vh23_xy_table_index INFO INDEX"}, {"vh23_xy_table_index", "x_3", "y_3"},
     {0, 2, 5}},
    {"write_member_of_xy_table", 131, 1, {"vh23_xy_table_index INFO INDEX", "x_3", "y_3"},
     {"vh23_xy_table_index", "x_3", "y_3"}, {0, 2, 3, 4, 5, 7}},
    {"read_member_of_service_variable_array", 136, 0, {"service_variable_array_index INFO INDEX"},
     {"service_variable_array_index", "vh713_powerfail_counter"}, {0, 2, 5}},
    {"write_member_of_service_variable_array", 137, 1,
     {"service_variable_array_index INFO INDEX", "vh713_powerfail_counter"},
     {"service_variable_array_index", "vh713_powerfail_counter"}, {0, 2, 3, 4, 5, 7}},
    {"read_display_format", 142, 0, {}, {"disp_format_dist", "disp_format_vol"}, {0}},
    // The reply repeats sort_index with both qualifiers.
    {"activate_sort_of_table", 143, 1, {"sort_index INFO INDEX", "activate_sort"},
     {"sort_index INFO INDEX", "activate_sort"}, {0, 2, 5}},
    {"read_member_of_variable_array_with_unit", 144, 0, {"variable_array_index INFO INDEX"},
     {"variable_array_index", "unit_code", "vh85_select_distance_unit"}, {0, 2, 5}},
    {"write_member_of_variable_array_with_unit", 145, 1,
     {"variable_array_index INFO INDEX", "unit_code INFO", "vh85_select_distance_unit"},
     {"variable_array_index", "unit_code", "vh85_select_distance_unit"}, {0, 2, 3, 4, 5, 7}},
};

// Every code with its type and text; code 8 by its type.
const std::map<std::pair<int, int>, std::string> kResponseCodes = {
    {{0, 0}, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
    {{2, 3}, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
    {{3, 3}, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
    {{4, 3}, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
    {{5, 6}, "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku "
             "tuusinnsaremasenndesita"},
    {{6, 6}, "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|"
             "fwi-rudodebaisu era-"},
    {{7, 4}, "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
    {{8, 2}, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
    {{8, 1}, "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|"
             "tikai ataini seltutosimasu"},
    {{9, 3}, "Lower range value too high|fr|Val basse éch trop haute|de|Meßanfang zu hoch|kt|.b.Lower .e.rennzino "
             "ataiga takasugimasu"},
    {{10, 3}, "Lower range value too low|fr|Val basse éch trop basse|de|Meßanfang zu niedrig|kt|.b.Lower "
              ".e.rennzino ataiga hikusugimasu"},
    {{11, 3}, "Upper range value too high|fr|Valeur haute éch trop haute|de|Meßende zu hoch|kt|.b.Upper "
              ".e.rennzino ataiga takasugimasu"},
    {{12, 3}, "Upper range value too low|fr|Valeur haute éch trop basse|de|Meßende zu niedrig|kt|.b.Upper "
              ".e.rennzino ataiga hikusugimasu"},
    {{13, 3}, "Lower range value and upper range value out of limits|fr|Valeurs haute et basse éch hors "
              "limites|de|Meßanfang und -ende außerhalb Meßgrenzen|kt|.b.Lower .e.rennzino ataito .b.Upper "
              ".e.rennzino ataiga rimiltutowo koeteimasu"},
    {{14, 1}, "Span too small|fr|Etendue de mesure réglée trop petite|de|Meßsp.zu klein|kt|supannwo hirogetekudasai"},
    {{16, 4}, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
};

// Table commands take their elements from the current index values: with these settings xy items
// are x_3 and y_3, service index 371 gives vh713_powerfail_counter, and variable index 133 gives
// vh85_select_distance_unit.
TEST_F(Commands, EveryCommandCarriesItsItemsInWireOrderAndItsResponseCodes) {
  Set("vh23_xy_table_index", 3);
  Set("service_variable_array_index", 371);
  Set("sort_index", 0);
  Set("variable_array_index", 133);
  // Both the count and the position of each name are checked, so catalog order is part of what is
  // tested.
  ASSERT_EQ(host_->Names(Kind::Command).size(), std::size(kCommands));
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const CommandCase& c = kCommands[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host_->Names(Kind::Command)[i], c.name) << "catalog order";
    Json command = Command(c.name);
    EXPECT_EQ(command["number"], c.number);
    EXPECT_EQ(command["operation"], c.operation);
    ASSERT_EQ(command["transactions"].size(), 1u);
    const Json& t = command["transactions"][0];
    EXPECT_EQ(t["number"], 0);
    EXPECT_EQ(Describe(t["request"]), c.request);
    // ASSERT rather than EXPECT, so reading reply[1] below is never out of range.
    ASSERT_GE(t["reply"].size(), 2u);
    EXPECT_EQ(DescribeItem(t["reply"][0]), "response_code");
    EXPECT_EQ(DescribeItem(t["reply"][1]), "device_status");
    EXPECT_EQ(Describe(t["reply"], 2), c.reply);

    std::vector<int> codes;
    // Codes are gathered in the order listed and compared as a vector, so both the set of codes
    // and their order must match.
    for (const auto& rc : command["response_codes"]) {
      const int code = rc["code"], type = rc["type"];
      codes.push_back(code);
      EXPECT_EQ(rc["help"], "") << code;
      // The lookup key is (code, type), so a known code with an unexpected type fails here.
      auto expected = kResponseCodes.find({code, type});
      ASSERT_NE(expected, kResponseCodes.end()) << code << " of type " << type;
      EXPECT_EQ(rc["description"], expected->second);
      // kResponseCodes has code 8 under types 1 and 2; this decides which applies: type 1 for
      // command 34, type 2 for any other.
      if (code == 8) {
        EXPECT_EQ(type, c.number == 34 ? 1 : 2) << "8n in 34 only, 8u in 1, 2, 3";
      }
    }
    EXPECT_EQ(codes, c.codes);
  }
  // Across all 31 builds the host's log must stay empty.
  EXPECT_TRUE(Log().empty());
}

// A read is an Assign of the index name followed directly by a ResolveVariable line. The expected
// count is 2 in most cases and 4 for the xy write.
TEST_F(Commands, TableItemsFollowTheIndexVariableReadOncePerItem) {
  struct Case {
    const char* command;
    const char* index;
    int value;
    std::vector<std::string> request;
    std::vector<std::string> reply;
    std::size_t reads;
  };
  // The values are edge cases: 32 is the last xy point, 1 the first, 1913 the highest service
  // index, and 255 the dp_vh00 element outside the matrix.
  const Case cases[] = {
      {"read_member_of_xy_table", "vh23_xy_table_index", 32, {"vh23_xy_table_index INFO INDEX"},
       {"vh23_xy_table_index", "x_32", "y_32"}, 2},
      {"write_member_of_xy_table", "vh23_xy_table_index", 1, {"vh23_xy_table_index INFO INDEX", "x_1", "y_1"},
       {"vh23_xy_table_index", "x_1", "y_1"}, 4},
      {"write_member_of_service_variable_array", "service_variable_array_index", 1913,
       {"service_variable_array_index INFO INDEX", "vh779_CompareYStandingEchosNumber"},
       {"service_variable_array_index", "vh779_CompareYStandingEchosNumber"}, 2},
      {"write_member_of_variable_array_with_unit", "variable_array_index", 255,
       {"variable_array_index INFO INDEX", "unit_code INFO", "dp_vh00"}, {"variable_array_index", "unit_code", "dp_vh00"},
       2},
      {"write_member_of_variable_array_with_unit", "variable_array_index", 163,
       {"variable_array_index INFO INDEX", "unit_code INFO", "vha3_unit_after_lin"},
       {"variable_array_index", "unit_code", "vha3_unit_after_lin"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " with " + c.index + " = " + std::to_string(c.value));
    // Set comes before Transaction because the transaction's items depend on the current index
    // value.
    Set(c.index, c.value);
    Json t = Transaction(c.command);
    EXPECT_EQ(Describe(t["request"]), c.request);
    EXPECT_EQ(Describe(t["reply"], 2), c.reply);
    // A fresh object built inside Traced, so the lines cover only this one build.
    auto obj = host_->NewObject(Kind::Command, c.command);
    Lines lines = Traced([&] { host_->Compute(Kind::Command, c.command, obj); });
    std::size_t reads = 0;
    // The k + 1 < size bound lets lines[k + 1] be read and also works when lines is empty.
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
      reads += lines[k].ends_with(".Assign(\"" + std::string(c.index) + "\", 0)") &&
               lines[k + 1].find(".ResolveVariable(") != std::string::npos;
    EXPECT_EQ(reads, c.reads);
  }
  EXPECT_TRUE(Log().empty());
}

// Two builds into one object must equal one build, so a second build replaces the transaction list
// and the response code list instead of appending to them.
TEST_F(Commands, BuildingTwiceIntoOneObjectLeavesOneTransactionAndOneCodeList) {
  for (const auto& name : host_->Names(Kind::Command)) {
    SCOPED_TRACE(name);
    auto obj = host_->NewObject(Kind::Command, name);
    host_->Compute(Kind::Command, name, obj);
    host_->Compute(Kind::Command, name, obj);
    Json twice = hostkit::CommandJson(name, hart::As<hart::ICommand>(obj));
    EXPECT_EQ(twice["transactions"].size(), 1u);
    EXPECT_EQ(twice, Command(name)) << "the same as one build on a fresh object";
  }
}

// Only lines that start with "IDataItemList#" and contain ".Add(" count, so the 13 are the eleven
// identity items plus response_code and device_status. The request list is empty.
TEST_F(Commands, DataItemsAreAddedLastFirstInFrontOfTheOthers) {
  auto obj = host_->NewObject(Kind::Command, "read_unique_identifier");
  Lines lines = Traced([&] { host_->Compute(Kind::Command, "read_unique_identifier", obj); });
  Lines adds, constants;
  for (const auto& l : lines) {
    if (l.find("IDataItemList#") == 0 && l.find(".Add(") != std::string::npos) adds.push_back(l);
    if (l.find(".ConstantValue(") != std::string::npos) constants.push_back(l);
  }
  ASSERT_EQ(adds.size(), 13u);
  // Every Add passes the same two trailing arguments, 1 and 0.
  for (const auto& l : adds) EXPECT_TRUE(l.ends_with(", 1, 0)")) << l;
  ASSERT_EQ(constants.size(), 1u);
  // The single constant, 254, is set through ConstantValue.
  EXPECT_TRUE(constants[0].ends_with(".ConstantValue(254)"));
  // The first reference assigned is the last item's.
  auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(".Assign(") != std::string::npos; });
  ASSERT_NE(first, lines.end());
  // device_id is the last identity item, so its reference being assigned first shows items are
  // made from the end of the reply.
  EXPECT_TRUE(first->ends_with(".Assign(\"device_id\", 0)")) << *first;
}

TEST_F(Commands, ReadMessageMakesExactlyTheseHostCalls) {
  // The exact call sequence: reply items are made from message back to response_code, and each
  // response code is filled before it is added. Objects are numbered in the order the trace first
  // meets them, so one more call anywhere shifts every number after it.
  const Lines golden = {
      "ICommand#1.Number(12)",
      "ICommand#1.Operation(0)",
      "ITransaction#2.Number(0)",
      "ITransaction#2.SetRequest(IDataItemList#3)",
      "ITransaction#2.SetReply(IDataItemList#4)",
      "ITransaction#2.Request()",
      "ITransaction#2.Reply()",
      "IDataItem#5.SetKind(1)",
      "IItemReference#6.Assign(\"message\", 0)",
      "IDataItem#5.SetReference(IItemReference#6)",
      "IDataItem#5.Mask(0)",
      "IDataItemList#4.Add(IDataItem#5, 1, 0)",
      "IDataItem#7.SetKind(1)",
      "IItemReference#8.Assign(\"device_status\", 0)",
      "IDataItem#7.SetReference(IItemReference#8)",
      "IDataItem#7.Mask(0)",
      "IDataItemList#4.Add(IDataItem#7, 1, 0)",
      "IDataItem#9.SetKind(1)",
      "IItemReference#10.Assign(\"response_code\", 0)",
      "IDataItem#9.SetReference(IItemReference#10)",
      "IDataItem#9.Mask(0)",
      "IDataItemList#4.Add(IDataItem#9, 1, 0)",
      "ICommand#1.SetTransactions(ITransactionList#11)",
      "ICommand#1.Transactions()",
      "ITransactionList#11.Add(ITransaction#2)",
      "ICommand#1.SetResponseCodes(IResponseCodeList#12)",
      "IResponseCode#13.Code(0)",
      "IResponseCode#13.Type(0)",
      "IResponseCode#13.Description(\"No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino "
      "era-ha arimasenn\")",
      "IResponseCode#13.Help(\"\")",
      "ICommand#1.ResponseCodes()",
      "IResponseCodeList#12.Add(IResponseCode#13)",
      "IResponseCode#14.Code(6)",
      "IResponseCode#14.Type(6)",
      "IResponseCode#14.Description(\"Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez."
      "Fehler|kt|fwi-rudodebaisu era-\")",
      "IResponseCode#14.Help(\"\")",
      "ICommand#1.ResponseCodes()",
      "IResponseCodeList#12.Add(IResponseCode#14)",
      "IResponseCode#15.Code(16)",
      "IResponseCode#15.Type(4)",
      "IResponseCode#15.Description(\"Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|"
      "siyouseigennsareteimasu\")",
      "IResponseCode#15.Help(\"\")",
      "ICommand#1.ResponseCodes()",
      "IResponseCodeList#12.Add(IResponseCode#15)",
  };
  // obj is made before tracing starts, so its creation is not among the lines; it still appears as
  // ICommand#1.
  auto obj = host_->NewObject(Kind::Command, "read_message");
  EXPECT_EQ(Traced([&] { host_->Compute(Kind::Command, "read_message", obj); }), golden);
}

}  // namespace
}  // namespace commands_test
