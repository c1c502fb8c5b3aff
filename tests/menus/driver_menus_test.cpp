// The menus as the driver builds them through the reference host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"

namespace menus_test {
namespace {

using hart::Variant;
using ::testing::ElementsAre;

// Inherits everything from `HostTest`: `host_`, `BuildMenu`, `ItemNames` and `Log`.
class DriverMenusTest : public HostTest {};

TEST_F(DriverMenusTest, ServiceMenuFollowsTheAccessCodeReadTwicePerRequest) {
  const auto levels = Family("service_level_", 0, 7);
  const std::vector<std::string> customer = {"customer_service"};
  struct Case {
    const char* what;
    Variant code;
    const std::vector<std::string>& items;
  };
  const Case cases[] = {
      {"863", Variant::I4(863), levels},
      {"6839", Variant::I4(6839), levels},
      {"6839 as a 16-bit integer", Variant::I2(6839), levels},
      {"863 as a float", Variant::R8(863.0), levels},
      {"0", Variant::I4(0), customer},
      {"1", Variant::I4(1), customer},
      {"19999", Variant::I4(19999), customer},
      {"empty", Variant(), customer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own code before building, so no case sees the value left by the one
    // before.
    host_->SetValue("vh89_security_locking", c.code);
    hart::Trace trace;
    hart::Ref<hart::IMenu> menu;
    {
      hart::Trace::Scope scope(&trace);
      menu = BuildMenu("Service_parameter");
    }
    EXPECT_EQ(ItemNames(menu), c.items);
    // Exactly two reads per build, whichever branch the code selects.
    EXPECT_EQ(CountCalls(trace, "ResolveVariable"), 2u);
    for (std::int32_t i = 0; i < menu->Items()->Count(); ++i)
      EXPECT_EQ(menu->Items()->Item(i)->Item(0)->Kind(), hart::kMenuKind);
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(DriverMenusTest, MenuBuiltTwiceOnOneObjectIsNotDoubled) {
  hart::Object obj = host_->NewObject(Kind::Menu, "Linearization");
  // Both computations fill the same object. The second must replace the first's items, not append
  // to them.
  host_->Compute(Kind::Menu, "Linearization", obj);
  auto first = ItemNames(hart::As<hart::IMenu>(obj));
  host_->Compute(Kind::Menu, "Linearization", obj);
  auto second = ItemNames(hart::As<hart::IMenu>(obj));
  ASSERT_EQ(second.size(), 72u);
  EXPECT_EQ(second, first);
  // The pairs x_i and y_i sit at 2i + 2 and 2i + 3: x_1 at 4 and y_32 at 2·32 + 3 = 67.
  EXPECT_EQ(second[4], "x_1");
  EXPECT_EQ(second[67], "y_32");
}

TEST_F(DriverMenusTest, UploadListResolvesEachTablePointAndSurvivesAMissingElement) {
  auto before = ItemNames(BuildMenu("upload_variables"));
  ASSERT_EQ(before.size(), 77u);
  for (int i = 1; i <= 32; ++i) {
    // Here x_i and y_i sit at 1 + 2i and 2 + 2i. For the dropped element 10, that gives 21 and 22.
    EXPECT_EQ(before[static_cast<std::size_t>(1 + 2 * i)], "x_" + std::to_string(i));
    EXPECT_EQ(before[static_cast<std::size_t>(2 + 2 * i)], "y_" + std::to_string(i));
  }
  ASSERT_TRUE(Log().empty());

  // The host has already built xy_table once and keeps it: drop element 10 from it.
  auto table = host_->ResolveArray(Reference("xy_table", hart::kArrayKind));
  auto kept = hart::New<hart::IElementList>();
  for (std::int32_t k = 0; k < table->Elements()->Count(); ++k)
    if (table->Elements()->Item(k)->Index() != 10) kept->Add(table->Elements()->Item(k), 0, 0);
  // 31 kept means the table held 32 elements, exactly one of them with index 10.
  ASSERT_EQ(kept->Count(), 31);
  table->SetElements(kept);

  auto after = ItemNames(BuildMenu("upload_variables"));
  ASSERT_EQ(after.size(), 77u);
  constexpr std::size_t kX10 = 21, kY10 = 22;
  EXPECT_EQ(after[kX10], "");
  EXPECT_EQ(after[kY10], "");
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == kX10 || i == kY10) continue;
    EXPECT_EQ(after[i], before[i]) << "item " << i;
  }
  const std::string x = R"(11\\06\\0401\\Kzt13x21.ddl: 509, 26: reference evaluates to Nothing)";
  const std::string y = R"(11\\06\\0401\\Kzt13x21.ddl: 510, 26: reference evaluates to Nothing)";
  // Each missing reference is reported twice, first the two x lines and then the two y lines.
  EXPECT_THAT(Log(), ElementsAre(x, x, y, y));
}

TEST_F(DriverMenusTest, RootPathEndingInACommandLeavesAnEmptyItemWithItsQualifier) {
  auto root = BuildMenu("root_menu");
  ASSERT_EQ(root->Items()->Count(), 4);
  auto path = root->Items()->Item(3);
  EXPECT_EQ(path->Item(0)->Name(), "vh00_measured_parameter");
  EXPECT_THAT(path->QualifiersOn(), ElementsAre(0));

  auto level = host_->ResolveCollection(Reference("var_collection_level", hart::kCollectionKind));
  auto members = level->Members();
  for (std::int32_t k = 0; k < members->Count(); ++k)
    if (members->Item(k)->Name() == "DIGITAL_VALUE")
      members->Item(k)->SetReference(Reference(host_->Names(Kind::Command).front(), hart::kCommandKind));

  root = BuildMenu("root_menu");
  EXPECT_THAT(ItemNames(root), ElementsAre("matrix_parameters", "device_data", "Hart_specific", ""));
  path = root->Items()->Item(3);
  // The item stays in place with its single entry and its qualifier, but it shows an empty name.
  EXPECT_EQ(path->Count(), 1);
  EXPECT_THAT(path->QualifiersOn(), ElementsAre(0));
  EXPECT_THAT(Log(), ElementsAre(R"(11\\06\\0301\\KZT13X20.DDL:5698, 30: )"
                                 "reference must evaluate to variables, menus, edit displays, or methods "));
}

TEST_F(DriverMenusTest, NamesOfNoMenuComeBackUntouched) {
  for (const char* name : {"setup", "__QVS__process_variables", "__QVS__status_display"}) {
    SCOPED_TRACE(name);
    hart::Object obj = host_->NewObject(Kind::Menu, name);
    hart::Trace trace;
    hart::Object returned;
    {
      hart::Trace::Scope scope(&trace);
      returned = host_->Compute(Kind::Menu, name, obj);
    }
    // For names the driver builds no menu for, `Compute` hands the same object back and traces
    // nothing.
    EXPECT_EQ(returned, obj);
    EXPECT_TRUE(trace.Lines().empty()) << trace.Text();
  }
}

TEST_F(DriverMenusTest, PrintMenuKeepsTheHostsLabel) {
  hart::Object obj = host_->NewObject(Kind::Menu, "menu_Print_Offline");
  // The label is set before `Compute`, which must leave it as the host set it.
  hart::As<hart::IMenu>(obj)->SetLabel("host's own");
  auto menu = hart::As<hart::IMenu>(host_->Compute(Kind::Menu, "menu_Print_Offline", obj));
  EXPECT_EQ(menu->Label(), "host's own");
  EXPECT_THAT(ItemNames(menu), ElementsAre("UPLOAD_MENU_DTM"));
  EXPECT_EQ(menu->Items()->Item(0)->Item(0)->Kind(), hart::kMenuKind);
}

TEST_F(DriverMenusTest, ConnectionMenuResolvesTheCollectionPaths) {
  auto menu = BuildMenu("__QVS__connection_menu");
  EXPECT_THAT(ItemNames(menu), ElementsAre("tag", "polling_address", "__QVS__DynAvailTime",
                                           "__QVS__StaticAvailTime", "__QVS__RefreshOnConnect"));
  auto items = menu->Items();
  // The plain tag item carries no qualifier, while the polling address item carries qualifier 1.
  EXPECT_TRUE(items->Item(0)->QualifiersOn().empty());
  EXPECT_THAT(items->Item(1)->QualifiersOn(), ElementsAre(1));
  for (std::int32_t i = 0; i < items->Count(); ++i) EXPECT_EQ(items->Item(i)->Item(0)->Kind(), hart::kVariableKind);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace menus_test
