// Attributes and validity that follow current values: distance unit, volume format, evaluation
// and operating mode, linearization, service access; each selector read once per comparison.
#include <map>
#include <optional>
#include <regex>

#include "variables_fixture.hpp"

namespace variables_test {
namespace {

using ConditionalVariables = VariablesTest;

// A Variant holding no value. The tests use it as the selector state before any value is set, and
// reset selectors to it afterwards.
const hart::Variant kEmpty;

// A distance limit: the meter value (an integer), the feet value (a double).
struct UnitLimit {
  // Kept separately because the meter bound is checked as a JSON integer and the feet bound as a
  // JSON float.
  int meters;
  double feet;
};
// An absent bound means that side of the range does not follow the distance unit.
struct DistanceLimits {
  std::optional<UnitLimit> min;
  std::optional<UnitLimit> max;
};

// Every variable whose limits follow the distance unit, with its bounds in both units. For
// example, vh39_offset runs from -20 to 20 in meters and from -65.62 to 65.62 in feet, while
// vh01_empty_calibration has only a maximum of 37 or 121.4.
const std::map<std::string, DistanceLimits> kDistanceLimits = {
    {"vh01_empty_calibration", {std::nullopt, UnitLimit{37, 121.4}}},
    {"vh02_full_calibration", {std::nullopt, UnitLimit{35, 114.835}}},
    {"vh24_cylinder_diameter", {std::nullopt, UnitLimit{35, 114.835}}},
    {"vh31_auto_suppr_range", {std::nullopt, UnitLimit{35, 114.835}}},
    {"vh97_simulation_level", {UnitLimit{-10, -32.81}, UnitLimit{35, 114.835}}},
    {"vh32_window_suppression", {std::nullopt, UnitLimit{20, 65.62}}},
    {"vh38_ref_echo_over_spill", {std::nullopt, UnitLimit{20, 65.62}}},
    {"vh39_offset", {UnitLimit{-20, -65.62}, UnitLimit{20, 65.62}}},
    {"vh87_safety_distance", {std::nullopt, UnitLimit{20, 65.62}}},
    {"vh735_z_distance", {std::nullopt, UnitLimit{10, 32.81}}},
    {"vh741_fill_filter", {std::nullopt, UnitLimit{35, 114.83}}},
    {"vh742_empty_filter", {std::nullopt, UnitLimit{35, 114.83}}},
    {"vh743_max_meas_distance", {std::nullopt, UnitLimit{37, 121.4}}},
    {"vh746_min_fill_height_for_te", {std::nullopt, UnitLimit{35, 114.83}}},
    {"vh755_value", {std::nullopt, UnitLimit{35, 114.83}}},
    {"vh756_value", {std::nullopt, UnitLimit{35, 114.83}}},
    {"vh758_value", {std::nullopt, UnitLimit{35, 114.83}}},
    {"vh759_value", {std::nullopt, UnitLimit{35, 114.83}}},
};

// Checks a one-element limit list against the expected bound in the active unit. When no bound is
// expected it checks nothing, and the caller tests the fixed value instead.
void ExpectLimit(const Json& limits, const std::optional<UnitLimit>& expected, bool feet) {
  if (!expected) return;
  ASSERT_EQ(limits.size(), 1u);
  const Json& v = limits[0];
  if (feet) {
    // Both the JSON number kind and the exact value must match, so 114.835 stored as an integer or
    // rounded differently fails.
    EXPECT_TRUE(v.is_number_float()) << v;
    EXPECT_EQ(v.get<double>(), expected->feet);
  } else {
    EXPECT_TRUE(v.is_number_integer()) << v;
    EXPECT_EQ(v.get<int>(), expected->meters);
  }
}

TEST_F(ConditionalVariables, DistanceLimitsFollowTheUnitOneReadPerLimitAndNoOtherVariableReadsIt) {
  // 44 in any numeric type means feet; everything else, empty included, means meters.
  const std::pair<hart::Variant, bool> units[] = {
      {hart::Variant::I4(44), true},  {hart::Variant::I2(44), true}, {hart::Variant::R8(44.0), true},
      {hart::Variant::I4(45), false}, {hart::Variant::I4(0), false}, {kEmpty, false},
      {hart::Variant::I4(46), false},
  };
  std::size_t seen = 0;
  for (const auto& name : host_->Names(Kind::Variable)) {
    SCOPED_TRACE(name);
    auto limits = kDistanceLimits.find(name);
    // Counts reads of the unit selector during one traced build. A variable outside the table must
    // not read it at all.
    const std::size_t reads = Count(VariablesRead(TraceBuild(name)), "vh85_select_distance_unit");
    if (limits == kDistanceLimits.end()) {
      EXPECT_EQ(reads, 0u);
      continue;
    }
    ++seen;
    // One read per unit-dependent bound. vh97_simulation_level and vh39_offset have both bounds
    // and read the selector twice; the rest read it once.
    EXPECT_EQ(reads, std::size_t{limits->second.min.has_value()} + limits->second.max.has_value());
    for (const auto& [unit, feet] : units) {
      SCOPED_TRACE(unit.ToDisplayString());
      Set("vh85_select_distance_unit", unit);
      Json type = Item(name)["type"];
      ExpectLimit(type["min"], limits->second.min, feet);
      ExpectLimit(type["max"], limits->second.max, feet);
      if (!limits->second.min) {
        // Variables with only a unit-dependent maximum keep a fixed minimum of 0 in every unit.
        EXPECT_EQ(type["min"], Json::array({0})) << "the fixed minimum";
      }
    }
    // Resets the selector so the next variable starts from the empty state.
    Set("vh85_select_distance_unit", kEmpty);
  }
  // Every table entry must name one of the host's variables.
  EXPECT_EQ(seen, kDistanceLimits.size());
}

TEST_F(ConditionalVariables, MeasuredValueFormatFollowsTheVolumeFormatFrom0To3) {
  // Empty behaves like 0. Values from 0 to 3 set the decimal count directly, and 9, like 4, falls
  // back to two decimals.
  const std::pair<hart::Variant, const char*> cases[] = {
      {kEmpty, "6.0f"},
      {hart::Variant::I4(0), "6.0f"},
      {hart::Variant::I4(1), "6.1f"},
      {hart::Variant::I4(2), "6.2f"},
      {hart::Variant::I4(3), "6.3f"},
      {hart::Variant::I4(4), "6.2f"},  // its entry reads "6.4f", the format does not follow
      {hart::Variant::I4(9), "6.2f"},
  };
  for (const auto& [selector, format] : cases) {
    SCOPED_TRACE(selector.ToDisplayString());
    Set("disp_format_vol", selector);
    Json v = Item("vh00_measured_parameter");
    EXPECT_EQ(v["type"]["display_format"], format);
    EXPECT_EQ(v["type"]["edit_format"], "%G");
    // The format comes from exactly one read of disp_format_vol per build, and no other variable
    // is read.
    EXPECT_EQ(VariablesRead(TraceBuild("vh00_measured_parameter")), Lines{"disp_format_vol"});
  }
}

TEST_F(ConditionalVariables, HandlingAndEntriesFollowEvaluationAndOperatingMode) {
  const Json read = Json({1});
  const Json read_write = Json({0, 1});
  struct Case {
    const char* selector;
    hart::Variant value;
    const char* variable;
    Json handling;
  };
  // vh31_auto_suppr_range is read-write only in evaluation modes 4, 5 and 6; empty, 3 and 7 leave
  // it read-only. For the operating-mode cases the roles are reversed: modes 1 and 6 make the
  // alarm and the filters read-only, while empty, 7 and 8 leave them read-write.
  const Case cases[] = {
      {"vh30_evaluation_mode", kEmpty, "vh31_auto_suppr_range", read},
      {"vh30_evaluation_mode", hart::Variant::I4(3), "vh31_auto_suppr_range", read},
      {"vh30_evaluation_mode", hart::Variant::I4(4), "vh31_auto_suppr_range", read_write},
      {"vh30_evaluation_mode", hart::Variant::I4(5), "vh31_auto_suppr_range", read_write},
      {"vh30_evaluation_mode", hart::Variant::I4(6), "vh31_auto_suppr_range", read_write},
      {"vh30_evaluation_mode", hart::Variant::I4(7), "vh31_auto_suppr_range", read},
      {"vh80_operating_mode", kEmpty, "vh81_safety_alarm", read_write},
      {"vh80_operating_mode", hart::Variant::I4(1), "vh81_safety_alarm", read},
      {"vh80_operating_mode", hart::Variant::I4(6), "vh81_safety_alarm", read},
      {"vh80_operating_mode", hart::Variant::I4(7), "vh81_safety_alarm", read_write},
      {"vh80_operating_mode", hart::Variant::I4(8), "vh81_safety_alarm", read_write},
      {"vh80_operating_mode", kEmpty, "vh741_fill_filter", read_write},
      {"vh80_operating_mode", hart::Variant::I4(1), "vh741_fill_filter", read},
      {"vh80_operating_mode", hart::Variant::I4(7), "vh742_empty_filter", read_write},
      {"vh80_operating_mode", hart::Variant::I4(6), "vh742_empty_filter", read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " with " + c.selector + " = " + c.value.ToDisplayString());
    Set(c.selector, c.value);
    EXPECT_EQ(Item(c.variable)["handling"], c.handling);
    Lines lines = TraceBuild(c.variable);
    // Three selector reads per build match three separate comparisons.
    EXPECT_EQ(Count(VariablesRead(lines), c.selector), 3u) << "one read per comparison";
    Lines handling = Calls(lines, "SetHandling");
    // The first three handling calls clear flags 0 and 1 and then set flag 1, whatever the
    // selector's value. Any further calls come after these.
    ASSERT_GE(handling.size(), 3u);
    EXPECT_TRUE(handling[0].ends_with("SetHandling(0, False)"));
    EXPECT_TRUE(handling[1].ends_with("SetHandling(1, False)"));
    EXPECT_TRUE(handling[2].ends_with("SetHandling(1, True)"));
  }

  // WARNING and ALARM only outside over-spill protection; the limit stays 241.
  const std::pair<hart::Variant, std::vector<int>> modes[] = {
      {kEmpty, {0, 1, 240, 30}},
      {hart::Variant::I4(1), {240, 30}},
      {hart::Variant::I4(6), {0, 1, 240, 30}},
      {hart::Variant::I4(7), {0, 1, 240, 30}},
  };
  for (const auto& [mode, entries] : modes) {
    SCOPED_TRACE(mode.ToDisplayString());
    Set("vh80_operating_mode", mode);
    Json v = Item("vh86_within_safety_dist");
    EXPECT_EQ(EntryValues(v), entries);
    EXPECT_EQ(v["type"]["enum_limit"], 241);
    // The entry list is decided by a single read of the operating mode.
    EXPECT_EQ(VariablesRead(TraceBuild("vh86_within_safety_dist")), Lines{"vh80_operating_mode"});
    // The three simulation variables are valid only in operating mode 7.
    for (const char* simulation : {"vh97_simulation_level", "vh98_simulation_measured_parameter",
                                   "vh99_simulation_current"})
      EXPECT_EQ(Item(simulation)["validity"], mode == hart::Variant::I4(7)) << simulation;
  }
}

TEST_F(ConditionalVariables, OnlyTheSelectedTablePointIsValid) {
  const hart::Variant types[] = {kEmpty, hart::Variant::I4(2), hart::Variant::I4(3)};
  const hart::Variant points[] = {kEmpty, hart::Variant::I4(0), hart::Variant::I4(5), hart::Variant::I4(33),
                                  hart::Variant::I2(17)};
  for (const auto& type : types) {
    for (const auto& point : points) {
      SCOPED_TRACE("type " + type.ToDisplayString() + ", point " + point.ToDisplayString());
      Set("vh20_type_of_lin", type);
      Set("vh23_xy_table_index", point);
      // With linearization type 3, no x point is valid at all, while y points still follow the
      // index.
      const bool automatic = type == hart::Variant::I4(3);
      // An empty index selects 0, which matches none of points 1 to 32, and 33 matches none
      // either. The I2 value 17 selects point 17 just as an I4 would.
      const int selected = point.IsEmpty() ? 0 : static_cast<int>(point.ToInteger());
      int valid_x = 0, valid_y = 0;
      for (int n = 1; n <= 32; ++n) {
        const std::string x = "x_" + std::to_string(n), y = "y_" + std::to_string(n);
        // Each check uses a fresh object, so no earlier validity carries over.
        const bool x_valid = Validity(x, Fresh()), y_valid = Validity(y, Fresh());
        EXPECT_EQ(x_valid, !automatic && n == selected) << x;
        EXPECT_EQ(y_valid, n == selected) << y;
        // The attribute build must reach the same validity as the validity step alone.
        EXPECT_EQ(Build(x)->Validity(), x_valid) << "the attribute build agrees";
        valid_x += x_valid;
        valid_y += y_valid;
      }
      // For any selector combination, at most one point of each kind may be valid.
      EXPECT_LE(valid_x, 1);
      EXPECT_LE(valid_y, 1);
      EXPECT_EQ(Validity("vh21_x_value_for_automatic", Fresh()), automatic);
    }
  }
}

TEST_F(ConditionalVariables, ServiceAccessCodesOpenListAAndCloseListB) {
  // list_a matches "vh7" followed by two digits and an underscore; list_b matches "vh7" followed
  // by one digit and an underscore. The character after the first digit is a digit in one and an
  // underscore in the other, so no name can fall in both lists.
  const std::regex list_a("vh7[0-9][0-9]_.*"), list_b("vh7[0-9]_.*");
  Lines a, b;
  for (const auto& name : host_->Names(Kind::Variable)) {
    if (std::regex_match(name, list_a)) a.push_back(name);
    if (std::regex_match(name, list_b)) b.push_back(name);
  }
  // The fixed counts catch a pattern that silently matches fewer names.
  ASSERT_EQ(a.size(), 65u);
  ASSERT_EQ(b.size(), 9u);
  // The test expects 863 and 6839 to open list A, with 863 also accepted as a real number. Empty,
  // 0 and 19999 keep list A closed and list B open.
  const std::pair<hart::Variant, bool> codes[] = {
      {kEmpty, false},
      {hart::Variant::I4(0), false},
      {hart::Variant::I4(863), true},
      {hart::Variant::I2(6839), true},
      {hart::Variant::R8(863.0), true},
      {hart::Variant::I4(19999), false},
  };
  for (const auto& [code, open] : codes) {
    SCOPED_TRACE(code.ToDisplayString());
    Set("vh89_security_locking", code);
    for (const auto& name : a) EXPECT_EQ(Validity(name, Fresh()), open) << name;
    for (const auto& name : b) EXPECT_EQ(Validity(name, Fresh()), !open) << name;
    EXPECT_EQ(Build("vh713_powerfail_counter")->Validity(), open);
    EXPECT_EQ(Build("vh77_mam_both")->Validity(), !open);
    EXPECT_TRUE(Validity("vh89_security_locking", Fresh())) << "always valid";
  }
}

TEST_F(ConditionalVariables, RulesReadTheirSelectorOncePerComparison) {
  struct Case {
    const char* variable;
    Lines reads;
  };
  // The service rules read the locking code twice. x points read the linearization type and then
  // the index, y points read only the index, and the automatic x value reads only the type.
  const Case cases[] = {
      {"vh701_intern_tau", {"vh89_security_locking", "vh89_security_locking"}},
      {"vh71_mixed_value", {"vh89_security_locking", "vh89_security_locking"}},
      {"x_7", {"vh20_type_of_lin", "vh23_xy_table_index"}},
      {"y_7", {"vh23_xy_table_index"}},
      {"vh21_x_value_for_automatic", {"vh20_type_of_lin"}},
      {"vh97_simulation_level", {"vh80_operating_mode"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    Lines lines = Traced([&] { Validity(c.variable, Fresh()); });
    EXPECT_EQ(VariablesRead(lines), c.reads);
  }
  // Every comparison reads afresh, none is skipped when the first already decides.
  Set("vh89_security_locking", 863);
  Lines open = Traced([&] { Validity("vh701_intern_tau", Fresh()); });
  EXPECT_EQ(Count(VariablesRead(open), "vh89_security_locking"), 2u);
  Set("vh20_type_of_lin", 3);
  Lines automatic = Traced([&] { Validity("x_7", Fresh()); });
  EXPECT_EQ(VariablesRead(automatic).size(), 2u);
}

TEST_F(ConditionalVariables, EntriesKeepTheirListedOrderAndBlanks) {
  Json alarm = Item("vh81_safety_alarm");
  // Entries keep their listed order and are not sorted, so 1 comes before 0.
  EXPECT_EQ(EntryValues(alarm), (std::vector<int>{1, 0, 239}));
  EXPECT_EQ(alarm["type"]["entries"][0]["description"], "MIN (-10%)");
  EXPECT_EQ(alarm["type"]["entries"][2]["description"], "Hold|049Halten");
  // The limit, 239, equals the last entry's value.
  EXPECT_EQ(alarm["type"]["enum_limit"], 239);

  Json unit = Item("vha3_unit_after_lin");
  EXPECT_EQ(EntryValues(unit), (std::vector<int>{57, 41, 236, 43, 45, 240, 48, 112, 61, 62, 44, 40, 242}));
  // A description made only of spaces is kept as it is, not trimmed or dropped.
  EXPECT_EQ(unit["type"]["entries"].back()["description"], "      ");
  EXPECT_EQ(unit["type"]["enum_limit"], 242);

  EXPECT_EQ(EntryValues(Item("vh82_no_echo")), (std::vector<int>{0, 1, 240, 30}));
  EXPECT_EQ(EntryValues(Item("vh85_select_distance_unit")), (std::vector<int>{45, 44}));
  Json application = Item("vh03_application_21");
  // Every entry carries an empty help string.
  for (const auto& e : application["type"]["entries"]) EXPECT_EQ(e["help"], "");
}

TEST_F(ConditionalVariables, LabelsAndDescriptionsKeepEveryBlank) {
  // Trailing and doubled blanks are part of the expected text, as in the space at the end of the
  // first label.
  const std::pair<const char*, const char*> labels[] = {
      {"vh01_empty_calibration", "EMPTY CALIBRATION|049ABGLEICH LEER "},
      {"x_1", "INPUT LEVEL 1|049EINGABE FUELLST 1"},
      {"x_32", "INPUT LEVEL 32|049EINGABE FUELLST 32"},
      {"y_5", "INPUT VOLUME 5|049EINGABE VOLUMEN 5"},
      {"y_32", "INPUT VOLUME 32|049EINGABE VOLUMEN 32"},
      {"vha3_unit_after_lin", "UNIT AFTER LIN. 1|049EINH. NACH LIN. 1"},
      {"vh752_antenna", "VH752"},
      {"vh71_mixed_value", "SERVICE 71"},
      {"unit_code", "DUMMY_UNIT"},
  };
  for (const auto& [name, label] : labels) EXPECT_EQ(Item(name)["label"], label) << name;

  struct Entry {
    const char* variable;
    int value;
    const char* description;
  };
  const Entry entries[] = {
      {"vh23_xy_table_index", 1, "POINT  1|049PUNKT  1"},
      {"vh23_xy_table_index", 32, "POINT 32|049PUNKT 32"},
      {"vh03_application_21", 11, "11              |04911"},
      {"vh03_application_21", 21, "21              |04921"},
      {"vh03_application_21", 4, "BY-PASS (DK<4)  |049BY-PASS (DK<4)"},
      {"vh03_application", 4, "4 NOT USED      |0494 UNBENUTZT"},
      {"vh30_evaluation_mode", 4, "TDT_RECORDING|049TDT_AUFNEHMEN "},
      {"vh80_operating_mode", 1, "OVER-SPILLPROT|049UEBERFUELLSI. "},
      {"vh744_te_alg", 1, "ON |049EIN"},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(std::string(e.variable) + " " + std::to_string(e.value));
    Json list = Item(e.variable)["type"]["entries"];
    auto found = std::find_if(list.begin(), list.end(), [&](const Json& j) { return j["value"] == e.value; });
    ASSERT_NE(found, list.end());
    EXPECT_EQ((*found)["description"], e.description);
  }
  // The point index offers 32 entries and the application list offers 22.
  EXPECT_EQ(EntryValues(Item("vh23_xy_table_index")).size(), 32u);
  EXPECT_EQ(EntryValues(Item("vh03_application_21")).size(), 22u);
}

TEST_F(ConditionalVariables, TablePointsAreReadWriteButY5HasNoHandlingCall) {
  for (const auto& name : Names("y_", 1, 32)) {
    Lines handling = Calls(TraceBuild(name), "SetHandling");
    if (name == "y_5") {
      // y_5's build makes no handling call, so its dump shows null handling, while every other y
      // point and every x point is read-write.
      EXPECT_TRUE(handling.empty());
      EXPECT_TRUE(Item(name)["handling"].is_null());
    } else {
      EXPECT_EQ(Item(name)["handling"], Json({0, 1})) << name;
    }
  }
  for (const auto& name : Names("x_", 1, 32)) EXPECT_EQ(Item(name)["handling"], Json({0, 1})) << name;
}

TEST_F(ConditionalVariables, IndexVariablesOfferTheirArraysElementIndexesInOrder) {
  // The third element is the expected type size for each index variable.
  const std::tuple<const char*, const char*, int> cases[] = {
      {"variable_array_index", "variable_array", 1},
      {"sort_index", "sort_array", 1},
      {"service_variable_array_index", "service_variable_array", 2},
  };
  for (const auto& [variable, array, size] : cases) {
    SCOPED_TRACE(variable);
    // The expected index values are taken from the array's own element list, in its order.
    Json elements = hostkit::BuildItemJson(*host_, Kind::Array, array)["elements"];
    Json indexes = Json::array();
    for (const auto& e : elements) indexes.push_back(e["index"]);
    Json v = Item(variable);
    EXPECT_EQ(v["type"]["code"], 6);
    EXPECT_EQ(v["type"]["size"], size);
    EXPECT_EQ(v["type"]["indexed_array"], array);
    EXPECT_EQ(v["type"]["index_values"], indexes);
    EXPECT_FALSE(indexes.empty());
    EXPECT_TRUE(v["handling"].is_null());
    // Each index variable has type code 6, no handling, and class 12 as its only class.
    EXPECT_EQ(v["classes"], Json({12}));
  }
}

}  // namespace
}  // namespace variables_test
