// Registration of the catalog: counts, order, kinds and the announced lists.
#include <set>

#include "host_fixture.hpp"

namespace {

using namespace testing_host;

// The per-kind counts 251+31+34+0+14+17+5+34 add up to the total of 386. Each kind's names are
// checked for count, for first and last in registration order, and for uniqueness within that
// kind.
TEST(Catalog, RegistersEveryItemOnceWithItsKind) {
  auto host = OpenHost();
  EXPECT_EQ(host->Items()->Count(), 386);
  struct Expect {
    Kind kind;
    std::size_t count;
    const char* first;
    const char* last;
  };
  const Expect expected[] = {
      {Kind::Variable, 251, "unique_device_type_code", "__QVS__InterfaceVersion"},
      {Kind::Command, 31, "read_unique_identifier", "write_member_of_variable_array_with_unit"},
      {Kind::Menu, 34, "Main_function", "menu_Simulation"},
      {Kind::EditDisplay, 0, nullptr, nullptr},
      {Kind::Method, 14, "abort_calibration", "__QVS__ResetCCFMethod"},
      {Kind::Relation, 17, "length_unit", "vh732_refresh"},
      {Kind::Array, 5, "xy_table", "sort_array"},
      {Kind::Collection, 34, "xy01", "DTMData"},
  };
  for (const auto& e : expected) {
    auto names = host->Names(e.kind);
    SCOPED_TRACE(std::string(hostkit::KindWord(e.kind)));
    ASSERT_EQ(names.size(), e.count);
    // There are no edit displays, so the front and back checks, which would dereference an empty
    // vector, are skipped.
    if (e.count == 0) continue;
    EXPECT_EQ(names.front(), e.first);
    EXPECT_EQ(names.back(), e.last);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "names are unique";
  }
  // Families expand in place: x_1..x_32 then y_1..y_32 right after vh21, xy01..xy32 two-digit.
  auto variables = host->Names(Kind::Variable);
  // Offsets are taken from x_1: x_32 at +31, y_1 at +32 and vh23_xy_table_index at +64. This
  // places the two 32-member families contiguously between vh21 and vh23.
  auto x1 = std::find(variables.begin(), variables.end(), "x_1") - variables.begin();
  EXPECT_EQ(variables[static_cast<std::size_t>(x1) - 1], "vh21_x_value_for_automatic");
  EXPECT_EQ(variables[static_cast<std::size_t>(x1) + 31], "x_32");
  EXPECT_EQ(variables[static_cast<std::size_t>(x1) + 32], "y_1");
  EXPECT_EQ(variables[static_cast<std::size_t>(x1) + 64], "vh23_xy_table_index");
  // The first collection is xy01, so index 9 holding xy10 shows that the two-digit members run in
  // order.
  EXPECT_EQ(host->Names(Kind::Collection)[9], "xy10");
}

// Each announced command reference must be the same object that the registered command returns
// from Reference, not an equal copy.
TEST(Catalog, AnnouncesCommandsAndRelationsWithTheRegisteredReferences) {
  auto host = OpenHost();
  auto commands = host->CommandList();
  ASSERT_EQ(commands->Count(), 31);
  EXPECT_EQ(commands->Item(0)->Name(), "read_unique_identifier");
  EXPECT_EQ(commands->Item(30)->Name(), "write_member_of_variable_array_with_unit");
  for (std::int32_t i = 0; i < commands->Count(); ++i) {
    EXPECT_EQ(commands->Item(i)->Kind(), hart::kCommandKind);
    // The announced reference is the one the registered command holds.
    EXPECT_EQ(host->Find(commands->Item(i)->Name(), hart::kCommandKind)->AsCommand()->Reference(), commands->Item(i));
  }
  auto relations = host->RelationList();
  ASSERT_EQ(relations->Count(), 17);
  // The first two relations are unit relations, and the remaining 15 are refresh relations.
  for (std::int32_t i = 0; i < relations->Count(); ++i)
    EXPECT_EQ(relations->Item(i)->Kind(), i < 2 ? hart::kUnitRelationKind : hart::kRefreshRelationKind) << i;
  EXPECT_EQ(relations->Item(0)->Name(), "length_unit");
  EXPECT_EQ(relations->Item(1)->Name(), "customer_unit");
  EXPECT_EQ(relations->Item(2)->Name(), "display_format_refresh");
}

// Traced captures host calls made during the lambda. An empty result and an unchanged item count
// show the call neither touches the host nor registers anything.
TEST(Catalog, InitEditDisplaysChangesNothing) {
  auto host = OpenHost();
  auto commands = hart::New<hart::IItemReferenceList>();
  auto relations = hart::New<hart::IItemReferenceList>();
  auto lines = Traced([&] { host->DataModel()->InitEditDisplays(host->AsComponentModel(), commands, relations); });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(host->Items()->Count(), 386);
}

// Collecting ObjectIds into sets removes duplicates, so 386 distinct ids for items and for
// references means no two items share an object or a reference.
TEST(Catalog, EveryItemGetsItsOwnObjectAndReference) {
  auto host = OpenHost();
  auto items = host->Items();
  std::set<std::uint64_t> objects, references;
  for (std::int32_t i = 0; i < items->Count(); ++i) {
    objects.insert(items->ItemAt(i)->ObjectId());
    references.insert(items->ItemAt(i)->Reference()->ObjectId());
  }
  EXPECT_EQ(objects.size(), 386u);
  EXPECT_EQ(references.size(), 386u);
}

TEST(Catalog, RegistrationCallsFollowTheAlgorithm) {
  // The host already holds the commands, so it refuses the first Add of a second registration;
  // the calls up to and including that Add show the order of one item's registration.
  auto host = OpenHost();
  auto commands = hart::New<hart::IItemReferenceList>();
  auto relations = hart::New<hart::IItemReferenceList>();
  // The trace is installed only inside the inner scope, so it captures just the calls made by
  // InitCommands.
  hart::Trace trace;
  {
    hart::Trace::Scope scope(&trace);
    // The HostError thrown at the refused Add ends registration there, which is why exactly six
    // lines are expected.
    EXPECT_THROW(host->DataModel()->InitCommands(host->AsComponentModel(), commands, relations), hart::HostError);
  }
  const auto& l = trace.Lines();
  // #2 and #3 are the transaction and response-code lists a new command holds.
  ASSERT_EQ(l.size(), 6u);
  // Order of one registration: assign the reference, add it to the announced list, set it on the
  // command, fetch the item collection, then add the command as an item.
  EXPECT_EQ(l[0], "IItemReference#4.Assign(\"read_unique_identifier\", 1)");
  EXPECT_EQ(l[1], "IItemReferenceList#5.Add(IItemReference#4)");
  EXPECT_EQ(l[2], "ICommand#1.SetReference(IItemReference#4, 0, 0)");
  EXPECT_EQ(l[3], "IComponentModel#6.Items()");
  EXPECT_EQ(l[4], "ICommand#1.AsItem()");
  EXPECT_EQ(l[5], "IItemCollection#7.Add(IDDItem#1)");
}

}  // namespace
