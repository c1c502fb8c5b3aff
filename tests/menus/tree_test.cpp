/*
 * Renders menu trees on the shared test host through hostkit::RenderTree and checks the text line
 * by line. Each line is indented two spaces per level and shows the label in the chosen language,
 * then the item's kind and name, and for variables the access, unit source and validity. Render
 * keeps the diagnostics of its latest call, so a test reads diagnostics_ only after rendering, and
 * it sets host values first to steer which menus appear.
 */
#include "hostkit/tree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host_fixture.hpp"

namespace menus_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Splits on newlines. A trailing newline adds no empty last line, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

hostkit::TreeOptions In(hostkit::Language language) {
  hostkit::TreeOptions options;
  options.language = language;
  return options;
}

class TreeTest : public HostTest {
 protected:
  std::vector<std::string> Render(const std::string& menu, hostkit::TreeOptions options = {}) {
    auto tree = hostkit::RenderTree(*host_, menu, options);
    diagnostics_ = tree.diagnostics;
    return Lines(tree.text);
  }
  std::vector<std::string> diagnostics_;
};

TEST_F(TreeTest, OnlineTreeInGermanWithCustomerService) {
  // A unit shows either as a quoted literal or as "from" its unit variable, with the unit relation
  // in parentheses. With vh89_security_locking as the host holds it, SERVICE leads to
  // customer_service and no service_level_ menu appears.
  auto lines = Render("root_menu", In(hostkit::Language::German));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), R"("Online" [menu root_menu])");
  for (const char* line : {
           R"(  "Matrixgruppenwahl" [menu matrix_parameters])",
           R"(    "GRUNDABGLEICH" [menu Main_function])",
           R"(      "ABGLEICH LEER " [variable vh01_empty_calibration] read/write, unit from vh85_select_distance_unit (length_unit), valid)",
           R"(      "INTEGRATIONSZEIT" [variable vh04_output_damping] read/write, unit "s", valid)",
           R"(      "EINGABE FUELLST 1" [variable x_1] read/write, unit from vh85_select_distance_unit (length_unit), not valid)",
           R"(      "AUTOM.AUSBLENDUNG" [method tdt_watch])",
           R"(    "SERVICE" [menu Service_parameter])",
           R"(      "SERVICE" [menu customer_service])",
           R"(  "Gerätedaten" [menu device_data])",
           R"(    "Gerätebezeichnung" [variable device_id] read, valid)",
           R"(  "HART-Ausgang" [menu Hart_specific])",
           R"(  "MESSWERT" [variable vh00_measured_parameter] read, unit from vha3_unit_after_lin (customer_unit), valid)",
       })
    EXPECT_THAT(lines, Contains(line));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("service_level_"))));
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(TreeTest, ServiceAccessShowsTheEightLevels) {
  // With 863 in vh89_security_locking, the SERVICE entry at depth three opens eight service_level_
  // menus in place of customer_service. The loop keeps the bracket part of each such line, so the
  // order 0 to 7 is checked as well.
  host_->SetValue("vh89_security_locking", hart::Variant::I4(863));
  auto lines = Render("root_menu");
  std::vector<std::string> levels;
  for (const auto& line : lines)
    if (line.starts_with("      \"SERVICE ") && line.find("[menu service_level_") != std::string::npos)
      levels.push_back(line.substr(line.find('[')));
  EXPECT_THAT(levels, ElementsAre("[menu service_level_0]", "[menu service_level_1]", "[menu service_level_2]",
                                  "[menu service_level_3]", "[menu service_level_4]", "[menu service_level_5]",
                                  "[menu service_level_6]", "[menu service_level_7]"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("customer_service"))));
  EXPECT_THAT(lines, Contains(R"(        "VH733" [variable vh733_mam_both] read, valid)"));
}

TEST_F(TreeTest, PathToNothingIsShownAndItsDiagnosticsListed) {
  host_->ErrorLog()->AddError("logged before the tree");
  auto dynamic = host_->ResolveArray(Reference("dynamic_variables", hart::kArrayKind));
  // Once dynamic_variables has an empty element list, a path in root_menu resolves to nothing, and
  // the tree shows this as a placeholder last line at depth one.
  dynamic->SetElements(hart::New<hart::IElementList>());

  auto lines = Render("root_menu");
  EXPECT_EQ(lines.back(), "  (nothing) [path resolved to nothing]");
  const std::string nothing = R"(11\\06\\0301\\KZT13X20.DDL:5698, 30: reference evaluates to Nothing)";
  // The error logged before rendering is absent, so the diagnostics hold only what the render
  // itself produced: here the same message twice.
  EXPECT_THAT(diagnostics_, ElementsAre(nothing, nothing));
}

TEST_F(TreeTest, VariableLinesTakeTheCallersNote) {
  int calls = 0;
  hostkit::TreeOptions options;
  // The note is asked for on variable lines. An empty note leaves the line as it is, as the
  // vh20_type_of_lin line shows, and a non-empty note is appended after two spaces.
  options.variable_note = [&](const std::string& name, const hart::Ref<hart::IVariable>& variable) {
    ++calls;
    if (name != "vh01_empty_calibration") return std::string();
    return "= " + host_->Value(name).ToDisplayString() + " (" + variable->TypeSpec()->DisplayFormat().value_or("?") + ")";
  };
  host_->SetValue("vh01_empty_calibration", hart::Variant::R8(12.5));
  auto lines = Render("hot_key", options);
  EXPECT_EQ(calls, 5);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], R"(  "LINEARIZATION" [variable vh20_type_of_lin] read/write, valid)");
  EXPECT_EQ(lines[4], R"(  "EMPTY CALIBRATION" [variable vh01_empty_calibration] read/write, )"
                      "unit from vh85_select_distance_unit (length_unit), valid  = 12.5 (6.3f)");
}

TEST_F(TreeTest, MenuWithoutLabelAndJapaneseFallback) {
  // A menu without a label prints "(no label)" where the quoted label would be. In Japanese, a
  // label with no Japanese piece falls back to English, while polling_address uses its Japanese
  // piece.
  EXPECT_EQ(Render("menu_Print_Offline").front(), "(no label) [menu menu_Print_Offline]");
  auto lines = Render("__QVS__connection_menu", In(hostkit::Language::Japanese));
  EXPECT_EQ(lines.front(), R"("Communication" [menu __QVS__connection_menu])");
  EXPECT_THAT(lines, Contains(R"(  "po-ru adoresu" [variable polling_address] write, valid)"));
}

TEST_F(TreeTest, UnknownMenuIsRefused) {
  // Only menu names are accepted: both an unknown name and a variable's name throw HostFailure.
  EXPECT_THROW(hostkit::RenderTree(*host_, "setup"), hostkit::HostFailure);
  EXPECT_THROW(hostkit::RenderTree(*host_, "vh01_empty_calibration"), hostkit::HostFailure);
}

}  // namespace
}  // namespace menus_test
