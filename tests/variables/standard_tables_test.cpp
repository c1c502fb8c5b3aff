// The sixteen table variables: one enumeration each, rows ascending, nothing else set.
#include <map>
#include <set>

#include "variables_fixture.hpp"

namespace variables_test {
namespace {

using StandardTables = VariablesTest;

// One expected shape per table: rows is the exact entry count, limit must equal both the type's
// enum_limit and the largest row value, and class_code is the only class the variable may carry.
struct Table {
  const char* name;
  std::size_t rows;
  int limit;
  int class_code;
};

// Sixteen tables, each checked by the loop below; for example operating_mode_code expects a single
// row whose value is 0, so its limit is 0 and its class is 8.
constexpr Table kTables[] = {
    {"unique_device_type_code", 3, 254, 7},  {"rosemount_model_code", 16, 20, 12},
    {"rosemount_analytical_model_code", 4, 11, 12}, {"kayray_model_code", 3, 15, 12},
    {"micro_motion_model_code", 2, 21, 12},  {"units_code", 132, 253, 12},
    {"transfer_function_code", 12, 253, 12}, {"material_code", 33, 253, 12},
    {"alarm_selection_code", 7, 253, 12},    {"write_protect_code", 6, 253, 12},
    {"company_identification_code", 79, 253, 12}, {"burst_mode_control_code", 6, 253, 12},
    {"physical_signaling_codes", 3, 2, 12},  {"flag_assignment", 3, 4, 12},
    {"operating_mode_code", 1, 0, 8},        {"analog_output_numbers_code", 4, 4, 12},
};

// The rows 250..253 that several tables share.
const std::map<int, std::string> kReservedRows = {
    {250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai"},
    {251, "None|fr|Néant|de|Kein|kt|nasi"},
    {252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn"},
    {253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"},
};

TEST_F(StandardTables, EveryTableIsOneAscendingEnumerationAndNothingElse) {
  for (const auto& t : kTables) {
    SCOPED_TRACE(t.name);
    Json v = Item(t.name);
    EXPECT_TRUE(v["label"].is_null());
    EXPECT_TRUE(v["help"].is_null());
    EXPECT_TRUE(v["handling"].is_null());
    // The array must hold exactly one element, so a table that gains a second class fails here.
    EXPECT_EQ(v["classes"], Json::array({t.class_code}));
    EXPECT_EQ(v["type"]["code"], 4);
    EXPECT_EQ(v["type"]["size"], 1);
    EXPECT_EQ(v["type"]["enum_limit"], t.limit);
    const Json& entries = v["type"]["entries"];
    // ASSERT returns from the whole test, not just this table, so a wrong row count stops the
    // checks of every table after it.
    ASSERT_EQ(entries.size(), t.rows);
    // Starting at -1 lets a first row of value 0 pass the strictly-greater check; after the loop
    // it holds the last value, which is the largest because values strictly ascend.
    int previous = -1;
    for (const auto& e : entries) {
      int value = e["value"].get<int>();
      EXPECT_GT(value, previous) << "rows ascending";
      previous = value;
      EXPECT_FALSE(e["description"].get<std::string>().empty()) << value;
      EXPECT_TRUE(e["help"].is_string()) << value;
      // The shared reserved texts are only required in tables whose limit is 253;
      // unique_device_type_code (limit 254) also has a 253 row, but that row is checked in
      // SmallTablesCarryTheirExactRows.
      if (auto reserved = kReservedRows.find(value); reserved != kReservedRows.end() && t.limit == 253) {
        EXPECT_EQ(e["description"], reserved->second);
        EXPECT_EQ(e["help"], "");
      }
    }
    // Ties enum_limit to the data: physical_signaling_codes ends at value 2, so its limit must be
    // 2.
    EXPECT_EQ(previous, t.limit) << "the limit is the largest value";
  }
}

// The set drops order and duplicates, so comparisons through it check membership only; ascending
// order is checked in the first test.
std::set<int> Values(const Json& v) {
  auto values = EntryValues(v);
  return {values.begin(), values.end()};
}

// Both bounds are inclusive: {{1, 3}, {5, 5}} yields {1, 2, 3, 5}, and a pair with first greater
// than last adds nothing.
std::set<int> Ranges(std::initializer_list<std::pair<int, int>> ranges) {
  std::set<int> out;
  for (auto [first, last] : ranges)
    for (int i = first; i <= last; ++i) out.insert(i);
  return out;
}

// The ranges add up to 65 + 19 + 24 + 1 + 9 + 4 + 1 + 5 + 4 = 132 values, matching the row count
// in kTables.
TEST_F(StandardTables, UnitCodesHaveTheRevisionsValuesFromInH2OToSpcl) {
  Json v = Item("units_code");
  EXPECT_EQ(Values(v), Ranges({{1, 65}, {70, 88}, {90, 113}, {120, 120}, {130, 138}, {150, 153}, {160, 160},
                               {235, 239}, {250, 253}}));
  const Json& entries = v["type"]["entries"];
  // front and back are the smallest and largest values only because entries ascend.
  EXPECT_EQ(entries.front()["value"], 1);
  EXPECT_EQ(entries.front()["description"], "inH2O|fr|inH20|kt|.b.inH2O.e.");
  EXPECT_EQ(entries.front()["help"],
            "Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|Inch Wassersäule bei 20°C "
            "(68°F)|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito");
  EXPECT_EQ(entries.back()["value"], 253);
  EXPECT_EQ(entries.back()["description"], "Spcl|fr|Spécial|de|Sonder|kt|supesyaru");
  // Rows given in full.
  const std::map<int, std::pair<std::string, std::string>> full = {
      {44, {"ft|de|ft|kt|.b.ft.e.", "Feet|fr|Pieds|de|Fuß|kt|fwi-to"}},
      {45, {"m|de|m|kt|.b.m.e.", "Meters|fr|Mètres|de|Meter|kt|me-ta-"}},
      {57, {"%|kt|%", "Percent|fr|Pour-cent|de|Prozent|kt|pa-sennto"}},
      {39, {"mA|kt|.b.mA.e.", "Milliamperes|fr|Milliampères|de|Milliampere|kt|miriannpea"}},
      {32, {"degC|fr|°C|de|°C|kt|.b.degC.e.", "Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"}},
      // Row 19 carries the help of row 130.
      {19, {"Cum/h|fr|m3/h|de|m3/h|kt|.b.m3/h.e.",
            "Cubic Feet Per Hour|fr|Pieds cubes par heure|de|KubikFuß pro Stunde|kt|kyu-biltuku fwi-to pa- awa-"}},
  };
  // Only the rows listed in full are compared; every other value is skipped.
  for (const auto& e : entries) {
    auto row = full.find(e["value"].get<int>());
    if (row == full.end()) continue;
    EXPECT_EQ(e["description"], row->second.first);
    EXPECT_EQ(e["help"], row->second.second);
  }
}

// The expected set has 74 + 1 + 4 = 79 values, the row count given in kTables.
TEST_F(StandardTables, ManufacturerCodesRunFrom1To74Then100AndTheReservedRows) {
  Json v = Item("company_identification_code");
  EXPECT_EQ(Values(v), Ranges({{1, 74}, {100, 100}, {250, 253}}));
  for (const auto& e : v["type"]["entries"]) {
    int value = e["value"].get<int>();
    // Only rows below 250 need a "|kt|" piece and an empty help; the reserved rows 250..253 are
    // matched exactly by the first test.
    if (value < 250) {
      EXPECT_NE(e["description"].get<std::string>().find("|kt|"), std::string::npos) << value;
      EXPECT_EQ(e["help"], "") << value;
    }
    const std::map<int, std::string> full = {
        {17, "Oskarlund|kt|.b.Oskarlund.e."}, {38, "Rosemount|kt|ro-zumaunnto"}, {100, "Oval|kt|o-baru"}};
    // Rows 17, 38 and 100 must match their whole description text.
    if (auto row = full.find(value); row != full.end()) {
      EXPECT_EQ(e["description"], row->second);
    }
  }
}

TEST_F(StandardTables, SmallTablesCarryTheirExactRows) {
  struct Row {
    const char* table;
    int value;
    const char* description;
    const char* help;
  };
  const Row rows[] = {
      // The help's German piece differs from the description's.
      {"material_code", 2, "316 SST|fr|Inox 316|de|Edelstahl 316|kt|316 .b.SST.e.",
       "316 Stainless Steel|de|Edelst. 316, 1.4401|kt|316 sutennresu suti-ru"},
      {"operating_mode_code", 0, "Normal|fr|Normal|kt|no-maru", ""},
      {"unique_device_type_code", 0, "ASCII Term|fr|Term ASCII|kt|.b.ASCII Term.e.", ""},
      {"unique_device_type_code", 253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru", ""},
      {"unique_device_type_code", 254, "Expansion|fr|Expansion|de|Expansion|kt|kakutyou", ""},
      {"alarm_selection_code", 0, "Hi|fr|Haut|de|Hoch", "High|fr|Haut|de|Hoch|kt|hai"},
      {"transfer_function_code", 0, "Linear|fr|Linéaire|de|Linear|kt|rinia", "Linear|fr|Linéaire|kt|rinia"},
      {"physical_signaling_codes", 2, "RS-485|fr|RS 485|kt|.b.RS-485.e.", ""},
      {"micro_motion_model_code", 21, "9739 Mass flo|fr|9739 Débit massique|de|9739 Massefluß|kt|9739 masu huro-", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.table) + " " + std::to_string(r.value));
    Json v = Item(r.table);
    // Rows are found by value, not by position, so the table's order does not matter here;
    // ASSERT_NE ends the test if a listed value is missing.
    auto found = std::find_if(v["type"]["entries"].begin(), v["type"]["entries"].end(),
                              [&](const Json& e) { return e["value"] == r.value; });
    ASSERT_NE(found, v["type"]["entries"].end());
    EXPECT_EQ((*found)["description"], r.description);
    EXPECT_EQ((*found)["help"], r.help);
  }
  // Whole value lists in order, so extra rows in these two tables fail even though their listed
  // rows match.
  EXPECT_EQ(EntryValues(Item("unique_device_type_code")), (std::vector<int>{0, 253, 254}));
  EXPECT_EQ(EntryValues(Item("operating_mode_code")), (std::vector<int>{0}));
}

}  // namespace
}  // namespace variables_test
