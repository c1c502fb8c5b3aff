// Refresh and unit relations as the driver builds them through the reference host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"

namespace menus_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Names = std::vector<std::string>;

// Concatenates the lists in the order given and keeps duplicates. The expected lists are built
// this way from literal names and Family ranges, so the order of the parts is the order the driver
// must produce.
Names Join(std::initializer_list<Names> parts) {
  Names all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Reads the names in index order. The kind check is a non-fatal expectation, so a wrong kind is
// reported while the full list is still returned for the order check.
Names SetNames(const hart::Ref<hart::IReferenceSet>& set) {
  Names names;
  for (std::int32_t i = 0; i < set->Count(); ++i) {
    EXPECT_EQ(set->Item(i)->Kind(), hart::kVariableKind);
    names.push_back(set->Item(i)->Name());
  }
  return names;
}

class RelationsTest : public HostTest {
 protected:
  // Builds the relation twice on one object, so a builder that appends to the old sets shows.
  hart::Object BuildTwice(const std::string& name) {
    // With 56 expected members, a builder that appends would leave 112 after the second call, and
    // the size assertion would stop that case.
    hart::Object obj = host_->NewObject(Kind::Relation, name);
    host_->Compute(Kind::Relation, name, obj);
    return host_->Compute(Kind::Relation, name, obj);
  }
};

TEST_F(RelationsTest, UnitRelationsNameTheirUnitVariableAndMembersInOrder) {
  struct Case {
    const char* name;
    const char* unit_variable;
    Names members;
    std::size_t count;
  };
  // The counts follow from the parts. length_unit has 24 named variables plus x_1 to x_32: 24 + 32
  // = 56. customer_unit has 5 named, then y_1 to y_32, then 2 more: 5 + 32 + 2 = 39.
  const Case cases[] = {
      {"length_unit", "vh85_select_distance_unit",
       Join({{"vh01_empty_calibration", "vh02_full_calibration", "vh08_fill_distance", "vh09_fill_height",
              "vh21_x_value_for_automatic", "vh24_cylinder_diameter", "vh31_auto_suppr_range",
              "vh32_window_suppression", "vh38_ref_echo_over_spill", "vh39_offset", "vh87_safety_distance",
              "vh97_simulation_level", "vh737_value", "vh741_fill_filter", "vh742_empty_filter",
              "vh743_max_meas_distance", "vh746_min_fill_height_for_te", "vh747_maximum_peak_camel", "vh755_value",
              "vh756_value", "vh758_value", "vh759_value", "vh772_ResultDistance", "vh775_NormalAlgDistance"},
             Family("x_", 1, 32)}),
       56},
      {"customer_unit", "vha3_unit_after_lin",
       Join({{"vh00_measured_parameter", "vh05_scaling_4ma", "vh06_scaling_20ma", "vh11_switch_on_point",
              "vh12_switch_off_point"},
             Family("y_", 1, 32),
             {"vh25_cylinder_volume", "vh98_simulation_measured_parameter"}}),
       39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto relation = hart::As<hart::IUnitRelation>(BuildTwice(c.name));
    EXPECT_EQ(relation->UnitVariable()->Name(), c.unit_variable);
    EXPECT_EQ(relation->UnitVariable()->Kind(), hart::kVariableKind);
    Names members = SetNames(relation->Members());
    // Checking the size first stops a case with one clear count message before the
    // element-by-element comparison runs.
    ASSERT_EQ(members.size(), c.count);
    EXPECT_THAT(members, ElementsAreArray(c.members));
  }
}

TEST_F(RelationsTest, RefreshRelationsNameTriggerAndRefreshedVariablesInOrder) {
  struct Case {
    const char* name;
    const char* trigger;
    Names refreshed;  // all of them, or the first and last few when `count` says more
    std::size_t count;
  };
  // vh30_refresh and vh31_refresh each refresh the other's trigger, not their own. Where "..."
  // appears, only the names before and after it are checked, and count gives the full length.
  // linearization_vh20_refresh lists 3 names, then x_1 to x_32, then y_1 to y_32: 3 + 32 + 32 =
  // 67.
  const Case cases[] = {
      {"vh82_refresh", "vh82_no_echo", {"vh82_no_echo"}, 1},
      {"vh86_refresh", "vh86_within_safety_dist", {"vh86_within_safety_dist"}, 1},
      {"vh30_refresh", "vh30_evaluation_mode", {"vh31_auto_suppr_range"}, 1},
      {"vh31_refresh", "vh31_auto_suppr_range", {"vh30_evaluation_mode"}, 1},
      {"empty_refresh", "vh01_empty_calibration", {"vh743_max_meas_distance"}, 1},
      {"threshold_refresh", "vh84_current_low_limit", {"vh743_max_meas_distance"}, 1},
      {"vh731_refresh", "vh731_mam_length", {"vh733_mam_both", "vh77_mam_both"}, 2},
      {"vh732_refresh", "vh732_mam_border", {"vh733_mam_both", "vh77_mam_both"}, 2},
      {"linearization_refresh", "activate_sort", Family("x_", 1, 32), 32},
      {"linearization_vh20_refresh", "vh20_type_of_lin",
       Join({{"vh20_type_of_lin", "vh06_scaling_20ma", "vh23_xy_table_index"}, Family("x_", 1, 32),
             Family("y_", 1, 32)}),
       67},
      {"application_refresh", "vh03_application_21",
       {"vh30_evaluation_mode", "vh73_mixed_value", "vh74_firstechoeff", "...", "vh757_value", "vh758_value",
        "vh759_value"},
       21},
      {"operating_refresh", "vh80_operating_mode",
       {"vh03_application_21", "vh10_relay_function", "vh11_switch_on_point", "...", "vh757_value", "vh758_value",
        "vh759_value"},
       31},
      {"reset_refresh", "vh95_default_values",
       {"vh01_empty_calibration", "vh02_full_calibration", "vh03_application_21", "...", "vh764_CompareYSame",
        "vh765_CompareYBetter", "dp_vh00"},
       78},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto relation = hart::As<hart::IRefreshRelation>(BuildTwice(c.name));
    // The right-hand set must hold exactly one name, the trigger.
    EXPECT_THAT(SetNames(relation->Right()), ElementsAre(c.trigger));
    Names refreshed = SetNames(relation->Left());
    ASSERT_EQ(refreshed.size(), c.count);
    auto gap = std::find(c.refreshed.begin(), c.refreshed.end(), "...");
    if (gap == c.refreshed.end()) {
      EXPECT_EQ(refreshed, c.refreshed);
    } else {
      // Example: application_refresh lists 7 entries with the gap at index 3, so head is 3 and
      // tail is 7 - 3 - 1 = 3. The first three and the last three of the 21 refreshed names are
      // compared, and the 15 in between are not.
      auto head = static_cast<std::size_t>(gap - c.refreshed.begin());
      auto tail = c.refreshed.size() - head - 1;
      EXPECT_EQ(Names(refreshed.begin(), refreshed.begin() + static_cast<std::ptrdiff_t>(head)),
                Names(c.refreshed.begin(), gap));
      EXPECT_EQ(Names(refreshed.end() - static_cast<std::ptrdiff_t>(tail), refreshed.end()), Names(gap + 1, c.refreshed.end()));
    }
  }
}

TEST_F(RelationsTest, ResetRefreshesItsOwnTriggerAndTheAccessCode) {
  auto relation = hart::As<hart::IRefreshRelation>(BuildTwice("reset_refresh"));
  Names refreshed = SetNames(relation->Left());
  // Neither name is among the head or tail names checked for reset_refresh, so each is counted
  // here; a count of exactly 1 also rejects a duplicate.
  EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), "vh95_default_values"), 1);
  EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), "vh89_security_locking"), 1);
}

TEST_F(RelationsTest, NameOfTheOtherRelationKindLeavesTheObjectUntouched) {
  // These are fetched before the trace scope opens, so the empty-trace check covers only the
  // compute call itself.
  auto kernel = host_->AsKernel();
  auto model = host_->AsComponentModel();
  auto data_model = host_->DataModel();
  struct Case {
    const char* name;
    hart::Object obj;
    bool refresh;
  };
  // Each case hands a relation name to the computation of the other kind: unit names go to the
  // refresh computation and refresh names go to the unit computation.
  const Case cases[] = {
      {"length_unit", hart::New<hart::IRefreshRelation>(), true},
      {"customer_unit", hart::New<hart::IRefreshRelation>(), true},
      {"vh30_refresh", hart::New<hart::IUnitRelation>(), false},
      {"reset_refresh", hart::New<hart::IUnitRelation>(), false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    hart::Object given = c.obj;
    hart::Trace trace;
    hart::Object returned;
    {
      hart::Trace::Scope scope(&trace);
      returned = c.refresh ? data_model->ComputeRefreshSpecifier(kernel, model, c.name, c.obj)
                           : data_model->ComputeUnitSpecifier(kernel, model, c.name, c.obj);
    }
    EXPECT_EQ(returned, given);
    EXPECT_TRUE(trace.Lines().empty()) << trace.Text();
  }
}

}  // namespace
}  // namespace menus_test
