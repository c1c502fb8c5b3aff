// The 31 HART commands: data items in wire order, response codes, and the shared code table.
// Replies list only what follows response_code and device_status; the builder adds those two.
#pragma once

#include <cstddef>
#include <span>

#include "model/defs.hpp"

namespace qvsmrw {

// ---- response codes -------------------------------------------------------------------------

// Rows in Rc order, so a builder can index this table by the Rc value.
inline constexpr ResponseCodeDef kResponseCodes[] = {
    {Rc::C0, 0, 0, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
    {Rc::C2, 2, 3, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
    {Rc::C3, 3, 3, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
    {Rc::C4, 4, 3, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
    {Rc::C5, 5, 6,
     "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku "
     "tuusinnsaremasenndesita"},
    {Rc::C6, 6, 6,
     "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-"},
    {Rc::C7, 7, 4,
     "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
    {Rc::C8UpdateFail, 8, 2,
     "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
    {Rc::C8Nearest, 8, 1,
     "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|tikai "
     "ataini seltutosimasu"},
    {Rc::C9, 9, 3,
     "Lower range value too high|fr|Val basse éch trop haute|de|Meßanfang zu hoch|kt|.b.Lower .e.rennzino ataiga "
     "takasugimasu"},
    {Rc::C10, 10, 3,
     "Lower range value too low|fr|Val basse éch trop basse|de|Meßanfang zu niedrig|kt|.b.Lower .e.rennzino ataiga "
     "hikusugimasu"},
    {Rc::C11, 11, 3,
     "Upper range value too high|fr|Valeur haute éch trop haute|de|Meßende zu hoch|kt|.b.Upper .e.rennzino ataiga "
     "takasugimasu"},
    {Rc::C12, 12, 3,
     "Upper range value too low|fr|Valeur haute éch trop basse|de|Meßende zu niedrig|kt|.b.Upper .e.rennzino ataiga "
     "hikusugimasu"},
    {Rc::C13, 13, 3,
     "Lower range value and upper range value out of limits|fr|Valeurs haute et basse éch hors limites|de|Meßanfang "
     "und -ende außerhalb Meßgrenzen|kt|.b.Lower .e.rennzino ataito .b.Upper .e.rennzino ataiga rimiltutowo "
     "koeteimasu"},
    {Rc::C14, 14, 1,
     "Span too small|fr|Etendue de mesure réglée trop petite|de|Meßsp.zu klein|kt|supannwo hirogetekudasai"},
    {Rc::C16, 16, 4, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
};

// Shared code lists, ascending.
namespace codes {
inline constexpr Rc k0[] = {Rc::C0};
inline constexpr Rc k0_8u[] = {Rc::C0, Rc::C8UpdateFail};
inline constexpr Rc k0_2_5[] = {Rc::C0, Rc::C2, Rc::C5};
inline constexpr Rc k0_6_16[] = {Rc::C0, Rc::C6, Rc::C16};
inline constexpr Rc k0_5_6_16[] = {Rc::C0, Rc::C5, Rc::C6, Rc::C16};
inline constexpr Rc k0_6_7_16[] = {Rc::C0, Rc::C6, Rc::C7, Rc::C16};
inline constexpr Rc k0_6_8u_16[] = {Rc::C0, Rc::C6, Rc::C8UpdateFail, Rc::C16};
inline constexpr Rc k0_5_6_7_16[] = {Rc::C0, Rc::C5, Rc::C6, Rc::C7, Rc::C16};
inline constexpr Rc k0_2_5_6_7_16[] = {Rc::C0, Rc::C2, Rc::C5, Rc::C6, Rc::C7, Rc::C16};
inline constexpr Rc k0_2_3_4_5_7[] = {Rc::C0, Rc::C2, Rc::C3, Rc::C4, Rc::C5, Rc::C7};
inline constexpr Rc k0_3_4_5_6_7_16[] = {Rc::C0, Rc::C3, Rc::C4, Rc::C5, Rc::C6, Rc::C7, Rc::C16};
inline constexpr Rc k0_3_4_5_6_7_8n_16[] = {Rc::C0, Rc::C3, Rc::C4, Rc::C5, Rc::C6, Rc::C7, Rc::C8Nearest, Rc::C16};
inline constexpr Rc kRangeValues[] = {Rc::C0,  Rc::C2,  Rc::C5,  Rc::C6,  Rc::C7,  Rc::C9,
                                      Rc::C10, Rc::C11, Rc::C12, Rc::C13, Rc::C14, Rc::C16};
}  // namespace codes

// ---- data items, per command and side -------------------------------------------------------

namespace items {
inline constexpr SourceFile U = SourceFile::Univ5;
inline constexpr SourceFile C = SourceFile::Common7;
inline constexpr SourceFile P = SourceFile::Kzt13x20;

// 0, 11: hardware_revision and physical_signaling_code share one byte.
inline constexpr DataItemDef kUniqueIdentifierReply[] = {
    Constant(254),
    Var("manufacturer_id"),
    Var("device_type"),
    Var("request_preambles"),
    Var("universal_revision"),
    Var("transmitter_revision"),
    Var("software_revision"),
    Var("hardware_revision", 0xF8),
    Var("physical_signaling_code", 0x07),
    Var("device_flags"),
    Var("device_id"),
};

inline constexpr DataItemDef k1Reply[] = {
    Pv("DIGITAL_UNITS", U, 668, 94),
    Pv("DIGITAL_VALUE", U, 668, 132),
};

inline constexpr DataItemDef k2Reply[] = {
    Pv("ANALOG_VALUE", U, 694, 94),
    Pv("PERCENT_RANGE", U, 694, 131),
};

// Only the primary variable: no secondary, tertiary or quaternary.
inline constexpr DataItemDef k3Reply[] = {
    Pv("ANALOG_VALUE", P, 140, 39),
    Pv("DIGITAL_UNITS", P, 141, 39),
    Pv("DIGITAL_VALUE", P, 142, 39),
};

inline constexpr DataItemDef kPollingAddress[] = {Var("polling_address")};
inline constexpr DataItemDef kTag[] = {Var("tag")};
inline constexpr DataItemDef kMessage[] = {Var("message")};
inline constexpr DataItemDef kTagDescriptorDate[] = {Var("tag"), Var("descriptor"), Var("date")};

inline constexpr DataItemDef k14Reply[] = {
    Pv("SENSOR_SERIAL_NUMBER", U, 928, 64), Pv("SENSOR_UNITS", U, 928, 109), Pv("UPPER_SENSOR_LIMIT", U, 929, 64),
    Pv("LOWER_SENSOR_LIMIT", U, 929, 107),  Pv("MINIMUM_SPAN", U, 930, 64),
};

inline constexpr DataItemDef k15Reply[] = {
    Pv("ALARM_CODE", U, 997, 64),
    Pv("TRANSFER_FUNCTION", U, 997, 99),
    Pv("RANGE_UNITS", U, 998, 64),
    Pv("UPPER_RANGE_VALUE", U, 998, 100),
    Pv("LOWER_RANGE_VALUE", U, 998, 142),
    Pv("DAMPING_VALUE", U, 999, 64),
    Var("write_protect"),
    Var("private_label_distributor"),
};

inline constexpr DataItemDef kFinalAssemblyNumber[] = {Var("final_assembly_number")};

inline constexpr DataItemDef k34Request[] = {Pv("DAMPING_VALUE", C, 130, 48)};
inline constexpr DataItemDef k34Reply[] = {Pv("DAMPING_VALUE", C, 135, 78)};

// The range unit travels with the values it belongs to but is not written itself.
inline constexpr DataItemDef k35Request[] = {
    Info(Pv("RANGE_UNITS", C, 162, 48)),
    Pv("UPPER_RANGE_VALUE", C, 162, 90),
    Pv("LOWER_RANGE_VALUE", C, 162, 132),
};
inline constexpr DataItemDef k35Reply[] = {
    Info(Pv("RANGE_UNITS", C, 168, 48)),
    Pv("UPPER_RANGE_VALUE", C, 168, 90),
    Pv("LOWER_RANGE_VALUE", C, 168, 132),
};

inline constexpr DataItemDef k44Request[] = {Pv("DIGITAL_UNITS", C, 440, 48)};
inline constexpr DataItemDef k44Reply[] = {Pv("DIGITAL_UNITS", C, 445, 78)};

inline constexpr DataItemDef k48Reply[] = {
    Var("xmtr_specific_status_0"), Var("xmtr_specific_status_1"), Var("xmtr_specific_status_2"),
    Var("xmtr_specific_status_3"), Var("xmtr_specific_status_4"),
};

inline constexpr DataItemDef k49Request[] = {Pv("SENSOR_SERIAL_NUMBER", C, 1215, 48)};
inline constexpr DataItemDef k49Reply[] = {Pv("SENSOR_SERIAL_NUMBER", C, 1220, 78)};

inline constexpr DataItemDef kResponsePreambles[] = {Var("response_preambles")};
inline constexpr DataItemDef kBurstCommandNumber[] = {Var("burst_command_number")};
inline constexpr DataItemDef kBurstModeSelect[] = {Var("burst_mode_select")};

// Table commands: the request names the entry by its index variable, the reply repeats it.
inline constexpr DataItemDef kXyIndexRequest[] = {InfoIndex(Var("vh23_xy_table_index"))};
inline constexpr DataItemDef k130Reply[] = {
    Var("vh23_xy_table_index"),
    ElementMember("xy_table", "vh23_xy_table_index", "X", 6740, 40),
    ElementMember("xy_table", "vh23_xy_table_index", "Y", 6741, 40),
};

inline constexpr DataItemDef k131Request[] = {
    InfoIndex(Var("vh23_xy_table_index")),
    ElementMember("xy_table", "vh23_xy_table_index", "X", 6761, 40),
    ElementMember("xy_table", "vh23_xy_table_index", "Y", 6762, 40),
};
inline constexpr DataItemDef k131Reply[] = {
    Var("vh23_xy_table_index"),
    ElementMember("xy_table", "vh23_xy_table_index", "X", 6769, 40),
    ElementMember("xy_table", "vh23_xy_table_index", "Y", 6770, 40),
};

inline constexpr DataItemDef kServiceIndexRequest[] = {InfoIndex(Var("service_variable_array_index"))};
inline constexpr DataItemDef k136Reply[] = {
    Var("service_variable_array_index"),
    Element("service_variable_array", "service_variable_array_index", 6799, 32),
};

inline constexpr DataItemDef k137Request[] = {
    InfoIndex(Var("service_variable_array_index")),
    Element("service_variable_array", "service_variable_array_index", 6819, 32),
};
inline constexpr DataItemDef k137Reply[] = {
    Var("service_variable_array_index"),
    Element("service_variable_array", "service_variable_array_index", 6826, 32),
};

inline constexpr DataItemDef k142Reply[] = {Var("disp_format_dist"), Var("disp_format_vol")};

// Unlike the other table commands, the reply keeps both qualifiers on the index.
inline constexpr DataItemDef k143Request[] = {
    InfoIndex(Var("sort_index")),
    Element("sort_array", "sort_index", 6872, 20),
};
inline constexpr DataItemDef k143Reply[] = {
    InfoIndex(Var("sort_index")),
    Element("sort_array", "sort_index", 6879, 20),
};

inline constexpr DataItemDef kVariableIndexRequest[] = {InfoIndex(Var("variable_array_index"))};
inline constexpr DataItemDef k144Reply[] = {
    Var("variable_array_index"),
    Var("unit_code"),
    Element("variable_array", "variable_array_index", 6906, 24),
};

// unit_code is INFO in the request only.
inline constexpr DataItemDef k145Request[] = {
    InfoIndex(Var("variable_array_index")),
    Info(Var("unit_code")),
    Element("variable_array", "variable_array_index", 6928, 24),
};
inline constexpr DataItemDef k145Reply[] = {
    Var("variable_array_index"),
    Var("unit_code"),
    Element("variable_array", "variable_array_index", 6936, 24),
};
}  // namespace items

// ---- commands, in catalog order -------------------------------------------------------------

inline constexpr std::span<const DataItemDef> kNoItems = {};

inline constexpr CommandDef kCommands[] = {
    {"read_unique_identifier", 0, Operation::Read, kNoItems, items::kUniqueIdentifierReply, codes::k0_6_16},
    {"read_pv", 1, Operation::Read, kNoItems, items::k1Reply, codes::k0_6_8u_16},
    {"read_pv_current_and_percent_range", 2, Operation::Read, kNoItems, items::k2Reply, codes::k0_6_8u_16},
    {"read_dynamic_variables_and_pv_current", 3, Operation::Read, kNoItems, items::k3Reply, codes::k0_8u},
    {"write_polling_address", 6, Operation::Write, items::kPollingAddress, items::kPollingAddress,
     codes::k0_2_5_6_7_16},
    {"read_unique_identifier_with_tag", 11, Operation::Command, items::kTag, items::kUniqueIdentifierReply,
     codes::k0_5_6_16},
    {"read_message", 12, Operation::Read, kNoItems, items::kMessage, codes::k0_6_16},
    {"read_tag_descriptor_date", 13, Operation::Read, kNoItems, items::kTagDescriptorDate, codes::k0_6_16},
    {"read_pv_sensor_info", 14, Operation::Read, kNoItems, items::k14Reply, codes::k0_6_16},
    {"read_pv_output_info", 15, Operation::Read, kNoItems, items::k15Reply, codes::k0_6_16},
    {"read_final_assembly_number", 16, Operation::Read, kNoItems, items::kFinalAssemblyNumber, codes::k0_6_16},
    {"write_message", 17, Operation::Write, items::kMessage, items::kMessage, codes::k0_5_6_7_16},
    {"write_tag_descriptor_date", 18, Operation::Write, items::kTagDescriptorDate, items::kTagDescriptorDate,
     codes::k0_5_6_7_16},
    {"write_final_assembly_number", 19, Operation::Write, items::kFinalAssemblyNumber, items::kFinalAssemblyNumber,
     codes::k0_5_6_7_16},
    {"write_pv_damping_value", 34, Operation::Write, items::k34Request, items::k34Reply, codes::k0_3_4_5_6_7_8n_16},
    {"write_pv_range_values", 35, Operation::Write, items::k35Request, items::k35Reply, codes::kRangeValues},
    {"reset_configuration_change_flag", 38, Operation::Command, kNoItems, kNoItems, codes::k0_6_7_16},
    {"write_pv_units", 44, Operation::Write, items::k44Request, items::k44Reply, codes::k0_2_5_6_7_16},
    {"read_additional_transmitter_status", 48, Operation::Read, kNoItems, items::k48Reply, codes::k0},
    {"write_pv_sensor_serial_number", 49, Operation::Write, items::k49Request, items::k49Reply, codes::k0_5_6_7_16},
    {"write_number_of_response_preambles", 59, Operation::Write, items::kResponsePreambles, items::kResponsePreambles,
     codes::k0_3_4_5_6_7_16},
    {"write_burst_command_number", 108, Operation::Write, items::kBurstCommandNumber, items::kBurstCommandNumber,
     codes::k0_2_5_6_7_16},
    {"burst_mode_control", 109, Operation::Write, items::kBurstModeSelect, items::kBurstModeSelect,
     codes::k0_2_5_6_7_16},
    {"read_member_of_xy_table", 130, Operation::Read, items::kXyIndexRequest, items::k130Reply, codes::k0_2_5},
    {"write_member_of_xy_table", 131, Operation::Write, items::k131Request, items::k131Reply, codes::k0_2_3_4_5_7},
    {"read_member_of_service_variable_array", 136, Operation::Read, items::kServiceIndexRequest, items::k136Reply,
     codes::k0_2_5},
    {"write_member_of_service_variable_array", 137, Operation::Write, items::k137Request, items::k137Reply,
     codes::k0_2_3_4_5_7},
    {"read_display_format", 142, Operation::Read, kNoItems, items::k142Reply, codes::k0},
    {"activate_sort_of_table", 143, Operation::Write, items::k143Request, items::k143Reply, codes::k0_2_5},
    {"read_member_of_variable_array_with_unit", 144, Operation::Read, items::kVariableIndexRequest, items::k144Reply,
     codes::k0_2_5},
    {"write_member_of_variable_array_with_unit", 145, Operation::Write, items::k145Request, items::k145Reply,
     codes::k0_2_3_4_5_7},
};

// ---- consistency ----------------------------------------------------------------------------

namespace command_checks {
constexpr bool RowsInRcOrder() {
  for (std::size_t i = 0; i < std::size(kResponseCodes); ++i) {
    if (static_cast<std::size_t>(kResponseCodes[i].id) != i) return false;
  }
  return true;
}

// Rc order is code order (8u before 8n; no command lists both).
constexpr bool CodesAscending() {
  for (const CommandDef& c : kCommands) {
    for (std::size_t i = 1; i < c.codes.size(); ++i) {
      if (!(c.codes[i - 1] < c.codes[i])) return false;
    }
  }
  return true;
}

// Item counts from the command descriptions, replies without the two status items.
struct Shape {
  std::int16_t number;
  std::size_t request;
  std::size_t reply;
};
inline constexpr Shape kShapes[] = {
    {0, 0, 11},  {1, 0, 2},   {2, 0, 2},   {3, 0, 3},   {6, 1, 1},   {11, 1, 11}, {12, 0, 1},  {13, 0, 3},
    {14, 0, 5},  {15, 0, 8},  {16, 0, 1},  {17, 1, 1},  {18, 3, 3},  {19, 1, 1},  {34, 1, 1},  {35, 3, 3},
    {38, 0, 0},  {44, 1, 1},  {48, 0, 5},  {49, 1, 1},  {59, 1, 1},  {108, 1, 1}, {109, 1, 1}, {130, 1, 3},
    {131, 3, 3}, {136, 1, 2}, {137, 2, 2}, {142, 0, 2}, {143, 2, 2}, {144, 1, 3}, {145, 3, 3},
};
constexpr bool ShapesMatch() {
  if (std::size(kShapes) != std::size(kCommands)) return false;
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const CommandDef& c = kCommands[i];
    if (c.number != kShapes[i].number || c.request.size() != kShapes[i].request || c.reply.size() != kShapes[i].reply) {
      return false;
    }
  }
  return true;
}
}  // namespace command_checks

static_assert(std::size(kResponseCodes) == 16);
static_assert(command_checks::RowsInRcOrder());
static_assert(std::size(kCommands) == 31);
static_assert(command_checks::CodesAscending());
static_assert(command_checks::ShapesMatch());

}  // namespace qvsmrw
