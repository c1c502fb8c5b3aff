#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "qvs/hart/types.hpp"

namespace qvs::hart {
namespace {

struct NameTable {
  const char* what;
  std::span<const CodeName> rows;
};

// A row added to codes.def with a number or a name another row of its set already has would make
// two codes read the same; every set's numbers and names are distinct.
TEST(Codes, EachSetNamesEveryNumberOnceAndDistinctly) {
  const NameTable tables[] = {
      {"item kinds", kItemKindNames},        {"type codes", kTypeCodeNames},
      {"handling", kHandlingNames},          {"command operations", kCommandOperationNames},
      {"data-item kinds", kDataItemKindNames}, {"response-code types", kResponseCodeTypeNames},
      {"status classes", kStatusClassNames}, {"output flags", kOutputFlagNames},
  };
  for (const auto& table : tables) {
    SCOPED_TRACE(table.what);
    std::set<std::int32_t> numbers;
    std::set<std::string_view> names;
    for (const auto& row : table.rows) {
      EXPECT_TRUE(numbers.insert(row.code).second) << row.code;
      EXPECT_TRUE(names.insert(row.name).second) << row.name;
      EXPECT_FALSE(row.name.empty()) << row.code;
    }
  }
}

TEST(Codes, NameOfFindsTheRowsNameAndNothingForAnUnknownNumber) {
  EXPECT_EQ(NameOf(kItemKindNames, kWriteAsOneRelationKind), "write-as-one relation");
  EXPECT_EQ(NameOf(kTypeCodeNames, CodeOf(TypeCode::PackedAscii)), "packed ASCII");
  EXPECT_EQ(NameOf(kStatusClassNames, kCommErrorStatus), "comm error");
  EXPECT_EQ(NameOf(kTypeCodeNames, 1), "");  // a gap between the type codes
  EXPECT_EQ(NameOf(kItemKindNames, -1), "");
  EXPECT_EQ(NameOf(kResponseCodeTypeNames, 5), "");
}

}  // namespace
}  // namespace qvs::hart
