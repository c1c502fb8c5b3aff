/*
 * Checks the host object model through its public methods, one object kind or behaviour per test:
 * positional inserts into element lists, keyed entries and limits of type specs, text attributes,
 * variable values fetched from a source, creation of every kind listed in contract.def, item
 * views, lookups by reference, keyed collections, the error log and byte arrays. Every test makes
 * fresh objects with New<I>() and shares only the helpers Reference and Build. Bad indexes,
 * positions and duplicates are expected to raise HostError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "print.hpp"
#include "qvs/hart/types.hpp"

namespace qvs::hart {
namespace {

// Builds a standalone reference from a name and kind; tests use it both to set an item's reference
// and as a lookup key.
Ref<IItemReference> Reference(std::string_view name, std::int32_t kind) {
  auto r = New<IItemReference>();
  r->Assign(name, kind);
  return r;
}

// Adds elements tagged 1, 2, 3, ... with the given (before, after) positions; returns the tags in
// list order.
std::vector<int> Build(const std::vector<std::pair<int, int>>& adds) {
  // Tags start at 1 because tag is incremented before SetIndex, so the returned order shows which
  // add landed where.
  auto list = New<IElementList>();
  std::int16_t tag = 0;
  for (auto [before, after] : adds) {
    auto e = New<IElement>();
    e->SetIndex(++tag);
    list->Add(e, before, after);
  }
  std::vector<int> order;
  for (std::int32_t i = 0; i < list->Count(); ++i) order.push_back(list->Item(i)->Index());
  return order;
}

TEST(HostListTest, AddPlacesItemsByPosition) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> adds;
    std::vector<int> expected;
  };
  // Positions count from 1, 0 means none, and a nonzero before wins over after. Trace of the last
  // case: tags 1 to 4 append, 5 goes after the second giving 1,2,5,3,4, then 6 goes after the
  // fourth (tag 3) giving 1,2,5,3,6,4.
  const Case cases[] = {
      {"0, 0 appends", {{0, 0}, {0, 0}, {0, 0}}, {1, 2, 3}},
      {"before 1 goes in front, also of an empty list", {{1, 0}, {1, 0}, {1, 0}}, {3, 2, 1}},
      {"before 2", {{0, 0}, {0, 0}, {2, 0}}, {1, 3, 2}},
      {"after 1", {{0, 0}, {0, 0}, {0, 1}}, {1, 3, 2}},
      {"after the last", {{0, 0}, {0, 0}, {0, 2}}, {1, 2, 3}},
      {"before wins over after", {{0, 0}, {0, 0}, {1, 2}}, {3, 1, 2}},
      // longer lists: the first items live inside the list, the rest outside
      {"in front of and among five", {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {2, 0}, {0, 0}}, {4, 5, 1, 2, 3, 6}},
      {"after the second and the fourth of five", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 2}, {0, 4}}, {1, 2, 5, 3, 6, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Build(c.adds), c.expected);
  }
}

TEST(HostListTest, PositionsAndIndexesOutOfRangeThrow) {
  // Before 1 on an empty list is accepted (see the cases above), but after 1 on an empty list is
  // not; before and after may reach the count, not beyond it.
  const std::vector<std::pair<int, int>> bad_adds[] = {
      {{0, 0}, {0, 0}, {3, 0}},  // before past the end
      {{0, 0}, {0, 0}, {0, 3}},  // after past the end
      {{0, 1}},                  // after on an empty list
      {{-1, 0}},
      {{0, -1}},
  };
  // The good adds of each case run first, so the throw comes from the last add.
  for (const auto& adds : bad_adds) EXPECT_THROW(Build(adds), HostError);

  auto list = New<IDataItemList>();
  list->Add(New<IDataItem>(), 0, 0);
  // Item is zero-based: with one element only index 0 is valid.
  EXPECT_THROW(list->Item(1), HostError);
  EXPECT_THROW(list->Item(-1), HostError);
  auto refs = New<IItemReferenceList>();
  EXPECT_THROW(refs->Item(0), HostError);
}

TEST(TypeSpecTest, EntriesUnderAHeldKeyAreReplacedInPlace) {
  auto type = New<ITypeSpec>();
  auto a = New<IEnumValue>(), b = New<IEnumValue>(), c = New<IEnumValue>();
  // Key 1 is re-added last, yet c takes a's first slot, so entries stay in the order keys were
  // first seen, not in key order.
  type->AddEnumValue(1, a);
  type->AddEnumValue(0, b);
  type->AddEnumValue(1, c);
  EXPECT_EQ(type->EnumValues(), (std::vector<Ref<IEnumValue>>{c, b}));
  EXPECT_EQ(type->EnumValue(1), c);
  // An absent key reads as Nothing instead of throwing.
  EXPECT_TRUE(type->EnumValue(2).IsNothing());

  auto x = New<IBitEnumValue>(), y = New<IBitEnumValue>(), z = New<IBitEnumValue>();
  type->AddBitEnumValue(0x80, x);
  type->AddBitEnumValue(0x01, y);
  type->AddBitEnumValue(0x80, z);
  EXPECT_EQ(type->BitEnumValues(), (std::vector<Ref<IBitEnumValue>>{z, y}));
  EXPECT_EQ(type->BitEnumValue(0x01), y);
  EXPECT_TRUE(type->BitEnumValue(0x02).IsNothing());
}

// Drivers add entries in ascending order (appended without a search); a key added again, the
// largest too, replaces its entry in place, and a smaller new key still goes to the end.
TEST(TypeSpecTest, EntriesKeepTheOrderFirstAddedWhateverTheOrderOfKeys) {
  auto type = New<ITypeSpec>();
  std::vector<Ref<IEnumValue>> expected;
  // For keys 0 to 19 the position in expected equals the key, which lets the loops below replace
  // expected[key] directly.
  for (std::int32_t key = 0; key < 20; ++key) {  // past the room of the first entries
    expected.push_back(New<IEnumValue>());
    type->AddEnumValue(key, expected.back());
  }
  // 19 is the largest key so far and 7 a middle one; neither may be appended a second time.
  for (std::int32_t key : {19, 7}) {
    expected[static_cast<std::size_t>(key)] = New<IEnumValue>();
    type->AddEnumValue(key, expected[static_cast<std::size_t>(key)]);
  }
  // -1 is below every key and 25 above; both go to the end, at positions 20 and 21.
  for (std::int32_t key : {-1, 25}) {
    expected.push_back(New<IEnumValue>());
    type->AddEnumValue(key, expected.back());
  }
  EXPECT_EQ(type->EnumValues(), expected);
  EXPECT_EQ(type->EnumValue(19), expected[19]);
  EXPECT_EQ(type->EnumValue(-1), expected[20]);
  EXPECT_EQ(type->EnumValue(25), expected[21]);
  // 20 was never added as a key, even though 20 is a position in the list.
  EXPECT_TRUE(type->EnumValue(20).IsNothing());
}

TEST(TypeSpecTest, LimitsAreKeptByIndex) {
  auto type = New<ITypeSpec>();
  // Setting index 2 on an empty list grows it to three entries with an empty Variant at 1; index 0
  // is then overwritten in place.
  type->SetMaxValue(2, Variant::R8(121.4));
  type->SetMaxValue(0, Variant::I2(37));
  EXPECT_EQ(type->MaxValues(), (std::vector<Variant>{Variant::I2(37), Variant(), Variant::R8(121.4)}));
  // Min and max limits are separate lists: setting maxima leaves minima empty.
  EXPECT_TRUE(type->MinValues().empty());
  EXPECT_THROW(type->SetMinValue(-1, Variant::I2(0)), HostError);
}

// An attribute never set reads as nullopt; one set to "" keeps "".
TEST(AttributeTest, NeverSetDiffersFromEmpty) {
  struct Case {
    const char* what;
    std::function<std::optional<std::string>()> get;
    std::function<void(std::string_view)> set;
  };
  auto variable = New<IVariable>();
  auto type = New<ITypeSpec>();
  auto entry = New<IEnumValue>();
  auto menu = New<IMenu>();
  auto member = New<IMember>();
  // Each case pairs a getter and a setter capturing the objects by reference, so one loop covers
  // attributes of five classes.
  const Case cases[] = {
      {"IVariable.Label", [&] { return variable->Label(); }, [&](auto s) { variable->SetLabel(s); }},
      {"IVariable.Help", [&] { return variable->Help(); }, [&](auto s) { variable->SetHelp(s); }},
      {"IVariable.ConstantUnit", [&] { return variable->ConstantUnit(); }, [&](auto s) { variable->SetConstantUnit(s); }},
      {"ITypeSpec.DisplayFormat", [&] { return type->DisplayFormat(); }, [&](auto s) { type->SetDisplayFormat(s); }},
      {"IEnumValue.Help", [&] { return entry->Help(); }, [&](auto s) { entry->SetHelp(s); }},
      {"IMenu.Label", [&] { return menu->Label(); }, [&](auto s) { menu->SetLabel(s); }},
      {"IMember.Description", [&] { return member->Description(); }, [&](auto s) { member->SetDescription(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.get(), std::nullopt);
    // Empty and all-space texts are kept verbatim, neither trimmed nor taken as unset.
    c.set("");
    EXPECT_EQ(c.get(), std::optional<std::string>(""));
    c.set("      ");
    EXPECT_EQ(c.get(), std::optional<std::string>("      "));
  }
  EXPECT_EQ(type->TypeCode(), std::nullopt);
  // Type code 0 is a value, distinct from never set.
  type->SetTypeCode(0);
  EXPECT_EQ(type->TypeCode(), 0);
}

// Short texts live inside the object, longer ones in storage of their own (from the object pool
// up to its largest block, from the heap beyond): each reads back as last set, across both.
TEST(AttributeTest, TextsOfAnyLengthReadBackAsLastSet) {
  auto variable = New<IVariable>();
  auto entry = New<IEnumValue>();
  // Lengths grow, shrink and grow again (2000 then 10, 300 then 0), so a set may replace text held
  // in either kind of storage.
  for (std::size_t length : {48, 49, 300, 2000, 10, 300, 0, 1025, 64}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    // Every seventh character varies with its position, so text read from a stale buffer or a
    // wrong offset compares unequal; all 'x' texts of one length would not.
    for (std::size_t i = 0; i < length; i += 7) text[i] = static_cast<char>('a' + i % 26);
    variable->SetLabel(text);
    entry->SetDescription(text);
    EXPECT_EQ(variable->Label(), text);
    EXPECT_EQ(entry->Description(), text);
  }
  variable->ResetAttributes();
  EXPECT_EQ(variable->Label(), std::nullopt);
}

TEST(VariableTest, NewVariableDefaults) {
  auto v = New<IVariable>();
  EXPECT_TRUE(v->Reference().IsNothing());
  EXPECT_TRUE(v->Validity());
  EXPECT_EQ(v->Value(), Variant());
  EXPECT_FALSE(v->HoldsValue());
  EXPECT_EQ(v->TypeSpec()->TypeCode(), std::nullopt);
  EXPECT_TRUE(v->TypeSpec()->EnumValues().empty());
  // Variable class flags accept codes up to 12 only: 12 reads as unset, 13 throws. Method flags
  // below stop at 10.
  EXPECT_TRUE(v->ClassFlags()->CodesOn().empty());
  EXPECT_EQ(v->ClassFlags()->Class(12), std::nullopt);
  EXPECT_THROW(v->ClassFlags()->SetClass(13, false), HostError);
  EXPECT_EQ(v->Handling(0), std::nullopt);

  auto method_flags = New<IMethod>()->ClassFlags();
  method_flags->SetClass(10, true);
  EXPECT_EQ(method_flags->CodesOn(), std::vector<std::int32_t>{10});
  EXPECT_THROW(method_flags->SetClass(11, true), HostError);
}

// Source that counts its Fetch calls and always yields I2(44).
class CountingSource : public IValueSource {
 public:
  std::optional<Variant> Fetch(IVariable&) override {
    ++calls;
    return Variant::I2(44);
  }
  int calls = 0;
};

TEST(VariableTest, ValueIsFetchedOnceFromTheSourceAndHeld) {
  auto v = New<IVariable>();
  auto source = std::make_shared<CountingSource>();
  v->SetValueSource(source);
  EXPECT_EQ(v->Value(), Variant::I2(44));
  EXPECT_EQ(v->Value(), Variant::I2(44));
  // The second read used the held value, so the source was asked once.
  EXPECT_EQ(source->calls, 1);

  // SetValue replaces the held value without asking the source.
  v->SetValue(Variant::I4(45));
  EXPECT_EQ(v->Value(), Variant::I4(45));
  v->SetValue(Variant());  // Empty clears: the next read asks the source again
  EXPECT_FALSE(v->HoldsValue());
  EXPECT_EQ(v->Value(), Variant::I2(44));
  // The read after clearing refetched, bringing the count to 2.
  EXPECT_EQ(source->calls, 2);
}

TEST(VariableTest, ResetAttributesKeepsReferenceValueAndValidity) {
  auto v = New<IVariable>();
  auto ref = Reference("vh01_empty_calibration", kVariableKind);
  v->SetReference(ref);
  v->SetValue(Variant::R8(2.5));
  v->SetValidity(false);
  v->SetLabel("EMPTY");
  v->SetHandling(1, true);
  v->ClassFlags()->SetClass(8, true);
  // old_type keeps the spec from before the reset, to show afterwards that ResetAttributes
  // installs a different object rather than clearing this one.
  auto old_type = v->TypeSpec();
  old_type->SetTypeCode(3);
  v->SetPrimaryActions(New<IItemReferenceList>(), 1, 0);

  // Clears label, handling, class flags, type spec and primary actions; reference, value and
  // validity survive.
  v->ResetAttributes();
  EXPECT_EQ(v->Label(), std::nullopt);
  EXPECT_EQ(v->Handling(1), std::nullopt);
  EXPECT_TRUE(v->ClassFlags()->CodesOn().empty());
  EXPECT_FALSE(v->TypeSpec() == old_type);
  EXPECT_EQ(v->TypeSpec()->TypeCode(), std::nullopt);
  EXPECT_TRUE(v->PrimaryActions().IsNothing());
  EXPECT_EQ(v->Reference(), ref);
  EXPECT_EQ(v->Value(), Variant::R8(2.5));
  EXPECT_FALSE(v->Validity());
}

// Every creatable kind of contract.def: New<I>() gives a new object that is an I, names I as its
// kind, and is not the object made before it.
TEST(CreatableKindTest, NewMakesADistinctObjectOfEachKind) {
  // Starts at 0, and each new object's id must exceed the one before, so ids rise in creation
  // order across all kinds.
  std::uint64_t previous = 0;
  auto check = [&previous](std::string_view kind, const Ref<IObject>& object, bool is_the_interface) {
    SCOPED_TRACE(kind);
    ASSERT_FALSE(object.IsNothing());
    EXPECT_EQ(object->KindName(), kind);
    EXPECT_TRUE(is_the_interface);
    EXPECT_GT(object->ObjectId(), previous);
    previous = object->ObjectId();
  };
// contract.def expands one of the four kind macros below per entry; each becomes this block, which
// makes the object, views it as IObject and checks that TryAs gives back the interface.
#define QVS_CHECK_NEW(INTERFACE)                                                 \
  {                                                                              \
    Ref<IObject> object = New<INTERFACE>();                                      \
    check(INTERFACE::kInterface, object, !TryAs<INTERFACE>(object).IsNothing()); \
  }
#define QVS_OBJECT_KIND(INTERFACE, ...) QVS_CHECK_NEW(INTERFACE)
#define QVS_LIST_KIND(INTERFACE, ...) QVS_CHECK_NEW(INTERFACE)
#define QVS_FLAG_KIND(INTERFACE, ...) QVS_CHECK_NEW(INTERFACE)
#define QVS_HOST_KIND(INTERFACE) QVS_CHECK_NEW(INTERFACE)
#include "qvs/hart/contract.def"
#undef QVS_CHECK_NEW
}

// Each item kind views itself generically and back, and nothing else.
TEST(ItemViewTest, AsItemAndBackGiveTheSameObject) {
  // Enumerator order matches the order of views below, so k == kind picks the one view expected to
  // exist.
  enum Kind { kVar, kMethod, kArray, kCollection, kCommand, kMenu, kRefresh, kUnit };
  const std::pair<Kind, std::function<Ref<IDDItem>()>> items[] = {
      {kVar, [] { return New<IVariable>()->AsItem(); }},
      {kMethod, [] { return New<IMethod>()->AsItem(); }},
      {kArray, [] { return New<IReferenceArray>()->AsItem(); }},
      {kCollection, [] { return New<ICollectionItem>()->AsItem(); }},
      {kCommand, [] { return New<ICommand>()->AsItem(); }},
      {kMenu, [] { return New<IMenu>()->AsItem(); }},
      {kRefresh, [] { return New<IRefreshRelation>()->AsItem(); }},
      {kUnit, [] { return New<IUnitRelation>()->AsItem(); }},
  };
  for (const auto& [kind, make] : items) {
    SCOPED_TRACE(kind);
    Ref<IDDItem> item = make();
    const Ref<IObject> views[] = {item->AsVariable(), item->AsMethod(),  item->AsArray(),
                                  item->AsCollection(), item->AsCommand(), item->AsMenu(),
                                  item->AsRefreshRelation(), item->AsUnitRelation()};
    for (int k = 0; k < 8; ++k) {
      if (k == kind) {
        ASSERT_FALSE(views[k].IsNothing());
        // The view is the same object, shown by an equal ObjectId.
        EXPECT_EQ(views[k]->ObjectId(), item->ObjectId());
      } else {
        EXPECT_TRUE(views[k].IsNothing()) << "view " << k;
      }
    }
    EXPECT_TRUE(item->Reference().IsNothing());
  }

  auto command = New<ICommand>();
  auto ref = Reference("read_pv", kCommandKind);
  // The command's reference is readable both directly and through its generic item view.
  command->SetReference(ref, 0, 0);
  EXPECT_EQ(command->Reference(), ref);
  EXPECT_EQ(command->AsItem()->Reference(), ref);
}

TEST(ItemViewTest, ContainersExistFromCreationAndCanBeReplaced) {
  auto command = New<ICommand>();
  // Containers exist empty from creation; SetResponseCodes installs the given list itself, the
  // same Ref reading back.
  EXPECT_EQ(command->Transactions()->Count(), 0);
  EXPECT_EQ(command->ResponseCodes()->Count(), 0);
  auto codes = New<IResponseCodeList>();
  command->SetResponseCodes(codes);
  EXPECT_EQ(command->ResponseCodes(), codes);

  EXPECT_EQ(New<IMenu>()->Items()->Count(), 0);
  EXPECT_EQ(New<IReferenceArray>()->Elements()->Count(), 0);
  EXPECT_EQ(New<ICollectionItem>()->Members()->Count(), 0);
  EXPECT_EQ(New<IRefreshRelation>()->Left()->Count(), 0);
  EXPECT_EQ(New<IRefreshRelation>()->Right()->Count(), 0);
  EXPECT_EQ(New<IUnitRelation>()->Members()->Count(), 0);
  EXPECT_EQ(New<IStatusClasses>()->OutputClasses()->Count(), 0);
  // Unlike the containers above, a transaction's request and a bit-enum value's status classes
  // start as Nothing.
  EXPECT_TRUE(New<ITransaction>()->Request().IsNothing());
  EXPECT_TRUE(New<IBitEnumValue>()->StatusClasses().IsNothing());
}

TEST(ItemCollectionTest, FindsItemsByNameAndKind) {
  auto items = New<IItemCollection>();
  auto variable = New<IVariable>();
  variable->SetReference(Reference("tag", kVariableKind));
  auto command = New<ICommand>();
  command->SetReference(Reference("tag", kCommandKind), 0, 0);
  items->Add(variable->AsItem());
  items->Add(command->AsItem());

  // Lookup key is name plus kind: the same name under two kinds finds two items, and names compare
  // case-sensitively, so TAG misses.
  EXPECT_EQ(items->Item(Reference("tag", kVariableKind))->ObjectId(), variable->ObjectId());
  EXPECT_EQ(items->Item(Reference("tag", kCommandKind))->ObjectId(), command->ObjectId());
  EXPECT_TRUE(items->Item(Reference("tag", kMenuKind)).IsNothing());
  EXPECT_TRUE(items->Item(Reference("TAG", kVariableKind)).IsNothing());
  EXPECT_EQ(items->Count(), 2);
  // ItemAt is zero-based in the order of adding.
  EXPECT_EQ(items->ItemAt(1)->ObjectId(), command->ObjectId());

  // Adding an item already present throws, and so does adding one without a reference.
  EXPECT_THROW(items->Add(variable->AsItem()), HostError);      // already present
  EXPECT_THROW(items->Add(New<IMenu>()->AsItem()), HostError);  // no reference
}

// References share one copy of each long name: every reference still reads back what was last
// assigned to it, of any length, and names stay valid while others are assigned, also past the
// number of names the library keeps shared.
TEST(ItemReferenceTest, ReadsBackTheNameLastAssigned) {
  const std::string long_name(60, 'n');
  // Names run from empty through 15 and 16 characters to 60.
  for (std::string_view name : {std::string_view(), std::string_view("tag"), std::string_view("exactly_15_char"),
                                std::string_view("exactly_16_chars"), std::string_view(long_name)}) {
    auto r = Reference(name, kVariableKind);
    EXPECT_EQ(r->Name(), name);
    // Passing the reference's own Name() means the new name may alias the storage being replaced;
    // the name must still survive.
    r->Assign(r->Name(), kMenuKind);  // its own name again
    EXPECT_EQ(r->Name(), name);
    EXPECT_EQ(r->Kind(), kMenuKind);
  }

  // a and b start with the same long name; reassigning a must leave b unchanged.
  auto a = Reference(long_name, kVariableKind), b = Reference(long_name, kMenuKind);
  a->Assign("tag", kVariableKind);
  EXPECT_EQ(a->Name(), "tag");
  EXPECT_EQ(b->Name(), long_name);
  a->Assign(long_name + "_x", kVariableKind);
  EXPECT_EQ(a->Name(), long_name + "_x");

  // held refers into b's name storage and must still read the long name after 20000 further
  // references are made.
  const std::string& held = b->Name();
  std::vector<Ref<IItemReference>> many;
  for (int i = 0; i < 20000; ++i) many.push_back(Reference("a_generated_member_name_" + std::to_string(i), kVariableKind));
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(many[static_cast<std::size_t>(i)]->Name(), "a_generated_member_name_" + std::to_string(i));
  }
  EXPECT_EQ(held, long_name);
}

TEST(GeneralCollectionTest, OrderedOptionallyKeyed) {
  auto locals = New<IGeneralCollection>();
  // The local lives in a shared Variant and is added by reference, so later writes through rc show
  // via Deref.
  auto rc = std::make_shared<Variant>(Variant::I4(0));
  locals->Add(Variant::RefTo(rc), "rc");
  locals->Add(Variant::I2(7));
  *rc = Variant::I4(16);  // a by-reference entry shows the local's current value

  EXPECT_EQ(locals->Count(), 2);
  EXPECT_EQ(locals->Item("rc")->Deref(), Variant::I4(16));
  // Item(int) indexes by position; Item(string) looks up by key and gives nullopt for a missing
  // one, while an entry added without a key has key "".
  EXPECT_EQ(locals->Item(1), Variant::I2(7));
  EXPECT_EQ(locals->Key(0), "rc");
  EXPECT_EQ(locals->Key(1), "");
  EXPECT_EQ(locals->Item("status"), std::nullopt);
  // A repeated key and an index past the end both throw.
  EXPECT_THROW(locals->Add(Variant(), "rc"), HostError);
  EXPECT_THROW(locals->Item(2), HostError);
}

TEST(ErrorLogTest, KeepsTheNewestLinesUpToItsCapacityAndCountsTheDropped) {
  auto log = New<IErrorLog>();
  log->AddError("same");
  log->AddError("same");
  EXPECT_EQ(log->Lines(), (std::vector<std::string>{"same", "same"}));  // repeats are kept
  for (std::size_t i = 0; i < kErrorLogCapacity + 3; ++i) log->AddError("line " + std::to_string(i));
  auto lines = log->Lines();
  ASSERT_EQ(lines.size(), kErrorLogCapacity);
  EXPECT_EQ(log->Dropped(), 5u);
  EXPECT_EQ(lines.front(), "line 3");
  EXPECT_EQ(lines.back(), "line " + std::to_string(kErrorLogCapacity + 2));
}

TEST(ByteArrayTest, SizedToZerosAndChecked) {
  // SetSize fills new bytes with zero; shrinking to 1 makes index 2 invalid again, and a negative
  // index always throws.
  auto status = New<IByteArray>();
  status->SetSize(3);
  status->SetItem(2, 0x7f);
  EXPECT_EQ(status->Size(), 3);
  EXPECT_EQ(status->Item(0), 0);
  EXPECT_EQ(status->Item(2), 0x7f);
  EXPECT_THROW(status->Item(3), HostError);
  EXPECT_THROW(status->SetItem(-1, 0), HostError);
  status->SetSize(1);
  EXPECT_EQ(status->Size(), 1);
  EXPECT_THROW(status->Item(2), HostError);
}

}  // namespace
}  // namespace qvs::hart
