// The HART commands: data items in wire order, response codes, and the shared code table.
// Replies list only what follows response_code and device_status; the builder adds those two.
#pragma once

#include <cstddef>
#include <span>

#include "model/defs.hpp"
#include "model/names.hpp"

namespace qvsmrw {

// ---- response codes -------------------------------------------------------------------------

// Rows in Rc order, so a builder can index this table by the Rc value.
inline constexpr ResponseCodeDef kResponseCodes[] = {
    {.id = Rc::C0,
     .code = 0,
     .type = hart::kSuccess,
     .description = "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"},
    {.id = Rc::C2,
     .code = 2,
     .type = hart::kDataEntryError,
     .description = "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
    {.id = Rc::C3,
     .code = 3,
     .type = hart::kDataEntryError,
     .description = "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
    {.id = Rc::C4,
     .code = 4,
     .type = hart::kDataEntryError,
     .description = "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
    {.id = Rc::C5,
     .code = 5,
     .type = hart::kMiscError,
     .description = "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku "
                    "tuusinnsaremasenndesita"},
    {.id = Rc::C6,
     .code = 6,
     .type = hart::kMiscError,
     .description = "Field device specific error|fr|Erreur spécifique "
                    "instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-"},
    {.id = Rc::C7,
     .code = 7,
     .type = hart::kModeError,
     .description =
         "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"},
    {.id = Rc::C8UpdateFail,
     .code = 8,
     .type = hart::kMiscWarning,
     .description = "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
    {.id = Rc::C8Nearest,
     .code = 8,
     .type = hart::kDataEntryWarning,
     .description =
         "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|tikai "
         "ataini seltutosimasu"},
    {.id = Rc::C9,
     .code = 9,
     .type = hart::kDataEntryError,
     .description =
         "Lower range value too high|fr|Val basse éch trop haute|de|Meßanfang zu hoch|kt|.b.Lower .e.rennzino ataiga "
         "takasugimasu"},
    {.id = Rc::C10,
     .code = 10,
     .type = hart::kDataEntryError,
     .description =
         "Lower range value too low|fr|Val basse éch trop basse|de|Meßanfang zu niedrig|kt|.b.Lower .e.rennzino ataiga "
         "hikusugimasu"},
    {.id = Rc::C11,
     .code = 11,
     .type = hart::kDataEntryError,
     .description =
         "Upper range value too high|fr|Valeur haute éch trop haute|de|Meßende zu hoch|kt|.b.Upper .e.rennzino ataiga "
         "takasugimasu"},
    {.id = Rc::C12,
     .code = 12,
     .type = hart::kDataEntryError,
     .description = "Upper range value too low|fr|Valeur haute éch trop basse|de|Meßende zu niedrig|kt|.b.Upper "
                    ".e.rennzino ataiga "
                    "hikusugimasu"},
    {.id = Rc::C13,
     .code = 13,
     .type = hart::kDataEntryError,
     .description =
         "Lower range value and upper range value out of limits|fr|Valeurs haute et basse éch hors "
         "limites|de|Meßanfang "
         "und -ende außerhalb Meßgrenzen|kt|.b.Lower .e.rennzino ataito .b.Upper .e.rennzino ataiga rimiltutowo "
         "koeteimasu"},
    {.id = Rc::C14,
     .code = 14,
     .type = hart::kDataEntryWarning,
     .description =
         "Span too small|fr|Etendue de mesure réglée trop petite|de|Meßsp.zu klein|kt|supannwo hirogetekudasai"},
    {.id = Rc::C16,
     .code = 16,
     .type = hart::kModeError,
     .description = "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
};

// Shared code lists, ascending.
namespace codes {
// Each list is a span of Rc that BuildCommand walks in order, looking every entry up in
// kResponseCodes by its Rc value and adding one response code per entry. A list's name spells the
// codes it holds; 8u stands for Rc::C8UpdateFail and 8n for Rc::C8Nearest, the two rows that share
// code 8. Several commands share one list, so editing a list changes every command that names it;
// CodesAscending rejects a list that is out of order or repeats an entry.
inline constexpr Rc k0[] = {Rc::C0};
// Used by read_dynamic_variables_and_pv_current alone: success or the update-fail warning, with no
// device-specific or access-restricted error.
inline constexpr Rc k0_8u[] = {Rc::C0, Rc::C8UpdateFail};
inline constexpr Rc k0_2_5[] = {Rc::C0, Rc::C2, Rc::C5};
inline constexpr Rc k0_6_16[] = {Rc::C0, Rc::C6, Rc::C16};
inline constexpr Rc k0_5_6_16[] = {Rc::C0, Rc::C5, Rc::C6, Rc::C16};
inline constexpr Rc k0_6_7_16[] = {Rc::C0, Rc::C6, Rc::C7, Rc::C16};
// Used by read_pv and read_pv_current_and_percent_range.
inline constexpr Rc k0_6_8u_16[] = {Rc::C0, Rc::C6, Rc::C8UpdateFail, Rc::C16};
inline constexpr Rc k0_5_6_7_16[] = {Rc::C0, Rc::C5, Rc::C6, Rc::C7, Rc::C16};
// Shared by write_polling_address, write_pv_units, write_burst_command_number and
// burst_mode_control.
inline constexpr Rc k0_2_5_6_7_16[] = {Rc::C0, Rc::C2, Rc::C5, Rc::C6, Rc::C7, Rc::C16};
// The table write commands 131, 137 and 145 use this list; it has code 7 but neither 6 nor 16.
inline constexpr Rc k0_2_3_4_5_7[] = {Rc::C0, Rc::C2, Rc::C3, Rc::C4, Rc::C5, Rc::C7};
inline constexpr Rc k0_3_4_5_6_7_16[] = {Rc::C0, Rc::C3, Rc::C4, Rc::C5, Rc::C6, Rc::C7, Rc::C16};
// Only write_pv_damping_value uses this list; its 8n entry is the set-to-nearest-value warning,
// not the update-fail one.
inline constexpr Rc k0_3_4_5_6_7_8n_16[] = {Rc::C0, Rc::C3, Rc::C4, Rc::C5, Rc::C6, Rc::C7, Rc::C8Nearest, Rc::C16};
// For write_pv_range_values: the shared codes plus 9 through 14, which cover the lower and upper
// range values, both out of limits, and the span; kResponseCodes has no row for code 15.
inline constexpr Rc kRangeValues[] = {Rc::C0,  Rc::C2,  Rc::C5,  Rc::C6,  Rc::C7,  Rc::C9,
                                      Rc::C10, Rc::C11, Rc::C12, Rc::C13, Rc::C14, Rc::C16};
}  // namespace codes

// ---- data items, per command and side -------------------------------------------------------

namespace items {
// U, C and P are SourceFile values, passed as the second argument of the Pv rows below.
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

// The built reply of command 1 has four items: response_code, device_status, DIGITAL_UNITS,
// DIGITAL_VALUE, because the builder puts the two status items in front of this list.
inline constexpr DataItemDef k1Reply[] = {
    Pv("DIGITAL_UNITS", U, 668, 94),
    Pv("DIGITAL_VALUE", U, 668, 132),
};

// The analog value comes before the percent of range, in the order the two values travel.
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

// These one-item lists serve as both request and reply of their write command, and kMessage also
// as the reply of read_message, so a change here alters every side that names the list.
inline constexpr DataItemDef kPollingAddress[] = {Var("polling_address")};
inline constexpr DataItemDef kTag[] = {Var("tag")};
inline constexpr DataItemDef kMessage[] = {Var("message")};
// Shared by read_tag_descriptor_date, as its reply, and write_tag_descriptor_date, as both request
// and reply.
inline constexpr DataItemDef kTagDescriptorDate[] = {Var("tag"), Var("descriptor"), Var("date")};

// Five Pv rows for command 14: the serial number first, the minimum span last.
inline constexpr DataItemDef k14Reply[] = {
    Pv("SENSOR_SERIAL_NUMBER", U, 928, 64), Pv("SENSOR_UNITS", U, 928, 109), Pv("UPPER_SENSOR_LIMIT", U, 929, 64),
    Pv("LOWER_SENSOR_LIMIT", U, 929, 107),  Pv("MINIMUM_SPAN", U, 930, 64),
};

// The last two rows are plain variables rather than Pv rows; with the two status items, command
// 15's built reply has ten items.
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

// Reply of read_final_assembly_number and both sides of write_final_assembly_number.
inline constexpr DataItemDef kFinalAssemblyNumber[] = {Var("final_assembly_number")};

// Request and reply name the same member but stay two rows, since each side passes its own numbers
// to Pv.
inline constexpr DataItemDef k34Request[] = {Pv("DAMPING_VALUE", C, 130, 48)};
inline constexpr DataItemDef k34Reply[] = {Pv("DAMPING_VALUE", C, 135, 78)};

// The range unit travels with the values it belongs to but is not written itself.
inline constexpr DataItemDef k35Request[] = {
    Info(Pv("RANGE_UNITS", C, 162, 48)),
    Pv("UPPER_RANGE_VALUE", C, 162, 90),
    Pv("LOWER_RANGE_VALUE", C, 162, 132),
};
// The reply keeps the Info wrapper on RANGE_UNITS, so both sides mark the unit the same way.
inline constexpr DataItemDef k35Reply[] = {
    Info(Pv("RANGE_UNITS", C, 168, 48)),
    Pv("UPPER_RANGE_VALUE", C, 168, 90),
    Pv("LOWER_RANGE_VALUE", C, 168, 132),
};

// Request and reply of write_pv_units, one Pv row each.
inline constexpr DataItemDef k44Request[] = {Pv("DIGITAL_UNITS", C, 440, 48)};
inline constexpr DataItemDef k44Reply[] = {Pv("DIGITAL_UNITS", C, 445, 78)};

// Five status variables after the two the builder adds, so command 48's reply has seven items.
inline constexpr DataItemDef k48Reply[] = {
    Var("xmtr_specific_status_0"), Var("xmtr_specific_status_1"), Var("xmtr_specific_status_2"),
    Var("xmtr_specific_status_3"), Var("xmtr_specific_status_4"),
};

// Command 49 sends the sensor serial number and gets it back in the reply.
inline constexpr DataItemDef k49Request[] = {Pv("SENSOR_SERIAL_NUMBER", C, 1215, 48)};
inline constexpr DataItemDef k49Reply[] = {Pv("SENSOR_SERIAL_NUMBER", C, 1220, 78)};

// Each of these serves as request and reply of one write command: 59, 108 and 109 in turn.
inline constexpr DataItemDef kResponsePreambles[] = {Var("response_preambles")};
inline constexpr DataItemDef kBurstCommandNumber[] = {Var("burst_command_number")};
inline constexpr DataItemDef kBurstModeSelect[] = {Var("burst_mode_select")};

// Table commands: the request names the entry by its index variable, the reply repeats it.
inline constexpr DataItemDef kXyIndexRequest[] = {InfoIndex(Var("vh23_xy_table_index"))};
// Reply of command 130: the index as a plain Var with no flags, then X and Y of the entry it
// names. The ElementMember rows reach through an array, so AddInWireOrder resolves them before it
// creates any item, using an ElementIndex made from the index variable and KindTest::Variable.
inline constexpr DataItemDef k130Reply[] = {
    Var("vh23_xy_table_index"),
    ElementMember("xy_table", "vh23_xy_table_index", "X", 6740, 40),
    ElementMember("xy_table", "vh23_xy_table_index", "Y", 6741, 40),
};

// The request of command 131 carries the index as InfoIndex, then the X and Y values for that
// entry; both ElementMember rows are resolved while the command is built.
inline constexpr DataItemDef k131Request[] = {
    InfoIndex(Var("vh23_xy_table_index")),
    ElementMember("xy_table", "vh23_xy_table_index", "X", 6761, 40),
    ElementMember("xy_table", "vh23_xy_table_index", "Y", 6762, 40),
};
// Same shape as k130Reply, with its own numbers for each member.
inline constexpr DataItemDef k131Reply[] = {
    Var("vh23_xy_table_index"),
    ElementMember("xy_table", "vh23_xy_table_index", "X", 6769, 40),
    ElementMember("xy_table", "vh23_xy_table_index", "Y", 6770, 40),
};

// Used only by command 136; command 137 also sends a value and has its own request.
inline constexpr DataItemDef kServiceIndexRequest[] = {InfoIndex(Var("service_variable_array_index"))};
// Element, not ElementMember: the array entry itself is the value, so the builder resolves it with
// ResolveElement and no member name.
inline constexpr DataItemDef k136Reply[] = {
    Var("service_variable_array_index"),
    Element("service_variable_array", "service_variable_array_index", 6799, 32),
};

// Index first, then the entry to write, in wire order.
inline constexpr DataItemDef k137Request[] = {
    InfoIndex(Var("service_variable_array_index")),
    Element("service_variable_array", "service_variable_array_index", 6819, 32),
};
// Same shape as k136Reply, with its own numbers.
inline constexpr DataItemDef k137Reply[] = {
    Var("service_variable_array_index"),
    Element("service_variable_array", "service_variable_array_index", 6826, 32),
};

// Two plain variables; read_display_format has an empty request.
inline constexpr DataItemDef k142Reply[] = {Var("disp_format_dist"), Var("disp_format_vol")};

// Unlike the other table commands, the reply keeps both qualifiers on the index.
inline constexpr DataItemDef k143Request[] = {
    InfoIndex(Var("sort_index")),
    Element("sort_array", "sort_index", 6872, 20),
};
// Because the reply keeps InfoIndex, its index item gets the same flags as the request's.
inline constexpr DataItemDef k143Reply[] = {
    InfoIndex(Var("sort_index")),
    Element("sort_array", "sort_index", 6879, 20),
};

// Used only by command 144.
inline constexpr DataItemDef kVariableIndexRequest[] = {InfoIndex(Var("variable_array_index"))};
// Index, unit, then the entry: three items in this order after the two status items.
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
// Same shape as k144Reply, with its own numbers for the entry.
inline constexpr DataItemDef k145Reply[] = {
    Var("variable_array_index"),
    Var("unit_code"),
    Element("variable_array", "variable_array_index", 6936, 24),
};
}  // namespace items

// ---- commands, in catalog order -------------------------------------------------------------

inline constexpr std::span<const DataItemDef> kNoItems = {};

// One row per command in catalog order, with the numbers rising. BuildCommand casts the operation
// to an int32. A request of kNoItems still yields an empty request list, and a reply of kNoItems,
// as in reset_configuration_change_flag, gets only response_code and device_status.
inline constexpr CommandDef kCommands[] = {
    {.name = "read_unique_identifier",
     .number = 0,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::kUniqueIdentifierReply,
     .codes = codes::k0_6_16},
    {.name = "read_pv",
     .number = 1,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::k1Reply,
     .codes = codes::k0_6_8u_16},
    {.name = "read_pv_current_and_percent_range",
     .number = 2,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::k2Reply,
     .codes = codes::k0_6_8u_16},
    {.name = "read_dynamic_variables_and_pv_current",
     .number = 3,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::k3Reply,
     .codes = codes::k0_8u},
    {.name = "write_polling_address",
     .number = 6,
     .operation = Operation::Write,
     .request = items::kPollingAddress,
     .reply = items::kPollingAddress,
     .codes = codes::k0_2_5_6_7_16},
    {.name = "read_unique_identifier_with_tag",
     .number = 11,
     .operation = Operation::Command,
     .request = items::kTag,
     .reply = items::kUniqueIdentifierReply,
     .codes = codes::k0_5_6_16},
    {.name = "read_message",
     .number = 12,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::kMessage,
     .codes = codes::k0_6_16},
    {.name = "read_tag_descriptor_date",
     .number = 13,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::kTagDescriptorDate,
     .codes = codes::k0_6_16},
    {.name = "read_pv_sensor_info",
     .number = 14,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::k14Reply,
     .codes = codes::k0_6_16},
    {.name = "read_pv_output_info",
     .number = 15,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::k15Reply,
     .codes = codes::k0_6_16},
    {.name = "read_final_assembly_number",
     .number = 16,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::kFinalAssemblyNumber,
     .codes = codes::k0_6_16},
    {.name = "write_message",
     .number = 17,
     .operation = Operation::Write,
     .request = items::kMessage,
     .reply = items::kMessage,
     .codes = codes::k0_5_6_7_16},
    {.name = "write_tag_descriptor_date",
     .number = 18,
     .operation = Operation::Write,
     .request = items::kTagDescriptorDate,
     .reply = items::kTagDescriptorDate,
     .codes = codes::k0_5_6_7_16},
    {.name = "write_final_assembly_number",
     .number = 19,
     .operation = Operation::Write,
     .request = items::kFinalAssemblyNumber,
     .reply = items::kFinalAssemblyNumber,
     .codes = codes::k0_5_6_7_16},
    {.name = "write_pv_damping_value",
     .number = 34,
     .operation = Operation::Write,
     .request = items::k34Request,
     .reply = items::k34Reply,
     .codes = codes::k0_3_4_5_6_7_8n_16},
    {.name = "write_pv_range_values",
     .number = 35,
     .operation = Operation::Write,
     .request = items::k35Request,
     .reply = items::k35Reply,
     .codes = codes::kRangeValues},
    {.name = "reset_configuration_change_flag",
     .number = 38,
     .operation = Operation::Command,
     .request = kNoItems,
     .reply = kNoItems,
     .codes = codes::k0_6_7_16},
    {.name = "write_pv_units",
     .number = 44,
     .operation = Operation::Write,
     .request = items::k44Request,
     .reply = items::k44Reply,
     .codes = codes::k0_2_5_6_7_16},
    {.name = "read_additional_transmitter_status",
     .number = 48,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::k48Reply,
     .codes = codes::k0},
    {.name = "write_pv_sensor_serial_number",
     .number = 49,
     .operation = Operation::Write,
     .request = items::k49Request,
     .reply = items::k49Reply,
     .codes = codes::k0_5_6_7_16},
    {.name = "write_number_of_response_preambles",
     .number = 59,
     .operation = Operation::Write,
     .request = items::kResponsePreambles,
     .reply = items::kResponsePreambles,
     .codes = codes::k0_3_4_5_6_7_16},
    {.name = "write_burst_command_number",
     .number = 108,
     .operation = Operation::Write,
     .request = items::kBurstCommandNumber,
     .reply = items::kBurstCommandNumber,
     .codes = codes::k0_2_5_6_7_16},
    {.name = "burst_mode_control",
     .number = 109,
     .operation = Operation::Write,
     .request = items::kBurstModeSelect,
     .reply = items::kBurstModeSelect,
     .codes = codes::k0_2_5_6_7_16},
    {.name = "read_member_of_xy_table",
     .number = 130,
     .operation = Operation::Read,
     .request = items::kXyIndexRequest,
     .reply = items::k130Reply,
     .codes = codes::k0_2_5},
    {.name = "write_member_of_xy_table",
     .number = 131,
     .operation = Operation::Write,
     .request = items::k131Request,
     .reply = items::k131Reply,
     .codes = codes::k0_2_3_4_5_7},
    {.name = "read_member_of_service_variable_array",
     .number = 136,
     .operation = Operation::Read,
     .request = items::kServiceIndexRequest,
     .reply = items::k136Reply,
     .codes = codes::k0_2_5},
    {.name = "write_member_of_service_variable_array",
     .number = 137,
     .operation = Operation::Write,
     .request = items::k137Request,
     .reply = items::k137Reply,
     .codes = codes::k0_2_3_4_5_7},
    {.name = "read_display_format",
     .number = 142,
     .operation = Operation::Read,
     .request = kNoItems,
     .reply = items::k142Reply,
     .codes = codes::k0},
    {.name = "activate_sort_of_table",
     .number = 143,
     .operation = Operation::Write,
     .request = items::k143Request,
     .reply = items::k143Reply,
     .codes = codes::k0_2_5},
    {.name = "read_member_of_variable_array_with_unit",
     .number = 144,
     .operation = Operation::Read,
     .request = items::kVariableIndexRequest,
     .reply = items::k144Reply,
     .codes = codes::k0_2_5},
    {.name = "write_member_of_variable_array_with_unit",
     .number = 145,
     .operation = Operation::Write,
     .request = items::k145Request,
     .reply = items::k145Reply,
     .codes = codes::k0_2_3_4_5_7},
};

// The command names in catalog order, with their lookup table.
inline constexpr auto kCommandNameRanges = RowNames(kCommands);
using CommandNames = ExpandedNames<kCommandNameRanges>;

// The number of the command named `name`; a name no command bears does not compile.
consteval std::int16_t CommandNumber(Text name) {
  // Find gives the name's position among the row names, which RowNames takes from kCommands in row
  // order, so the position indexes kCommands directly: write_pv_units is row 17 and yields 44.
  return kCommands[static_cast<std::size_t>(CommandNames::kIndex.Find(name))].number;
}

// ---- consistency ----------------------------------------------------------------------------

namespace command_checks {
// Each row's Rc value must equal its position, since BuildCommand indexes kResponseCodes with it.
// The Rc value is not the code: Rc::C8Nearest is row 8 and Rc::C9 row 9, but Rc::C16 is row 15
// with code 16.
constexpr bool RowsInRcOrder() {
  for (std::size_t i = 0; i < std::size(kResponseCodes); ++i) {
    // A row inserted out of place, or a gap, makes this false and stops the build through the
    // static_assert below.
    if (static_cast<std::size_t>(kResponseCodes[i].id) != i) return false;
  }
  return true;
}

// Rc order is code order (8u before 8n; no command lists both).
constexpr bool CodesAscending() {
  // The test is strict, so a list that repeats an Rc fails as well as one out of order; empty and
  // one-entry lists pass.
  for (const CommandDef& c : kCommands) {
    for (std::size_t i = 1; i < c.codes.size(); ++i) {
      if (!(c.codes[i - 1] < c.codes[i])) return false;
    }
  }
  return true;
}

}  // namespace command_checks

// Both checks run while compiling, so a mismatch stops the build rather than attaching the wrong
// codes to a command.
static_assert(command_checks::RowsInRcOrder());
static_assert(command_checks::CodesAscending());

}  // namespace qvsmrw
