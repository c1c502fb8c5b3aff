// The data model's name dispatch: exact names select a builder; anything else leaves the object
// as it was given.
#include "hostkit/model_json.hpp"
#include "host_fixture.hpp"

namespace {

using namespace testing_host;

// Runs one Compute operation by kind on `obj` and returns what came back.
hart::Object Compute(Host& host, Kind kind, const std::string& name, hart::Object& obj) {
  // Relation and any other unlisted kind fall through to ComputeRefreshSpecifier.
  auto k = host.AsKernel();
  auto m = host.AsComponentModel();
  auto dm = host.DataModel();
  switch (kind) {
    case Kind::Variable: return dm->ComputeVarAttrs(k, m, name, obj);
    case Kind::Command: return dm->ComputeCmdAttrs(k, m, name, obj);
    case Kind::Menu: return dm->ComputeMenuAttrs(k, m, name, obj);
    case Kind::Method: return dm->ComputeMethodAttrs(k, m, name, obj);
    case Kind::Array: return dm->ComputeArrayAttrs(k, m, name, obj);
    case Kind::Collection: return dm->ComputeCollectionAttrs(k, m, name, obj);
    default: return dm->ComputeRefreshSpecifier(k, m, name, obj);
  }
}

// For each near-miss name, the call must return the object it was given, make no traced host call
// and leave obj unchanged. The cases cover case differences, the empty name, trailing space,
// out-of-range or zero-padded family members, and names of another kind.
TEST(Dispatch, NamesThatNoItemOfTheKindBearsLeaveTheObjectUntouched) {
  auto host = OpenHost();
  struct Case {
    Kind kind;
    const char* name;
  };
  const Case cases[] = {
      {Kind::Variable, "Vh00_measured_parameter"},   // capitals differ
      {Kind::Variable, ""},
      {Kind::Variable, "vh01_empty_calibration "},   // no trimming
      {Kind::Variable, "x_0"},
      {Kind::Variable, "x_33"},
      {Kind::Variable, "x_01"},
      {Kind::Menu, "__QVS__process_variables"},      // a standard menu entry with no menu
      {Kind::Menu, "__QVS__status_display"},
      {Kind::Menu, "setup"},
      {Kind::Menu, "read_pv"},                       // a command's name
      {Kind::Command, "Read_pv"},
      {Kind::Method, "SIM_LEVEL"},
      {Kind::Array, "xy_table[1]"},
      {Kind::Collection, "xy1"},
      {Kind::Relation, "length_unit"},               // a unit relation asked as a refresh relation
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hart::Object obj = host->NewObject(c.kind, c.kind == Kind::Relation ? "vh30_refresh" : "");
    // given copies the handle before the call, so comparing afterwards shows whether Compute
    // replaced obj.
    hart::Object given = obj;
    std::vector<std::string> lines = Traced([&] { EXPECT_EQ(Compute(*host, c.kind, c.name, obj), given); });
    // gtest streams the message only on failure, so front() is read only when lines is non-empty.
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(obj, given);
  }
}

// A refresh relation's name passed to the unit specifier must neither trace a call nor replace the
// object.
TEST(Dispatch, UnitSpecifierLeavesRefreshRelationNamesUntouched) {
  auto host = OpenHost();
  hart::Object obj = hart::New<hart::IUnitRelation>();
  hart::Object given = obj;
  auto lines = Traced([&] {
    host->DataModel()->ComputeUnitSpecifier(host->AsKernel(), host->AsComponentModel(), "vh30_refresh", obj);
  });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(obj, given);
}

// These two operations are checked with names of several kinds and with the empty name, each time
// inside one Traced block.
TEST(Dispatch, EditDisplaysAndWriteAsOneRelationsReturnTheObjectForEveryName) {
  auto host = OpenHost();
  for (const char* name : {"tag", "vh01_empty_calibration", "root_menu", "", "anything"}) {
    hart::Object obj = hart::New<hart::IVariable>();
    hart::Object given = obj;
    auto lines = Traced([&] {
      EXPECT_EQ(host->DataModel()->ComputeEditDisplayAttrs(host->AsKernel(), host->AsComponentModel(), name, obj), given);
      EXPECT_EQ(host->DataModel()->ComputeWriteAsOneSpecifier(host->AsKernel(), host->AsComponentModel(), name, obj),
                given);
    });
    EXPECT_TRUE(lines.empty());
  }
}

// Both values of held are tried, so a result that ignored the object's validity and always
// returned one constant would fail.
TEST(Dispatch, ValidityOfAnUnknownNameIsTheObjectsOwn) {
  auto host = OpenHost();
  for (bool held : {true, false}) {
    auto variable = hart::New<hart::IVariable>();
    variable->SetValidity(held);
    hart::Object obj = variable;
    EXPECT_EQ(host->DataModel()->ComputeVarValidity(host->AsKernel(), host->AsComponentModel(), "no_such_variable", obj),
              held);
    auto method = hart::New<hart::IMethod>();
    method->SetValidity(held);
    hart::Object mobj = method;
    EXPECT_EQ(host->DataModel()->ComputeMethodValidity(host->AsKernel(), host->AsComponentModel(), "sim_level", mobj),
              held);
  }
}

// A value is set before the loop so both computations read the same host state. The JSON of the
// attributes from ComputeVarAttrs and ComputeVarType is then compared for every registered
// variable.
TEST(Dispatch, ComputeVarTypeEqualsComputeVarAttrsForEveryVariable) {
  auto host = OpenHost();
  host->SetValue("vh85_select_distance_unit", hart::Variant::I4(44));
  for (const auto& name : host->Names(Kind::Variable)) {
    hart::Object a = hart::New<hart::IVariable>();
    hart::Object b = hart::New<hart::IVariable>();
    host->DataModel()->ComputeVarAttrs(host->AsKernel(), host->AsComponentModel(), name, a);
    host->DataModel()->ComputeVarType(host->AsKernel(), host->AsComponentModel(), name, b);
    EXPECT_EQ(hostkit::VariableJson(name, hart::As<hart::IVariable>(a), true),
              hostkit::VariableJson(name, hart::As<hart::IVariable>(b), true))
        << name;
  }
}

// A menu object passed where a variable is expected and an empty object both raise HostError
// instead of being ignored.
TEST(Dispatch, ObjectOfTheWrongKindIsAHostFailure) {
  auto host = OpenHost();
  hart::Object menu = hart::New<hart::IMenu>();
  EXPECT_THROW(host->DataModel()->ComputeVarAttrs(host->AsKernel(), host->AsComponentModel(), "tag", menu),
               hart::HostError);
  hart::Object nothing;
  EXPECT_THROW(host->DataModel()->ComputeCmdAttrs(host->AsKernel(), host->AsComponentModel(), "read_pv", nothing),
               hart::HostError);
}

// Two calls return distinct, empty collections, so filling one cannot show up in the other.
TEST(Dispatch, CompilerAttributesAreANewEmptyCollectionEachCall) {
  auto host = OpenHost();
  auto a = host->DataModel()->GetCompilerAttrs();
  auto b = host->DataModel()->GetCompilerAttrs();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(b->Count(), 0);
}

// No traced host calls means no runtime was asked for and no body ran.
TEST(Dispatch, ExecuteMethodBodyWithAnUnknownNameDoesNothing) {
  auto host = OpenHost();
  hart::Object obj = hart::New<hart::IMethod>();
  bool in_abort = false;
  auto lines = Traced([&] {
    host->DataModel()->ExecuteMethodBody(host->AsKernel(), host->AsComponentModel(), "Send_info", obj, in_abort);
  });
  EXPECT_TRUE(lines.empty());
}

}  // namespace
