// Which command carries a variable: one table, used by the device link and the method runtime.
#include <gtest/gtest.h>

#include "hostkit/method_runtime.hpp"
#include "hostkit/routes.hpp"

namespace hostkit {
namespace {

using hart::Variant;

struct Expected {
  const char* variable;
  bool write;
  const char* route;  // "command index=value", "command", or "" for none
};

void PrintTo(const Expected& e, std::ostream* os) { *os << (e.write ? "write " : "read ") << e.variable; }

std::string Text(const std::optional<Route>& route) {
  if (!route) return "";
  std::string text = std::to_string(route->command);
  if (!route->index_variable.empty()) text += " " + route->index_variable + "=" + route->index_value.ToDisplayString();
  return text;
}

class Routes : public ::testing::TestWithParam<Expected> {};

TEST_P(Routes, PickTheCommandThatCarriesTheFewestOtherValues) {
  auto host = Host::OpenDefault();
  const auto& e = GetParam();
  EXPECT_EQ(Text(e.write ? host->Routes().Write(e.variable) : host->Routes().Read(e.variable)), e.route);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, Routes,
    ::testing::Values(Expected{"vh01_empty_calibration", false, "144 variable_array_index=1"},
                      Expected{"vh01_empty_calibration", true, "145 variable_array_index=1"},
                      Expected{"x_3", true, "131 vh23_xy_table_index=3"},
                      Expected{"activate_sort", true, "143 sort_index=0"},
                      // Command 35 would send the upper range value and the unit along.
                      Expected{"vh05_scaling_4ma", true, "145 variable_array_index=5"},
                      Expected{"vha3_unit_after_lin", true, "44"},
                      // An index selects; an INFO item informs: neither is written.
                      Expected{"variable_array_index", true, ""},
                      Expected{"unit_code", true, ""},
                      Expected{"manufacturer_id", true, ""}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(PrepareWrite, SetsTheIndexThatSelectsTheVariable) {
  auto host = Host::OpenDefault();
  EXPECT_EQ(PrepareWrite(*host, "y_7"), std::optional<std::int16_t>(131));
  EXPECT_EQ(host->Value("vh23_xy_table_index"), Variant::I4(7));
  EXPECT_EQ(PrepareWrite(*host, "device_id"), std::nullopt);
}

}  // namespace
}  // namespace hostkit
