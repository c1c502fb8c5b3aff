// Measurement, calibration and linearization variables: the vhNN parameters, the display-format
// selectors, the host-side index selectors and the linearization table inputs x_n, y_n.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>

#include "model/defs.hpp"
#include "model/conditions.hpp"

namespace qvsmrw {

// ---- enumeration entries (in the order they are added, not sorted) --------------------------

inline constexpr EntryDef kDispFormatDistEntries[] = {
    Local(0, "6.0f"), Local(1, "6.1f"), Local(2, "6.2f"), Local(3, "6.3f")};

// Each value n from 0 to 4 picks a text of the same form as the rows' display strings, with n
// digits after the point, so 2 gives 6.2f. disp_format_vol has Read handling, and its limit of 4
// is the largest value here.
inline constexpr EntryDef kDispFormatVolEntries[] = {
    Local(0, "6.0f"), Local(1, "6.1f"), Local(2, "6.2f"), Local(3, "6.3f"), Local(4, "6.4f")};

// Values run without gaps from 0 to 10, and vh03_application's limit of 10 is the last one. The
// English part of each text is padded to 16 characters, the same width that the {n:<16} pattern in
// kApplication21Entries gives its numbered entries.
inline constexpr EntryDef kApplicationEntries[] = {
    Local(0, "FACTORY SETTING |049WERKSEINST."),
    Local(1, "NO STIRRER      |049LAGER O. RUEHRW"),
    Local(2, "STIRRER IN TANK |049RUEHRWERKSBEH."),
    Local(3, "SMALL TANKS <5FT|049BEHAELTER <1.5M"),
    Local(4, "4 NOT USED      |0494 UNBENUTZT"),
    Local(5, "BY-PASS         |049BY-PASS       "),
    Local(6, "SERVICE 01      |049SERVICE 01"),
    Local(7, "SERVICE 02      |049SERVICE 02"),
    Local(8, "SERVICE 03      |049SERVICE 03"),
    Local(9, "TEST NO FILTER  |049TEST O. FILTER"),
    Local(10, "SOLIDS          |049FESTSTOFF"),
};

// Same as kApplicationEntries but for entry 4, plus the numbered applications 11..21.
inline constexpr EntryDef kApplication21Entries[] = {
    Local(0, "FACTORY SETTING |049WERKSEINST."),
    Local(1, "NO STIRRER      |049LAGER O. RUEHRW"),
    Local(2, "STIRRER IN TANK |049RUEHRWERKSBEH."),
    Local(3, "SMALL TANKS <5FT|049BEHAELTER <1.5M"),
    Local(4, "BY-PASS (DK<4)  |049BY-PASS (DK<4)"),
    Local(5, "BY-PASS         |049BY-PASS       "),
    Local(6, "SERVICE 01      |049SERVICE 01"),
    Local(7, "SERVICE 02      |049SERVICE 02"),
    Local(8, "SERVICE 03      |049SERVICE 03"),
    Local(9, "TEST NO FILTER  |049TEST O. FILTER"),
    Local(10, "SOLIDS          |049FESTSTOFF"),
    Numbered(11, 21, "{n:<16}|049{n}"),
};

// vh10_relay_function takes these with limit 1, the larger of the two values. The switch-on and
// switch-off rows that follow are plain floats in -19999..19999, and nothing in their rows ties
// them to the value chosen here.
inline constexpr EntryDef kRelayFunctionEntries[] = {
    Local(0, "ALARM RELAY|049STOERRELAIS"), Local(1, "LIMIT SWITCH|049GRENZWERT REL.")};

// The values run from 0 to 4 with RESET last, and vh20_type_of_lin's limit of 4 admits RESET like
// any other choice. vh20 is the only row in this table with a primary action, send_lin_info. Each
// English part is padded to 11 characters, the length of HORIZ. CYL.
inline constexpr EntryDef kTypeOfLinEntries[] = {
    Local(0, "LINEAR     |049LINEAR"),      Local(1, "HORIZ. CYL.|049ZYL. LIEGEND"),
    Local(2, "MANUAL     |049MANUELL"),     Local(3, "AUTOMATIC  |049AUTOMATISCH"),
    Local(4, "RESET      |049LOESCHEN"),
};

// One Numbered row spans 1 to 32, which is the family_count of x_ and y_ and the limit of
// vh23_xy_table_index. Starting at 1 keeps it in step with IsFamilyMember below, which accepts
// member numbers from 1 only. {n:>2} right-aligns n in two places, so 5 reads "POINT  5" and 12
// reads "POINT 12".
inline constexpr EntryDef kXyTableIndexEntries[] = {Numbered(1, 32, "POINT {n:>2}|049PUNKT {n:>2}")};

// The values 0 to 2 have no gaps, and vh27_value's limit of 2 is the last of them.
inline constexpr EntryDef kDownloadEntries[] = {
    Local(0, "MATRIX        |049MATRIX        "),
    Local(1, "MATRIX+CUSTTDT|049MATRIX+KD.-TDT"),
    Local(2, "MATRIX+TDTS   |049MATRIX+TDTS   "),
};

// activate_sort takes these with limit 1. Its handling is Write rather than ReadWrite, and it
// carries the secondary action toggle_activate_variable.
inline constexpr EntryDef kActivateSortEntries[] = {Local(0, "START|049STARTEN"), Local(1, "HOLD|049KEINE AKTION")};

// The codes are neither contiguous nor sorted and keep the order written. vha3_unit_after_lin's
// limit of 242 is the largest code, which is the blank six-space entry. Codes 45 and 44 mean m and
// ft, as in kDistanceUnitEntries. A code is read only within its own table: 240 is dm here but
// SELFHOLDING in kNoEchoEntries.
inline constexpr EntryDef kUnitAfterLinEntries[] = {
    Local(57, "%"),   Local(41, "l"),  Local(236, "hl"), Local(43, "m3"),      Local(45, "m"),
    Local(240, "dm"), Local(48, "cm"), Local(112, "ft3"), Local(61, "kg"),     Local(62, "t"),
    Local(44, "ft"),  Local(40, "Us gal"),               Local(242, "      "),
};

// The values 0 to 6 have no gaps, and vh30_evaluation_mode is limited to 6. The English parts are
// cut or padded to 13 characters, so EMPTY_ECHO_RE and INTERFE_SUPPR appear shortened.
inline constexpr EntryDef kEvaluationModeEntries[] = {
    Local(0, "FACTORY_TDT  |049WERKS-TDT     "),
    Local(1, "FAC_ON       |049FAC_EIN       "),
    Local(2, "TDT_ON       |049TDT_EIN       "),
    Local(3, "FAC+TDT_ON   |049FAC+TDT_EIN   "),
    Local(4, "TDT_RECORDING|049TDT_AUFNEHMEN "),
    Local(5, "EMPTY_ECHO_RE|049LEERECHOAUFN. "),
    Local(6, "INTERFE_SUPPR|049STOERECHOAUSBL"),
};

// Values 2 to 5 are not offered.
inline constexpr EntryDef kOperatingModeEntries[] = {
    Local(0, "LEVEL         |049FUELLSTAND    "),
    Local(1, "OVER-SPILLPROT|049UEBERFUELLSI. "),
    Local(6, "VBF/WHG-TEST  |049VBF/WHG-PRUEF."),
    Local(7, "SIMULATION    |049SIMULATION    "),
    Local(8, "OPTIMIZING    |049OPTIMIERUNG   "),
    Local(9, "MATRIX_LOAD   |049MATRIX_LADEN  "),
    Local(10, "MATRIX_STORE  |049MATRIX_SPEICH."),
};

// MIN is code 1 and MAX is code 0, listed MIN first, so neither position nor value order tells
// which is which. The first two texts have no bar and no second part. vh81_safety_alarm's limit of
// 239 is the Hold code.
inline constexpr EntryDef kSafetyAlarmEntries[] = {
    Local(1, "MIN (-10%)"), Local(0, "MAX (110%)"), Local(239, "Hold|049Halten")};

// 240 is listed before 30, so the order is as written, not by value. vh82_no_echo's limit of 240
// is the largest code. kWithinSafetyDistEntries repeats these four codes with identical texts, so
// a text change has to be made in both.
inline constexpr EntryDef kNoEchoEntries[] = {
    Local(0, "WARNING    |049HINWEIS      "),
    Local(1, "ALARM      |049STOERUNG     "),
    Local(240, "SELFHOLDING|049SELBSTHALTEND"),
    Local(30, "RESET      |049RUECKSETZEN  "),
};

// 0 is OFF and 1 is ON. "ON " carries one trailing space to match the width of "OFF".
// vh84_current_low_limit has limit 1.
inline constexpr EntryDef kCurrentLowLimitEntries[] = {Local(0, "OFF|049AUS"), Local(1, "ON |049EIN")};

// 45 is METER and 44 is FEET, and vh85_select_distance_unit's limit of 45 is the larger code.
// ByUnit bounds give the metre value first and its feet value second, since 1 ft = 0.3048 m: 20 /
// 0.3048 ≈ 65.617 gives ByUnit(20, 65.62).
inline constexpr EntryDef kDistanceUnitEntries[] = {Local(45, "METER"), Local(44, "FEET")};

// WARNING and ALARM are not offered while the device runs as over-spill protection.
inline constexpr EntryDef kWithinSafetyDistEntries[] = {
    OnlyIf(kNotOverSpillProtection, 2),
    Local(0, "WARNING    |049HINWEIS      "),
    Local(1, "ALARM      |049STOERUNG     "),
    Local(240, "SELFHOLDING|049SELBSTHALTEND"),
    Local(30, "RESET      |049RUECKSETZEN  "),
};

// ---- variables ------------------------------------------------------------------------------

// Distance variables take their unit from vh85_select_distance_unit and the customer-unit ones
// from vha3_unit_after_lin through unit relations, so only fixed units appear here.
inline constexpr VariableDef kMeasurementVariables[] = {
    // Display formats and the measured value.
    {.name = "disp_format_dist", .label = "Distance_format 1|049Distanzformat 1", .type = TypeCode::Enumerated,
     .size = 1, .limit = 3, .entries = kDispFormatDistEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::Read},
    {.name = "disp_format_vol", .label = "Volume format 1|049Volumenformat 1", .type = TypeCode::Enumerated,
     .size = 1, .limit = 4, .entries = kDispFormatVolEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::Read},
    {.name = "vh00_measured_parameter", .label = "MEASURED VALUE|049MESSWERT", .type = TypeCode::Float,
     .display_rule = DisplayRule::ByVolumeFormat, .classes = {9, -1, -1}, .handling = HandlingKind::Read},
    {.name = "dp_vh00", .label = "Decimal point PV|049Dezimalpunkt PV", .type = TypeCode::Unsigned, .size = 1,
     .display = "1d", .edit = "1d", .min = Int(0), .max = Int(3), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh08_fill_distance", .label = "MEAS. DISTANCE|049GEMESSENE DISTANZ", .type = TypeCode::Float,
     .display = "6.3f", .classes = {9, -1, -1}, .handling = HandlingKind::Read},
    {.name = "vh09_fill_height", .label = "MEASURED LEVEL|049MESSWERT FUELLST.", .type = TypeCode::Float,
     .display = "6.3f", .classes = {9, -1, -1}, .handling = HandlingKind::Read},
    {.name = "vh07_echo_damping", .label = "ECHO ATTENUATION|049ECHO DAEMPFUNG", .type = TypeCode::Signed,
     .size = 1, .display = "3d", .max = Int(108), .unit = "dB", .classes = {9, -1, -1},
     .handling = HandlingKind::Read},

    // Calibration and output.
    {.name = "vh01_empty_calibration", .label = "EMPTY CALIBRATION|049ABGLEICH LEER ", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(37, 121.4), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh02_full_calibration", .label = "FULL CALIBRATION|049ABGLEICH VOLL", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(35, 114.835), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh03_application", .label = "APPLICATION|049ANWENDUNG", .type = TypeCode::Enumerated, .size = 1,
     .limit = 10, .entries = kApplicationEntries, .classes = {8, -1, -1}, .handling = HandlingKind::ReadWrite},
    {.name = "vh03_application_21", .label = "APPLICATION|049ANWENDUNG", .type = TypeCode::Enumerated, .size = 1,
     .limit = 21, .entries = kApplication21Entries, .classes = {8, -1, -1}, .handling = HandlingKind::ReadWrite},
    {.name = "vh04_output_damping", .label = "OUTPUT DAMPING|049INTEGRATIONSZEIT", .type = TypeCode::Float,
     .display = "6.0f", .edit = "6.0f", .min = Int(0), .max = Int(300), .unit = "s", .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh05_scaling_4ma", .label = "VALUE FOR 4 mA|049WERT FUER 4 mA", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh06_scaling_20ma", .label = "VALUE FOR 20 mA|049WERT FUER 20 mA", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},

    // Relay.
    {.name = "vh10_relay_function", .label = "RELAY FUNCTION|049RELAISFUNKTION", .type = TypeCode::Enumerated,
     .size = 1, .limit = 1, .entries = kRelayFunctionEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh11_switch_on_point", .label = "SWITCH-ON POINT|049EINSCHALTPUNKT", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh12_switch_off_point", .label = "SWITCH-OFF POINT|049AUSSCHALTPUNKT", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},

    // Linearization.
    {.name = "vh20_type_of_lin", .label = "LINEARIZATION|049LINEARISIERUNG", .type = TypeCode::Enumerated,
     .size = 1, .limit = 4, .entries = kTypeOfLinEntries, .classes = {9, -1, -1},
     .handling = HandlingKind::ReadWrite, .primary_action = "send_lin_info"},
    {.name = "vh21_x_value_for_automatic", .label = "INPUT LEVEL|049EINGABE FUELLST.", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .classes = {9, -1, -1}, .handling = HandlingKind::Read,
     .validity = &kAutomaticLinearization},
    {.name = "vh23_xy_table_index", .label = "TABLE NO.|049TABELLEN NUMMER", .type = TypeCode::Enumerated,
     .size = 1, .limit = 32, .entries = kXyTableIndexEntries, .classes = {12, -1, -1}},
    {.name = "vh24_cylinder_diameter", .label = "CYLINDER DIAMETER|049DURCHMESSER ZYL.", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(35, 114.835), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh25_cylinder_volume", .label = "VMAX|049VMAX", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh26_value", .label = "DECIMAL_POINT|049DEZIMAL_PUNKT", .type = TypeCode::Signed, .size = 1,
     .display = "1d", .min = Int(0), .max = Int(4), .classes = {8, -1, -1}, .handling = HandlingKind::ReadWrite},
    {.name = "vh27_value", .label = "DOWNLOAD|049DOWNLOAD", .type = TypeCode::Enumerated, .size = 1, .limit = 2,
     .entries = kDownloadEntries, .classes = {8, -1, -1}, .handling = HandlingKind::ReadWrite},
    {.name = "activate_sort", .label = "ACTIVATE SORTING|049SORTIEREN STARTEN", .type = TypeCode::Enumerated,
     .size = 1, .limit = 1, .entries = kActivateSortEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::Write, .secondary_action = "toggle_activate_variable"},
    {.name = "vha3_unit_after_lin", .label = "UNIT AFTER LIN. 1|049EINH. NACH LIN. 1", .type = TypeCode::Enumerated,
     .size = 1, .limit = 242, .entries = kUnitAfterLinEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},

    // Extended calibration.
    {.name = "vh30_evaluation_mode", .label = "EVALUATION MODE|049AUSWERTE MODUS", .type = TypeCode::Enumerated,
     .size = 1, .limit = 6, .entries = kEvaluationModeEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    // Writable only while an echo recording runs.
    {.name = "vh31_auto_suppr_range", .label = "AUTO.SUPPR.RANGE|049AUTOM.AUSBLENDUNG", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(35, 114.835), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWriteIf, .handling_rule = &kEvaluationModeRecording},
    {.name = "vh32_window_suppression", .label = "WINDOW SUPPRESS.|049FENSTER AUSBLEND.", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(20, 65.62), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh33_micro_factor", .label = "MICRO FACTOR|049MICRO FAKTOR", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = Int(1), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh38_ref_echo_over_spill", .label = "REF.ECHO-DISTANCE|049REF.ECHO-ABSTAND", .type = TypeCode::Float,
     .display = "6.3f", .min = Int(0), .max = ByUnit(20, 65.62), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh39_offset", .label = "OFFSET|049OFFSET", .type = TypeCode::Float, .display = "6.3f",
     .min = NegByUnit(20, 65.62), .max = ByUnit(20, 65.62), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},

    // Operation and safety.
    {.name = "vh80_operating_mode", .label = "OPERATING MODE|049BETRIEBSART", .type = TypeCode::Enumerated,
     .size = 1, .limit = 10, .entries = kOperatingModeEntries, .classes = {9, -1, -1},
     .handling = HandlingKind::ReadWrite},
    // Read only outside LEVEL, SIMULATION and OPTIMIZING.
    {.name = "vh81_safety_alarm", .label = "SAFETY ALARM|049AUSG.BEI STOERUNG", .type = TypeCode::Enumerated,
     .size = 1, .limit = 239, .entries = kSafetyAlarmEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWriteIf, .handling_rule = &kOperatingModeAdjustable},
    {.name = "vh82_no_echo", .label = "IF NO ECHO:|049WENN ECHO FEHLT:", .type = TypeCode::Enumerated, .size = 1,
     .limit = 240, .entries = kNoEchoEntries, .classes = {9, -1, -1}, .handling = HandlingKind::ReadWrite},
    {.name = "vh83_output_on_lost_echo", .label = "OUTP.ON LOST ECHO|049AUSG.W.ECHO FEHLT", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = Int(19999), .unit = "%/min", .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh84_current_low_limit", .label = "MIN. CURRENT 4mA|049STROMAUSG.MIN 4mA", .type = TypeCode::Enumerated,
     .size = 1, .limit = 1, .entries = kCurrentLowLimitEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh85_select_distance_unit", .label = "SELECT DIST. UNIT|049LAENGENEINHEIT",
     .type = TypeCode::Enumerated, .size = 1, .limit = 45, .entries = kDistanceUnitEntries, .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},
    // The device description declares 241 although the largest entry is 240; kept as declared.
    {.name = "vh86_within_safety_dist", .label = "WITHIN SAFETYDIS.|049IM SICHERHEITSAB.",
     .type = TypeCode::Enumerated, .size = 1, .limit = 241, .entries = kWithinSafetyDistEntries,
     .classes = {9, -1, -1}, .handling = HandlingKind::ReadWrite},
    {.name = "vh87_safety_distance", .label = "SAFETY DISTANCE|049SICHERHEITSABSTAND", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(20, 65.62), .classes = {8, -1, -1},
     .handling = HandlingKind::ReadWrite},

    // Simulation.
    {.name = "vh97_simulation_level", .label = "SIM. LEVEL|049SIM. FUELLSTAND", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = NegByUnit(10, 32.81), .max = ByUnit(35, 114.835),
     .classes = {11, -1, -1}, .handling = HandlingKind::ReadWrite, .validity = &kSimulationMode},
    {.name = "vh98_simulation_measured_parameter", .label = "SIM. VOLUME|049SIM. VOLUMEN", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {11, -1, -1},
     .handling = HandlingKind::ReadWrite, .validity = &kSimulationMode},
    {.name = "vh99_simulation_current", .label = "SIM. CURRENT|049SIM. STROMAUSGANG", .type = TypeCode::Float,
     .display = "6.2f", .edit = "6.2f", .min = Int(2), .max = Int(22), .unit = "mA", .classes = {11, -1, -1},
     .handling = HandlingKind::ReadWrite, .validity = &kSimulationMode},

    // Host-side selectors and helpers.
    {.name = "variable_array_index", .label = "Var. Number|049Var. Nummer", .type = TypeCode::Index, .size = 1,
     .indexed_array = "variable_array", .classes = {12, -1, -1}},
    {.name = "sort_index", .label = "CHANNEL NUMBER|049KANAL NUMMER", .type = TypeCode::Index, .size = 1,
     .indexed_array = "sort_array", .classes = {12, -1, -1}},
    {.name = "unit_code", .label = "DUMMY_UNIT", .type = TypeCode::Unsigned, .size = 1, .classes = {8, -1, -1}},
    {.name = "vha4_material", .label = "MATERIAL|049MATERIAL", .type = TypeCode::PackedAscii, .size = 8,
     .classes = {11, -1, -1}, .handling = HandlingKind::ReadWrite},

    // Linearization table inputs x_1..x_32 and y_1..y_32; only the point that
    // vh23_xy_table_index selects is valid.
    {.name = "x_", .label = "INPUT LEVEL {n}|049EINGABE FUELLST {n}", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .classes = {8, -1, -1}, .handling = HandlingKind::ReadWrite,
     .validity = &kLinearizationPointX, .family_count = 32},
    {.name = "y_", .label = "INPUT VOLUME {n}|049EINGABE VOLUMEN {n}", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .classes = {8, -1, -1}, .handling = HandlingKind::ReadWrite,
     .validity = &kLinearizationPointY, .family_count = 32},
    // Overrides member 5 of the y_ family (exact rows are bound after family rows and take the
    // member's place): the device description gives y_5 no handling, so the host keeps its default.
    {.name = "y_5", .label = "INPUT VOLUME 5|049EINGABE VOLUMEN 5", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .classes = {8, -1, -1}, .handling = HandlingKind::None, .validity = &kLinearizationPointY},
};

namespace measurement_detail {

// True when `name` is member n (1..count, no leading zero) of the family `prefix`.
constexpr bool IsFamilyMember(Text name, Text prefix, int count) {
  // A name equal to the prefix, such as the family row "y_" itself, has no number and is rejected.
  // This also guarantees that digits is non-empty for the front() check below.
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  // For "y_5" with prefix "y_" this leaves "5".
  const Text digits = name.substr(prefix.size());
  // Rejecting a leading zero gives each member exactly one spelling. "y_05" and "y_0" are not
  // members, so n is at least 1 once the loop ends.
  if (digits.front() == '0') return false;
  int n = 0;
  for (const char c : digits) {
    // Any non-digit, as in "x_a" or "y_5b", makes the whole name a non-member.
    if (c < '0' || c > '9') return false;
    // n is built one decimal digit at a time, so "y_12" gives 1 * 10 + 2 = 12.
    n = n * 10 + (c - '0');
  }
  // Only the upper bound is left to check. With count 32, "y_32" is a member and "y_33" is not.
  return n <= count;
}

// A family row stands for family_count variables; a plain row that names a family member
// overrides that member and adds none.
constexpr std::size_t CountVariables(std::span<const VariableDef> rows) {
  // total counts variables after every family is expanded to its members, which is the number the
  // static_assert below pins.
  std::size_t total = 0;
  for (const VariableDef& row : rows) {
    // A family row adds its whole count at once, for example 32 for x_. It skips the override
    // test, so a family is never counted as overriding itself.
    if (row.family_count > 0) {
      total += row.family_count;
      continue;
    }
    // A plain row is checked against every family row wherever either sits in the table, so an
    // override placed before its family still adds nothing.
    bool overrides = false;
    // There is no early exit. A second matching family only sets the flag again, and the total
    // does not change.
    for (const VariableDef& family : rows) {
      if (family.family_count > 0 && IsFamilyMember(row.name, family.name, family.family_count)) overrides = true;
    }
    // Traced through kMeasurementVariables: x_ and y_ add 32 each, y_5 matches member 5 of y_ and
    // adds 0, and the other 47 rows add 1 each, giving 64 + 47 = 111.
    if (!overrides) ++total;
  }
  return total;
}

// Every pair i < j is compared once, which takes quadratic time. All of it runs during compilation
// through the static_assert below.
constexpr bool NamesUnique(std::span<const VariableDef> rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      // Only whole row names are compared, so "y_" and "y_5" pass here. A plain row that stands in
      // for a family member is the case CountVariables handles, not a duplicate.
      if (rows[i].name == rows[j].name) return false;
    }
  }
  return true;
}

}  // namespace measurement_detail

// std::size counts the rows as written, one per family row: 47 plain rows, the two families and
// y_5 make 50. Adding or removing a row means updating this assert and the next one together.
static_assert(std::size(kMeasurementVariables) == 50);
// The expanded count is 2 * 32 + 47 = 111. A new plain row raises it by 1, a new family raises it
// by its family_count, and a new override of an existing member leaves it unchanged.
static_assert(measurement_detail::CountVariables(kMeasurementVariables) == 111);
// Any repeated name anywhere in the table stops compilation here.
static_assert(measurement_detail::NamesUnique(kMeasurementVariables));

}  // namespace qvsmrw
