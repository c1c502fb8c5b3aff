// What every variable builder does the same way: ITypeSpec objects, class flags, validity
// steps, and what the whole model leaves unlabelled.
#include <set>

#include "variables/variable_table.hpp"
#include "variables_fixture.hpp"

namespace variables_test {
namespace {

using VariableBuilder = VariablesTest;

// Walks every variable and builds it twice on the same object. For type codes 0 and 2, each build
// must attach a new TypeSpec, and must do so before setting the type code. Any other code keeps
// the TypeSpec the object started with, and the second build only sets the code again.
TEST_F(VariableBuilder, FloatAndSignedGetANewTypeSpecPerBuildOthersKeepTheirOwn) {
  std::size_t fresh_per_build = 0;
  for (const auto& name : host_->Names(Kind::Variable)) {
    SCOPED_TRACE(name);
    auto obj = Fresh();
    // held is the TypeSpec the fresh object starts with, the baseline both builds are compared
    // against.
    auto held = obj->TypeSpec();
    Build(name, obj);
    auto first = obj->TypeSpec();
    Lines second_build = Traced([&] { Build(name, obj); });
    auto second = obj->TypeSpec();
    const int code = *second->TypeCode();
    if (code == 0 || code == 2) {
      ++fresh_per_build;
      EXPECT_NE(first.get(), held.get());
      EXPECT_NE(second.get(), first.get());
      // Attached before any type attribute is set.
      auto attach = std::find_if(second_build.begin(), second_build.end(),
                                 [](const std::string& l) { return l.find(".SetTypeSpec(") != std::string::npos; });
      auto code_set = std::find_if(second_build.begin(), second_build.end(),
                                   [](const std::string& l) { return l.find(".SetTypeCode(") != std::string::npos; });
      // Compares positions in the trace of the second build. A missing call leaves its iterator at
      // end(), so an absent SetTypeSpec makes this comparison fail.
      EXPECT_LT(attach, code_set);
    } else {
      EXPECT_EQ(first.get(), held.get());
      EXPECT_EQ(second.get(), held.get());
      EXPECT_TRUE(Calls(second_build, "SetTypeSpec").empty());
      EXPECT_EQ(Calls(second_build, "SetTypeCode").size(), 1u) << "set again on the one it holds";
    }
  }
  // Makes sure at least one variable took the first branch, so the loop cannot pass on the else
  // branch alone.
  EXPECT_GT(fresh_per_build, 0u);
}

TEST_F(VariableBuilder, ClassesSetBeforeDoNotSurviveABuild) {
  for (const auto& name : host_->Names(Kind::Variable)) {
    SCOPED_TRACE(name);
    // Reference class codes, taken from a build on a fresh object.
    auto own = Build(name)->ClassFlags()->CodesOn();
    EXPECT_FALSE(own.empty());
    for (int c : own) EXPECT_GE(c, 7) << "codes 0 to 6 are never switched on";
    auto flagged = Fresh();
    // Switches on every code from 0 to 12 before building. The build must replace all of them,
    // leaving exactly the reference set.
    for (int c = 0; c <= 12; ++c) flagged->ClassFlags()->SetClass(c, true);
    EXPECT_EQ(Build(name, flagged)->ClassFlags()->CodesOn(), own);
  }
}

TEST_F(VariableBuilder, ValidityRulesStartFromTrueOthersLeaveTheObjectsValidity) {
  std::size_t without_rule = 0;
  for (const auto& name : host_->Names(Kind::Variable)) {
    SCOPED_TRACE(name);
    const bool has_rule = qvsmrw::FindVariable(name)->validity != nullptr;
    auto obj = Fresh();
    // Starts false, so a rule's opening SetValidity(True) can be told apart from a variable whose
    // validity is left alone.
    obj->SetValidity(false);
    Lines lines = Traced([&] { Validity(name, obj); });
    Lines set = Calls(lines, "SetValidity");
    if (!has_rule) {
      ++without_rule;
      EXPECT_TRUE(set.empty()) << "the variable is returned unchanged";
      EXPECT_FALSE(Validity(name, obj));
      continue;
    }
    // A rule makes exactly two calls. The first resets validity to true and is the very first
    // traced step; the second sets the result. Validity() must return what that second call set.
    ASSERT_EQ(set.size(), 2u);
    EXPECT_TRUE(set[0].ends_with("SetValidity(True)"));
    EXPECT_EQ(lines.front(), set[0]) << "the first step";
    EXPECT_EQ(Validity(name, obj), set[1].ends_with("SetValidity(True)"));
    // The attribute builder runs the same step first.
    Lines build = TraceBuild(name);
    ASSERT_FALSE(build.empty());
    EXPECT_TRUE(build.front().ends_with("SetValidity(True)"));
  }
  // Exactly 109 variables have no validity rule.
  EXPECT_EQ(without_rule, 109u);
}

TEST_F(VariableBuilder, DumpLeavesOnlyTheTablesAndTwoStatusVariablesUnlabelled) {
  std::set<std::string> unlabelled;
  Json dump = hostkit::DumpModel(*host_, Json::object());
  // The dump holds 251 variables. A null label marks a variable as unlabelled, and the collected
  // set must match the listed 18 names exactly, so a label gained or lost on either side fails.
  ASSERT_EQ(dump["variables"].size(), 251u);
  for (const auto& v : dump["variables"])
    if (v["label"].is_null()) unlabelled.insert(v["name"].get<std::string>());
  const std::set<std::string> expected = {
      "unique_device_type_code", "rosemount_model_code", "rosemount_analytical_model_code", "kayray_model_code",
      "micro_motion_model_code", "units_code", "transfer_function_code", "material_code", "alarm_selection_code",
      "write_protect_code", "company_identification_code", "burst_mode_control_code", "physical_signaling_codes",
      "flag_assignment", "operating_mode_code", "analog_output_numbers_code", "response_code", "comm_status"};
  EXPECT_EQ(unlabelled, expected);
}

}  // namespace
}  // namespace variables_test
