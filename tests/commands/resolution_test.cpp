// Data items that reach through arrays and collections: what a missing element, a missing
// member or a member of the wrong kind leaves in the error log and in the item.
#include "commands_fixture.hpp"

namespace commands_test {
namespace {

using Resolution = HostTest;

// Each expected log line is one of these three prefixes, followed by a position written as "line,
// column" and one of the two messages below; the prefix shows which file the failing reference
// sits in.
const std::string kP = R"(11\\06\\0301\\KZT13X20.DDL:)";
const std::string kU = R"(00\\02\\0501\\UNIV5.DDL:)";
const std::string kC = R"(00\\03\\0701\\COMMON7.DDL:)";
const std::string kNothing = ": reference evaluates to Nothing";
const std::string kNotVariable = ": reference must evaluate to variable";

// Each case sets the index variable, runs the command's transaction, and checks the log lines it
// added and the item names of its request and reply.
TEST_F(Resolution, IndexSelectingNoElementLogsEachItemAndKeepsItEmpty) {
  struct Case {
    const char* command;
    const char* index;
    int value;
    Lines log;
    std::vector<std::string> request;
    std::vector<std::string> reply;
  };
  // The empty names are items that were kept in place but whose reference could not be resolved.
  // For example, the read_member_of_variable_array_with_unit reply keeps its fifth item as ""
  // while unit_code survives.
  const Case cases[] = {
      {"read_member_of_variable_array_with_unit", "variable_array_index", 10,
       {kP + "6906, 24" + kNothing},
       {"variable_array_index"},
       {"response_code", "device_status", "variable_array_index", "unit_code", ""}},
      {"write_member_of_variable_array_with_unit", "variable_array_index", 34,
       {kP + "6928, 24" + kNothing, kP + "6936, 24" + kNothing},
       {"variable_array_index", "unit_code", ""},
       {"response_code", "device_status", "variable_array_index", "unit_code", ""}},
      // A missing xy_table element fails the element step and then the member step.
      {"read_member_of_xy_table", "vh23_xy_table_index", 0,
       {kP + "6740, 40" + kNothing, kP + "6740, 40" + kNothing, kP + "6741, 40" + kNothing, kP + "6741, 40" + kNothing},
       {"vh23_xy_table_index"},
       {"response_code", "device_status", "vh23_xy_table_index", "", ""}},
      {"write_member_of_xy_table", "vh23_xy_table_index", 33,
       {kP + "6761, 40" + kNothing, kP + "6761, 40" + kNothing, kP + "6762, 40" + kNothing, kP + "6762, 40" + kNothing,
        kP + "6769, 40" + kNothing, kP + "6769, 40" + kNothing, kP + "6770, 40" + kNothing, kP + "6770, 40" + kNothing},
       {"vh23_xy_table_index", "", ""},
       {"response_code", "device_status", "vh23_xy_table_index", "", ""}},
      {"read_member_of_service_variable_array", "service_variable_array_index", 1395,
       {kP + "6799, 32" + kNothing},
       {"service_variable_array_index"},
       {"response_code", "device_status", "service_variable_array_index", ""}},
      {"write_member_of_service_variable_array", "service_variable_array_index", 112,
       {kP + "6819, 32" + kNothing, kP + "6826, 32" + kNothing},
       {"service_variable_array_index", ""},
       {"response_code", "device_status", "service_variable_array_index", ""}},
      {"activate_sort_of_table", "sort_index", 1,
       {kP + "6872, 20" + kNothing, kP + "6879, 20" + kNothing},
       {"sort_index", ""},
       {"response_code", "device_status", "sort_index", ""}},
  };
  // The cases share one host, so the index set and the lines logged by one case are still there
  // when the next case runs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The log only grows, so remembering its size here lets the check below compare just the lines
    // this case adds.
    auto before = Log().size();
    Set(c.index, c.value);
    Json t = Transaction(c.command);
    Lines log = Log();
    // The size is cast to a signed type because iterator arithmetic takes a difference type, not a
    // size_t.
    EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()), c.log);
    EXPECT_EQ(ItemNames(t["request"]), c.request);
    EXPECT_EQ(ItemNames(t["reply"]), c.reply);
  }
  // The two backslashes are in the line itself.
  EXPECT_EQ(Log().front(), "11\\\\06\\\\0301\\\\KZT13X20.DDL:6906, 24: reference evaluates to Nothing");
}

TEST_F(Resolution, MissingPrimaryVariableLogsEveryItemTwiceAtItsOwnPosition) {
  // The array is emptied so that every reference reaching through dynamic_variables finds no
  // element.
  auto array = host_->ResolveArray(Reference("dynamic_variables", hart::kArrayKind));
  array->SetElements(hart::New<hart::IElementList>());
  struct Case {
    const char* command;
    Lines log;
    std::size_t request_items;
    std::size_t reply_items;
  };
  // Each failing position is logged two times in a row, so every expected position is doubled. For
  // example, read_pv fails at 2 positions, which gives 4 lines, and write_pv_range_values fails at
  // 6 positions, which gives 12 lines.
  auto twice = [](const std::string& line) { return Lines{line, line}; };
  auto join = [](std::initializer_list<Lines> parts) {
    Lines out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Case cases[] = {
      {"read_pv", join({twice(kU + " 668, 94" + kNothing), twice(kU + " 668,132" + kNothing)}), 0, 4},
      {"read_dynamic_variables_and_pv_current",
       join({twice(kP + " 140, 39" + kNothing), twice(kP + " 141, 39" + kNothing), twice(kP + " 142, 39" + kNothing)}),
       0, 5},
      {"write_pv_range_values",
       join({twice(kC + " 162, 48" + kNothing), twice(kC + " 162, 90" + kNothing), twice(kC + " 162,132" + kNothing),
             twice(kC + " 168, 48" + kNothing), twice(kC + " 168, 90" + kNothing), twice(kC + " 168,132" + kNothing)}),
       3, 5},
      {"write_pv_sensor_serial_number", join({twice(kC + "1215, 48" + kNothing), twice(kC + "1220, 78" + kNothing)}),
       1, 3},
  };
  // Unlike the first test, no index is set here, because the failure comes from the emptied array,
  // not from the index value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto before = Log().size();
    Json t = Transaction(c.command);
    Lines log = Log();
    EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()), c.log);
    // Every item stays in its place, with an empty reference where the path failed.
    ASSERT_EQ(t["request"].size(), c.request_items);
    ASSERT_EQ(t["reply"].size(), c.reply_items);
    // Every request item of these commands reaches through the array, so each of them must have a
    // null reference.
    for (const auto& item : t["request"]) EXPECT_TRUE(item["reference"].is_null());
    // The loop starts at 2 because reply items 0 and 1 do not go through the array and keep their
    // references.
    for (std::size_t i = 2; i < t["reply"].size(); ++i) EXPECT_TRUE(t["reply"][i]["reference"].is_null());
    EXPECT_EQ(ItemNames(t["reply"])[0], "response_code");
  }
  // Items that do not reach through the array are untouched.
  Json t15 = Transaction("read_pv_output_info");
  // This command does not touch the emptied array, so its last reply item must keep its name.
  EXPECT_EQ(ItemNames(t15["reply"]).back(), "private_label_distributor");
}

// Pointing a collection member at a menu turns the resolution error from Nothing into
// not-a-variable, and it is logged once, not twice.
TEST_F(Resolution, MemberThatIsAMenuIsRefusedOnceWithAnEmptyItem) {
  auto collection = host_->ResolveCollection(Reference("var_collection_level", hart::kCollectionKind));
  auto members = collection->Members();
  // The member list is indexed with a signed 32-bit index because Count returns that type; only
  // the member named DIGITAL_VALUE is changed.
  for (std::int32_t k = 0; k < members->Count(); ++k)
    if (members->Item(k)->Name() == "DIGITAL_VALUE") members->Item(k)->SetReference(Reference("Main_function", hart::kMenuKind));
  Json t = Transaction("read_pv");
  EXPECT_EQ(Log(), Lines{kU + " 668,132" + kNotVariable});
  EXPECT_EQ(ItemNames(t["reply"]), (std::vector<std::string>{"response_code", "device_status", "vha3_unit_after_lin", ""}));
}

// The element exists here (index 4), but its collection has no members. That failure is logged
// once per position, where a missing element in the first test logs each position twice.
TEST_F(Resolution, ElementWithoutTheMemberIsOneLine) {
  auto collection = host_->ResolveCollection(Reference("xy04", hart::kCollectionKind));
  collection->SetMembers(hart::New<hart::IMemberList>());
  Set("vh23_xy_table_index", 4);
  Json t = Transaction("read_member_of_xy_table");
  EXPECT_EQ(Log(), (Lines{kP + "6740, 40" + kNothing, kP + "6741, 40" + kNothing}));
  EXPECT_EQ(ItemNames(t["reply"]), (std::vector<std::string>{"response_code", "device_status", "vh23_xy_table_index", "", ""}));
}

}  // namespace
}  // namespace commands_test
