// The reference arrays and collections that commands and menus reach variables through.
#include <cstdio>
#include <set>

#include "commands_fixture.hpp"

namespace commands_test {
namespace {

using ArraysAndCollections = HostTest;

// Zero-pads to two digits, e.g. 7 becomes "07". The buffer holds three digits and the terminator.
std::string TwoDigits(int n) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Each case gives the expected element count, the first and last index, and the kind that every
// element's reference must have.
TEST_F(ArraysAndCollections, EveryArrayListsResolvableElementsInAscendingIndexOrder) {
  struct Case {
    const char* name;
    std::size_t count;
    int first;
    int last;
    int kind;
  };
  const Case cases[] = {
      {"xy_table", 32, 1, 32, 9},       {"dynamic_variables", 1, 1, 1, 9}, {"variable_array", 56, 0, 255, 0},
      {"service_variable_array", 65, 113, 1913, 0}, {"sort_array", 1, 0, 0, 0},
  };
  // The number of arrays must equal the number of cases, so an array added later fails here
  // instead of going untested.
  ASSERT_EQ(host_->Names(Kind::Array).size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json elements = Item(Kind::Array, c.name)["elements"];
    ASSERT_EQ(elements.size(), c.count);
    EXPECT_EQ(elements.front()["index"], c.first);
    EXPECT_EQ(elements.back()["index"], c.last);
    // Starting at -1 lets a first index of 0 pass the strictly-increasing check.
    int previous = -1;
    std::set<std::string> names;
    for (const auto& e : elements) {
      const int index = e["index"];
      const std::string name = e["reference"]["name"];
      EXPECT_GT(index, previous);
      previous = index;
      // insert reports false for a name already seen, which catches an element listed twice.
      EXPECT_TRUE(names.insert(name).second) << name << " twice";
      EXPECT_EQ(e["reference"]["kind"], c.kind) << name;
      // Find with the case's kind checks that the name is registered as that kind, not merely
      // under some kind.
      EXPECT_TRUE(host_->Find(name, c.kind)) << name << " is not registered";
      EXPECT_EQ(e["help"], "") << name;
      // Only kind-0 elements must have no description; kind-9 descriptions are checked in the next
      // test.
      if (c.kind == 0) {
        EXPECT_EQ(e["description"], "") << name;
      }
    }
  }
}

TEST_F(ArraysAndCollections, ElementIndexesComeFromThePointNumberAndMatrixPositions) {
  const Json xy = Item(Kind::Array, "xy_table")["elements"];
  for (int n = 1; n <= 32; ++n) {
    const Json& e = xy[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(e["index"], n);
    EXPECT_EQ(e["reference"]["name"], "xy" + TwoDigits(n));
    char description[32];
    // %2d pads with a space, so point 7 gives "POINT  7" with two spaces; the two checks below pin
    // the one-digit and two-digit widths.
    std::snprintf(description, sizeof description, "POINT %2d|049PUNKT %2d", n, n);
    EXPECT_EQ(e["description"], description);
  }
  EXPECT_EQ(xy[6]["description"], "POINT  7|049PUNKT  7");
  EXPECT_EQ(xy[9]["description"], "POINT 10|049PUNKT 10");

  // vhRC...: 16 x row + column, row 10 written as the letter a; dp_vh00 outside the matrix.
  std::map<int, std::string> matrix;
  const Json variable_array = Item(Kind::Array, "variable_array");
  for (const auto& e : variable_array["elements"]) {
    const std::string name = e["reference"]["name"];
    matrix[e["index"]] = name;
    if (name == "dp_vh00") continue;
    // For "vh85_select_distance_unit", row '8' and column '5' give 16 x 8 + 5 = 133; for
    // "vha3_unit_after_lin", row a (10) and column 3 give 163.
    const int row = name[2] == 'a' ? 10 : name[2] - '0';
    EXPECT_EQ(e["index"], 16 * row + (name[3] - '0')) << name;
  }
  EXPECT_EQ(matrix.at(133), "vh85_select_distance_unit");
  EXPECT_EQ(matrix.at(163), "vha3_unit_after_lin");
  EXPECT_EQ(matrix.at(255), "dp_vh00");
  EXPECT_EQ(matrix.at(0), "vh00_measured_parameter");
  // count is used instead of operator[], which would insert the missing key being tested.
  std::vector<int> absent = {10, 11, 12, 13, 14, 15, 34, 35};
  for (int i = 19; i <= 31; ++i) absent.push_back(i);
  for (int i : absent) EXPECT_EQ(matrix.count(i), 0u) << i;

  // vh7LC...: 256 x level + 112 + column.
  std::map<int, std::string> service;
  const Json service_array = Item(Kind::Array, "service_variable_array");
  for (const auto& e : service_array["elements"]) {
    const std::string name = e["reference"]["name"];
    service[e["index"]] = name;
    // For "vh713_powerfail_counter", 256 x 1 + 112 + 3 = 371; for "vh779_…", 256 x 7 + 112 + 9 =
    // 1913.
    EXPECT_EQ(e["index"], 256 * (name[3] - '0') + 112 + (name[4] - '0')) << name;
  }
  EXPECT_EQ(service.at(113), "vh701_intern_tau");
  EXPECT_EQ(service.at(371), "vh713_powerfail_counter");
  EXPECT_EQ(service.at(1913), "vh779_CompareYStandingEchosNumber");
  // By the same formula 1395 would be vh753, which must not be present.
  EXPECT_EQ(service.count(1395), 0u);

  const Json sort = Item(Kind::Array, "sort_array")["elements"];
  ASSERT_EQ(sort.size(), 1u);
  EXPECT_EQ(sort[0]["index"], 0);
  EXPECT_EQ(sort[0]["reference"], Json({{"name", "activate_sort"}, {"kind", 0}}));

  const Json dynamic = Item(Kind::Array, "dynamic_variables")["elements"];
  ASSERT_EQ(dynamic.size(), 1u);
  EXPECT_EQ(dynamic[0]["index"], 1);
  EXPECT_EQ(dynamic[0]["reference"], Json({{"name", "var_collection_level"}, {"kind", 9}}));
  EXPECT_EQ(dynamic[0]["description"], "PV|fr|VP|de|PV|kt|.b.PV.e.");
}

// name -> (variable, description)
using Members = std::vector<std::tuple<std::string, std::string, std::string>>;

// While collecting, checks that every member has empty help and a kind-0 reference, so each caller
// gets these checks.
Members MembersOf(const Json& collection) {
  Members out;
  for (const auto& m : collection["members"]) {
    EXPECT_EQ(m["help"], "") << m["name"];
    EXPECT_EQ(m["reference"]["kind"], 0) << m["name"];
    out.emplace_back(m["name"], m["reference"]["name"], m["description"]);
  }
  return out;
}

TEST_F(ArraysAndCollections, CollectionsNameTheirMembersInOrder) {
  for (int n = 1; n <= 32; ++n) {
    const std::string name = "xy" + TwoDigits(n);
    SCOPED_TRACE(name);
    Json c = Item(Kind::Collection, name);
    // The xy collections have no label; var_collection_level has one and DTMData does not.
    EXPECT_TRUE(c["label"].is_null());
    EXPECT_EQ(MembersOf(c), (Members{{"X", "x_" + std::to_string(n), "LEVEL |049FUELLST."},
                                     {"Y", "y_" + std::to_string(n), "VOLUME|049VOLUMEN"}}));
  }
  Json level = Item(Kind::Collection, "var_collection_level");
  EXPECT_EQ(level["label"], "Lvl|fr|Niveau|de|Füllstand|kt|reberu");
  EXPECT_EQ(MembersOf(level),
            (Members{
                {"DIGITAL_UNITS", "vha3_unit_after_lin", "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"},
                {"DIGITAL_VALUE", "vh00_measured_parameter", ""},
                {"ANALOG_VALUE", "output_current", "AO|fr|AO|de|Analogausgang|kt|.b.AO.e."},
                {"PERCENT_RANGE", "percent_range", "% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi"},
                {"SENSOR_UNITS", "sensor_unit", "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"},
                {"UPPER_SENSOR_LIMIT", "sensor_upper_limit", "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."},
                {"LOWER_SENSOR_LIMIT", "sensor_lower_limit", "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."},
                {"MINIMUM_SPAN", "sensor_minimum_span", "Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann"},
                {"SENSOR_SERIAL_NUMBER", "sensor_serial_number",
                 "Snsr s/n|fr|N° série capt|de|Sensor Seriennr.|kt|sennsa- .b.S/N.e."},
                {"ALARM_CODE", "vh81_safety_alarm", "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"},
                {"TRANSFER_FUNCTION", "output_transfer_function",
                 "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"},
                {"RANGE_UNITS", "vha3_unit_after_lin", "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"},
                {"UPPER_RANGE_VALUE", "vh06_scaling_20ma", "URV|fr|VHE|de|Meßende|kt|.b.URV.e."},
                {"LOWER_RANGE_VALUE", "vh05_scaling_4ma", "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."},
                {"DAMPING_VALUE", "vh04_output_damping", "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"},
            }));
  Json dtm = Item(Kind::Collection, "DTMData");
  EXPECT_TRUE(dtm["label"].is_null());
  EXPECT_EQ(MembersOf(dtm), (Members{{"TAG", "tag", ""}, {"ADDRESSNr", "polling_address", ""}}));

  // Every member of every collection names a registered variable.
  std::size_t collections = 0;
  // Each member is checked as a variable, whatever its collection; the count then fixes how many
  // collections exist.
  for (const auto& name : host_->Names(Kind::Collection)) {
    ++collections;
    for (const auto& [member, variable, description] : MembersOf(Item(Kind::Collection, name)))
      EXPECT_TRUE(host_->Find(variable, hart::kVariableKind)) << name << "." << member;
  }
  EXPECT_EQ(collections, 34u);
}

// Building into an object that is already built must give the same JSON as Item returns for the
// name, so a second build must not add elements or members twice.
TEST_F(ArraysAndCollections, BuildingTwiceDoesNotDoubleAndOtherNamesAreUntouched) {
  for (Kind kind : {Kind::Array, Kind::Collection}) {
    for (const auto& name : host_->Names(kind)) {
      SCOPED_TRACE(name);
      auto obj = host_->NewObject(kind, name);
      host_->Compute(kind, name, obj);
      host_->Compute(kind, name, obj);
      Json twice = kind == Kind::Array ? hostkit::ArrayJson(name, hart::As<hart::IReferenceArray>(obj))
                                       : hostkit::CollectionJson(name, hart::As<hart::ICollectionItem>(obj));
      EXPECT_EQ(twice, Item(kind, name));
    }
  }
  // Near misses: other letter case, a trailing space, the element and member names, and names that
  // exist only for the other kind. For each of them Compute must make no traced host calls and
  // hand back the object it was given unchanged.
  const std::pair<Kind, const char*> others[] = {
      {Kind::Array, "XY_TABLE"}, {Kind::Array, "xy_table "}, {Kind::Array, "xy01"},      {Kind::Array, "sort"},
      {Kind::Collection, "xy00"}, {Kind::Collection, "xy33"}, {Kind::Collection, "xy1"}, {Kind::Collection, "dtmdata"},
      {Kind::Collection, "xy_table"},
  };
  for (const auto& other : others) {
    const Kind kind = other.first;
    const std::string name = other.second;
    SCOPED_TRACE(name);
    auto obj = host_->NewObject(kind, name);
    hart::Object returned;
    Lines calls = Traced([&] { returned = host_->Compute(kind, name, obj); });
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(returned.get(), obj.get());
  }
}

}  // namespace
}  // namespace commands_test
