// The transcription check of the driver's tables: how many items of each kind, and how many
// data items, menu items, members, elements and entries each one has, compared with a golden
// file. A row lost or doubled while editing a table shows up here as a one-line difference.
// After an intended change, copy the file the failing test writes over table_shapes.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "shell/catalog.hpp"

namespace {

using namespace qvsmrw;

// Counts the entries a variable's entry list expands to. A Reserved row adds four and a Numbered
// row adds its inclusive range: value 3 and last 7 give 7 - 3 + 1 = 5. ImportAll and OnlyIf rows
// add the count of the list they point at, found by recursion. Every other kind adds one.
std::size_t EntryCount(std::span<const EntryDef> entries) {
  std::size_t n = 0;
  for (const EntryDef& e : entries) {
    switch (e.kind) {
      case EntryKind::Reserved: n += 4; break;
      case EntryKind::Numbered: n += static_cast<std::size_t>(e.last - e.value + 1); break;
      // The imported table's own count is added, so a row lost there also changes the count of
      // every variable that imports it.
      case EntryKind::ImportAll: n += EntryCount(FindVariable(e.table)->entries); break;
      case EntryKind::OnlyIf: n += EntryCount(e.only_if); break;
      case EntryKind::Local:
      case EntryKind::Import:
      case EntryKind::Bit:
      case EntryKind::SpareBit:
      case EntryKind::ImportBit: n += 1; break;
    }
  }
  return n;
}

// Items a menu shows, families expanded; a conditional part counts its larger branch.
std::size_t MenuItemCount(std::span<const MenuItemDef> items) {
  std::size_t n = 0;
  for (const MenuItemDef& item : items) {
    // The family's size is inclusive: first 1 and last 4 give 4. It is worked out for every item,
    // though only the two family forms use it.
    const std::size_t family = item.family.last - item.family.first + 1u;
    switch (item.form) {
      case MenuItemForm::PlainFamily: n += family; break;
      // An array-path family shows two items for each member of the family.
      case MenuItemForm::ArrayPathFamily: n += 2 * family; break;
      // Only one branch is shown at a time, so the larger branch is the most the menu can show.
      case MenuItemForm::IfElse: n += std::max(MenuItemCount(item.then_items), MenuItemCount(item.else_items)); break;
      case MenuItemForm::Plain:
      case MenuItemForm::ArrayPath:
      case MenuItemForm::CollectionPath: n += 1; break;
    }
  }
  return n;
}

// Sums NameCount over every element's reference, each passed as a span of one.
std::size_t ElementCount(const ArrayDef& array) {
  std::size_t n = 0;
  for (const ElementDef& e : array.elements) n += NameCount(std::span(&e.reference, 1));
  return n;
}

// Builds the text compared with the golden file. The lines come in a fixed order: the totals, then
// per-item lines in table order. Reordering them here changes every following line of the
// comparison.
std::string Shapes() {
  std::ostringstream out;
  out << "variables " << catalog::Variables::kCount << "\ncommands " << catalog::Commands::kCount << "\nmenus "
      << catalog::Menus::kCount << "\nmethods " << catalog::Methods::kCount << "\nunit relations "
      << catalog::UnitRelations::kCount << "\nrefresh relations " << catalog::RefreshRelations::kCount
      << "\narrays " << catalog::Arrays::kCount << "\ncollections " << catalog::Collections::kCount << "\n";
  for (std::size_t i = 0; i < catalog::Variables::kCount; ++i) {
    const VariableDef& def = *kVariableBindings[i].def;
    // Variables without entries get no line, so the golden file names only variables that have
    // entries.
    if (!def.entries.empty())
      out << "variable " << catalog::Variables::kNames[i] << ": " << EntryCount(def.entries) << " entries\n";
  }
  // A variable counts toward a rule only when its definition points at that very Condition object;
  // an equal copy elsewhere would not count.
  for (const Condition* rule : {&kServiceAccessOpen, &kServiceAccessClosed, &kSimulationMode}) {
    std::size_t n = 0;
    // The comparison adds 1 or 0 to the count.
    for (const VariableBinding& b : kVariableBindings) n += b.def->validity == rule;
    out << "validity \"" << rule->name << "\": " << n << " variables\n";
  }
  out << "response codes " << std::size(kResponseCodes) << "\n";
  for (const CommandDef& c : kCommands)
    out << "command " << c.number << " " << c.name << ": request " << c.request.size() << ", reply "
        << c.reply.size() << ", " << c.codes.size() << " response codes\n";
  for (const MenuDef& m : kMenus) out << "menu " << m.name << ": " << MenuItemCount(m.items) << " items\n";
  for (const UnitRelationDef& r : kUnitRelations)
    out << "unit relation " << r.name << ": " << NameCount(r.members) << " members\n";
  for (const RefreshRelationDef& r : kRefreshRelations)
    out << "refresh relation " << r.name << ": " << NameCount(r.refreshed) << " refreshed\n";
  for (const ArrayDef& a : kArrays) out << "array " << a.name << ": " << ElementCount(a) << " elements\n";
  for (const CollectionDef& c : kCollections)
    out << "collection " << c.name.prefix << (c.name.family ? "*" : "") << ": " << c.members.size() << " members\n";
  return out.str();
}

TEST(TableShapes, MatchTheGoldenFile) {
  // QVS_TABLE_SHAPES is the golden file's path, set when the test is compiled.
  std::ifstream golden(QVS_TABLE_SHAPES);
  ASSERT_TRUE(golden) << "cannot read " << QVS_TABLE_SHAPES;
  std::stringstream expected;
  expected << golden.rdbuf();
  const std::string actual = Shapes();
  // An exact text comparison, so one changed count shows up as one differing line.
  if (actual != expected.str()) {
    // Written only on failure, relative to the working directory the test runs in, so it never
    // touches the golden file.
    std::ofstream("table_shapes.actual.txt") << actual;
    ADD_FAILURE() << "the tables' shapes differ from " << QVS_TABLE_SHAPES
                  << "; table_shapes.actual.txt in the test's directory holds what the tables give now";
  }
}

}  // namespace
