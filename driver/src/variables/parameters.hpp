// The device's own parameters, in catalog order: the display-format selectors and the matrix rows
// vh00..vh39 (calibration, relay, linearization with its table inputs x_n, y_n, echo
// evaluation), the service values vh71..vh79 (shown while service access is closed) and service
// levels vh701..vh759 (open access only), configuration, diagnostics and simulation vh80..vha4,
// the host-side index selectors, and service levels 6 and 7.
#pragma once

#include "model/conditions.hpp"
#include "model/defs.hpp"

namespace qvsmrw {

// ---- enumeration entries (in the order they are added, not sorted) --------------------------

inline constexpr EntryDef kDispFormatDistEntries[] = {
    Local(0, "6.0f"), Local(1, "6.1f"), Local(2, "6.2f"), Local(3, "6.3f")};

// Each value n from 0 to 4 picks a text of the same form as the rows' own display strings, with n
// digits after the point: 2 gives 6.2f and 4 gives 6.4f. disp_format_vol takes these entries with
// limit 4, the largest value, and its handling is Read. vh00_measured_parameter names
// DisplayRule::ByVolumeFormat instead of a fixed display string. kDispFormatDistEntries above
// stops at 3, and disp_format_dist's limit of 3 matches it. When entries are added or dropped, the
// limit on the variable has to follow the largest value, as it does in every enumerated row here
// except vh86.
inline constexpr EntryDef kDispFormatVolEntries[] = {
    Local(0, "6.0f"), Local(1, "6.1f"), Local(2, "6.2f"), Local(3, "6.3f"), Local(4, "6.4f")};

// Values run without gaps from 0 to 10, and vh03_application carries limit 10, the last value.
// Entry 4 is labelled as not used. kApplication21Entries below gives 4 its own text and adds 11 to
// 21 for vh03_application_21, whose limit is 21. The two variables share the label APPLICATION
// under different names. The English part of each text is padded to 16 characters, and the {n:<16}
// pattern of the numbered entries left-aligns n in 16 places, so fixed and numbered entries have
// the same width before the bar.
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

// Value 0 is the alarm relay and 1 is the limit switch. vh10_relay_function takes these with limit
// 1 and ReadWrite handling. The switch-on and switch-off rows vh11 and vh12 that follow it are
// plain floats bounded to -19999..19999, with no unit and no validity rule. Nothing in those rows
// ties them to the value chosen here, so they look the same whichever function is set. Unlike most
// tables in this file, the English texts here are not padded to a common width.
inline constexpr EntryDef kRelayFunctionEntries[] = {
    Local(0, "ALARM RELAY|049STOERRELAIS"), Local(1, "LIMIT SWITCH|049GRENZWERT REL.")};

// The values run from 0 to 4 with RESET last. vh20_type_of_lin has limit 4, so RESET is written
// like any other choice. vh20 is the only row in kParameterVariables with a primary_action, which
// names send_lin_info, and it sits in kDynamicClass. Each English part is padded to 11 characters,
// the length of HORIZ. CYL., so all five read at one width. vh21_x_value_for_automatic and the x_
// and y_ inputs hang on their own validity conditions, not on this table directly.
inline constexpr EntryDef kTypeOfLinEntries[] = {
    Local(0, "LINEAR     |049LINEAR"),      Local(1, "HORIZ. CYL.|049ZYL. LIEGEND"),
    Local(2, "MANUAL     |049MANUELL"),     Local(3, "AUTOMATIC  |049AUTOMATISCH"),
    Local(4, "RESET      |049LOESCHEN"),
};

// A single Numbered row covers values 1 through 32. This is the same span as the x_ and y_
// families, whose family_count is 32, and the limit 32 of vh23_xy_table_index, matching the
// x_1..x_32 numbering rather than starting at 0. The {n:>2} field right-aligns n in two places, so
// value 5 reads "POINT  5" and 12 reads "POINT 12", keeping one- and two-digit points the same
// width. vh23 has no handling set and sits in kLocalClass, like the other host-side index
// selectors.
inline constexpr EntryDef kXyTableIndexEntries[] = {Numbered(1, 32, "POINT {n:>2}|049PUNKT {n:>2}")};

// Values 0 to 2 have no gaps, and vh27_value takes them with limit 2 and ReadWrite handling. Both
// parts of each text are padded to 14 characters: "MATRIX" gets eight trailing spaces and
// "MATRIX+TDTS" gets three, so the three choices read at one width.
inline constexpr EntryDef kDownloadEntries[] = {
    Local(0, "MATRIX        |049MATRIX        "),
    Local(1, "MATRIX+CUSTTDT|049MATRIX+KD.-TDT"),
    Local(2, "MATRIX+TDTS   |049MATRIX+TDTS   "),
};

// Value 0 is START and 1 is HOLD. activate_sort takes these with limit 1. Unlike nearly every
// other enumerated row, its handling is Write rather than ReadWrite. It carries a
// secondary_action, toggle_activate_variable, and no primary one. The German text for HOLD is
// longer than the English one, and no padding is applied to either.
inline constexpr EntryDef kActivateSortEntries[] = {Local(0, "START|049STARTEN"), Local(1, "HOLD|049KEINE AKTION")};

// Thirteen codes appear in no numeric order, and the table keeps them as written.
// vha3_unit_after_lin takes limit 242, the largest code, which belongs to the blank six-space
// entry. Codes 45 and 44 mean m and ft here, as METER and FEET do in kDistanceUnitEntries. Codes
// only have meaning within their own table, though: 240 is dm here and SELFHOLDING in
// kNoEchoEntries. None of these texts has a bar or a second part.
inline constexpr EntryDef kUnitAfterLinEntries[] = {
    Local(57, "%"),   Local(41, "l"),  Local(236, "hl"), Local(43, "m3"),      Local(45, "m"),
    Local(240, "dm"), Local(48, "cm"), Local(112, "ft3"), Local(61, "kg"),     Local(62, "t"),
    Local(44, "ft"),  Local(40, "Us gal"),               Local(242, "      "),
};

// Values 0 to 6 have no gaps, matched by limit 6 on vh30_evaluation_mode. The English parts are
// cut or padded to 13 characters, so EMPTY_ECHO_RE and INTERFE_SUPPR appear shortened and
// FACTORY_TDT gets two trailing spaces. vh31_auto_suppr_range is the row whose handling depends on
// kEvaluationModeRecording. This table does not mark which of its values count as recording, so
// adding or renumbering a mode here does not by itself change that rule.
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

// MIN is code 1 and MAX is code 0, listed with MIN first. Code order and list order are unrelated
// here, so the meaning must never be taken from position or size of the value. The two level texts
// have no bar and no German part, while Hold has both. vh81_safety_alarm takes limit 239, the Hold
// code. Its handling is ReadWriteIf under kOperatingModeAdjustable, the same rule that governs
// vh741_fill_filter and vh742_empty_filter among the service levels.
inline constexpr EntryDef kSafetyAlarmEntries[] = {
    Local(1, "MIN (-10%)"), Local(0, "MAX (110%)"), Local(239, "Hold|049Halten")};

// The codes are 0, 1, 240 and 30, with 240 listed before 30, so the list is not sorted by value.
// vh82_no_echo's limit of 240 is the largest code. The English parts are padded to 11 characters,
// the length of SELFHOLDING. kWarningAndAlarmEntries and kWithinSafetyDistEntries below repeat the
// same four codes with identical texts, split so that 0 and 1 can be made conditional for vh86.
// These are separate arrays, so a text change here has to be made in each place.
inline constexpr EntryDef kNoEchoEntries[] = {
    Local(0, "WARNING    |049HINWEIS      "),
    Local(1, "ALARM      |049STOERUNG     "),
    Local(240, "SELFHOLDING|049SELBSTHALTEND"),
    Local(30, "RESET      |049RUECKSETZEN  "),
};

// 0 is OFF and 1 is ON, with "ON " padded by one space to the width of "OFF".
// vh84_current_low_limit takes limit 1. kTeAlgEntries at the end of the entry tables has the same
// two codes and texts but is a separate array used only by vh744_te_alg, so editing one leaves the
// other as it is.
inline constexpr EntryDef kCurrentLowLimitEntries[] = {Local(0, "OFF|049AUS"), Local(1, "ON |049EIN")};

// 45 is METER and 44 is FEET, listed metre first, and vh85_select_distance_unit's limit of 45 is
// the larger code. ByUnit and NegByUnit bounds on distance rows give a metre value followed by its
// feet value, and the pairs follow from 1 ft = 0.3048 m. So 20 / 0.3048 ≈ 65.617 gives 65.62, 37 /
// 0.3048 ≈ 121.39 gives 121.4, and 10 / 0.3048 ≈ 32.808 gives 32.81. A new distance bound needs
// both numbers, derived the same way. The codes 45 and 44 also mean m and ft in
// kUnitAfterLinEntries.
inline constexpr EntryDef kDistanceUnitEntries[] = {Local(45, "METER"), Local(44, "FEET")};

// WARNING and ALARM are not offered while the device runs as over-spill protection.
inline constexpr EntryDef kWarningAndAlarmEntries[] = {
    Local(0, "WARNING    |049HINWEIS      "),
    Local(1, "ALARM      |049STOERUNG     "),
};
// The conditional group comes first. When kNotOverSpillProtection holds, the choices read 0, 1,
// 240, 30: the same codes, texts and order as kNoEchoEntries. Otherwise only 240 and 30 remain.
// vh86_within_safety_dist takes these entries with ReadWrite handling in kDynamicClass. Moving the
// OnlyIf row further down would change the order in which the choices are listed, not which codes
// exist. The two shared entries live in kWarningAndAlarmEntries, so their texts are edited there.
inline constexpr EntryDef kWithinSafetyDistEntries[] = {
    OnlyIf(kNotOverSpillProtection, kWarningAndAlarmEntries),
    Local(240, "SELFHOLDING|049SELBSTHALTEND"),
    Local(30, "RESET      |049RUECKSETZEN  "),
};

// Values 0 to 3 are NORMAL followed by three test modes, and none of the texts has a bar or a
// German part. vh704_test_mode takes limit 3, the last value, with ReadWrite handling. Like every
// three-digit vh7 row in kParameterVariables, it is gated by kServiceAccessOpen, whereas the
// two-digit rows vh71 to vh79 are gated by kServiceAccessClosed. The two groups therefore split
// the service values by access state.
inline constexpr EntryDef kTestModeEntries[] = {
    Local(0, "NORMAL"), Local(1, "TEST 1"), Local(2, "TEST 2"), Local(3, "TEST 3")};

// 0 is OFF and 1 is ON, used only by vh744_te_alg with limit 1. The neighbouring
// vh745_min_s_n_factor_te and vh746_min_fill_height_for_te share the _te suffix, but no rule in
// their rows depends on this switch. Several values appear once under open access and once under
// closed access with different names: vh74_firstechoeff and vh722_firstechoeff, vh77_mam_both and
// vh733_mam_both, vh79_algorithm_and_hw and vh717_algorithm_and_hw. A change to one member of such
// a pair does not carry over to the other.
inline constexpr EntryDef kTeAlgEntries[] = {Local(0, "OFF|049AUS"), Local(1, "ON |049EIN")};

// ---- variables ------------------------------------------------------------------------------

// Distance variables take their unit from vh85_select_distance_unit and the customer-unit ones
// from vha3_unit_after_lin through unit relations, so only fixed units appear here. The feet
// value for 35 m is 114.835 in the calibration rows and 114.83 in the service levels: both as
// the device description gives them.
inline constexpr VariableDef kParameterVariables[] = {
    // Display formats and the measured value.
    {.name = "disp_format_dist", .label = "Distance_format 1|049Distanzformat 1", .type = TypeCode::Enumerated,
     .size = 1, .limit = 3, .entries = kDispFormatDistEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "disp_format_vol", .label = "Volume format 1|049Volumenformat 1", .type = TypeCode::Enumerated,
     .size = 1, .limit = 4, .entries = kDispFormatVolEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::Read},
    {.name = "vh00_measured_parameter", .label = "MEASURED VALUE|049MESSWERT", .type = TypeCode::Float,
     .display_rule = DisplayRule::ByVolumeFormat, .classes = {kDynamicClass}, .handling = HandlingKind::Read},
    {.name = "dp_vh00", .label = "Decimal point PV|049Dezimalpunkt PV", .type = TypeCode::Unsigned, .size = 1,
     .display = "1d", .edit = "1d", .min = Int(0), .max = Int(3), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},

    // Calibration and output.
    {.name = "vh01_empty_calibration", .label = "EMPTY CALIBRATION|049ABGLEICH LEER ", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(37, 121.4), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh02_full_calibration", .label = "FULL CALIBRATION|049ABGLEICH VOLL", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(35, 114.835), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh03_application", .label = "APPLICATION|049ANWENDUNG", .type = TypeCode::Enumerated, .size = 1,
     .limit = 10, .entries = kApplicationEntries, .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite},
    {.name = "vh04_output_damping", .label = "OUTPUT DAMPING|049INTEGRATIONSZEIT", .type = TypeCode::Float,
     .display = "6.0f", .edit = "6.0f", .min = Int(0), .max = Int(300), .unit = "s", .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh05_scaling_4ma", .label = "VALUE FOR 4 mA|049WERT FUER 4 mA", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh06_scaling_20ma", .label = "VALUE FOR 20 mA|049WERT FUER 20 mA", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh07_echo_damping", .label = "ECHO ATTENUATION|049ECHO DAEMPFUNG", .type = TypeCode::Signed,
     .size = 1, .display = "3d", .max = Int(108), .unit = "dB", .classes = {kDynamicClass},
     .handling = HandlingKind::Read},
    {.name = "vh08_fill_distance", .label = "MEAS. DISTANCE|049GEMESSENE DISTANZ", .type = TypeCode::Float,
     .display = "6.3f", .classes = {kDynamicClass}, .handling = HandlingKind::Read},
    {.name = "vh09_fill_height", .label = "MEASURED LEVEL|049MESSWERT FUELLST.", .type = TypeCode::Float,
     .display = "6.3f", .classes = {kDynamicClass}, .handling = HandlingKind::Read},

    // Relay.
    {.name = "vh10_relay_function", .label = "RELAY FUNCTION|049RELAISFUNKTION", .type = TypeCode::Enumerated,
     .size = 1, .limit = 1, .entries = kRelayFunctionEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh11_switch_on_point", .label = "SWITCH-ON POINT|049EINSCHALTPUNKT", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh12_switch_off_point", .label = "SWITCH-OFF POINT|049AUSSCHALTPUNKT", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},

    // Linearization.
    {.name = "vh20_type_of_lin", .label = "LINEARIZATION|049LINEARISIERUNG", .type = TypeCode::Enumerated,
     .size = 1, .limit = 4, .entries = kTypeOfLinEntries, .classes = {kDynamicClass},
     .handling = HandlingKind::ReadWrite, .primary_action = "send_lin_info"},
    {.name = "vh21_x_value_for_automatic", .label = "INPUT LEVEL|049EINGABE FUELLST.", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .classes = {kDynamicClass}, .handling = HandlingKind::Read,
     .validity = &kAutomaticLinearization},

    // Linearization table inputs x_1..x_32 and y_1..y_32; only the point that
    // vh23_xy_table_index selects is valid.
    {.name = "x_", .label = "INPUT LEVEL {n}|049EINGABE FUELLST {n}", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kLinearizationPointX, .family_count = 32},
    {.name = "y_", .label = "INPUT VOLUME {n}|049EINGABE VOLUMEN {n}", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kLinearizationPointY, .family_count = 32},

    // Overrides member 5 of the y_ family (exact rows are bound after family rows and take the
    // member's place): the device description gives y_5 no handling, so the host keeps its default.
    {.name = "y_5", .label = "INPUT VOLUME 5|049EINGABE VOLUMEN 5", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .classes = {kDeviceClass}, .handling = HandlingKind::None, .validity = &kLinearizationPointY},
    {.name = "vh23_xy_table_index", .label = "TABLE NO.|049TABELLEN NUMMER", .type = TypeCode::Enumerated,
     .size = 1, .limit = 32, .entries = kXyTableIndexEntries, .classes = {kLocalClass}},
    {.name = "vh24_cylinder_diameter", .label = "CYLINDER DIAMETER|049DURCHMESSER ZYL.", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(35, 114.835), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh25_cylinder_volume", .label = "VMAX|049VMAX", .type = TypeCode::Float, .display = "6.3f",
     .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh26_value", .label = "DECIMAL_POINT|049DEZIMAL_PUNKT", .type = TypeCode::Signed, .size = 1,
     .display = "1d", .min = Int(0), .max = Int(4), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite},
    {.name = "vh27_value", .label = "DOWNLOAD|049DOWNLOAD", .type = TypeCode::Enumerated, .size = 1, .limit = 2,
     .entries = kDownloadEntries, .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite},
    {.name = "activate_sort", .label = "ACTIVATE SORTING|049SORTIEREN STARTEN", .type = TypeCode::Enumerated,
     .size = 1, .limit = 1, .entries = kActivateSortEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::Write, .secondary_action = "toggle_activate_variable"},

    // Extended calibration.
    {.name = "vh30_evaluation_mode", .label = "EVALUATION MODE|049AUSWERTE MODUS", .type = TypeCode::Enumerated,
     .size = 1, .limit = 6, .entries = kEvaluationModeEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},

    // Writable only while an echo recording runs.
    {.name = "vh31_auto_suppr_range", .label = "AUTO.SUPPR.RANGE|049AUTOM.AUSBLENDUNG", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(35, 114.835), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWriteIf, .handling_rule = &kEvaluationModeRecording},
    {.name = "vh32_window_suppression", .label = "WINDOW SUPPRESS.|049FENSTER AUSBLEND.", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(20, 65.62), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh33_micro_factor", .label = "MICRO FACTOR|049MICRO FAKTOR", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = Int(1), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh38_ref_echo_over_spill", .label = "REF.ECHO-DISTANCE|049REF.ECHO-ABSTAND", .type = TypeCode::Float,
     .display = "6.3f", .min = Int(0), .max = ByUnit(20, 65.62), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh39_offset", .label = "OFFSET|049OFFSET", .type = TypeCode::Float, .display = "6.3f",
     .min = NegByUnit(20, 65.62), .max = ByUnit(20, 65.62), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},

    // Shown while service access is closed.
    {.name = "vh71_mixed_value", .label = "SERVICE 71", .type = TypeCode::Signed, .size = 2, .display = "5d",
     .max = Int(19999), .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},
    {.name = "vh72_echo_damping_peak_hold", .label = "SERVICE 72", .type = TypeCode::Signed, .size = 1,
     .display = "3d", .min = Int(0), .max = Int(120), .classes = {kDynamicClass, kDiagnosticClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessClosed},
    {.name = "vh73_mixed_value", .label = "SERVICE 73", .type = TypeCode::Signed, .size = 2, .display = "5d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},
    {.name = "vh74_firstechoeff", .label = "SERVICE 74", .type = TypeCode::Unsigned, .size = 1, .display = "3d",
     .unit = "dB", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},
    {.name = "vh75_ref_x", .label = "SERVICE 75", .type = TypeCode::Signed, .size = 2, .display = "5d",
     .edit = "5d", .classes = {kDiagnosticClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},
    {.name = "vh76_ref_y", .label = "SERVICE 76", .type = TypeCode::Signed, .size = 2, .display = "5d",
     .edit = "5d", .classes = {kDiagnosticClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},
    {.name = "vh77_mam_both", .label = "SERVICE 77", .type = TypeCode::Unsigned, .size = 2, .display = "4d",
     .classes = {kDiagnosticClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},
    {.name = "vh78_maximum_peak", .label = "SERVICE 78", .type = TypeCode::Float, .display = "6.3f",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},
    {.name = "vh79_algorithm_and_hw", .label = "SERVICE 79", .type = TypeCode::Unsigned, .size = 2,
     .display = "5d", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessClosed},

    // Service parameters, shown while service access is open.
    {.name = "vh701_intern_tau", .label = "VH701", .type = TypeCode::Signed, .size = 2, .display = "3d",
     .min = Int(0), .max = Int(100), .unit = "s", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh702_add_tdt_const", .label = "VH702", .type = TypeCode::Signed, .size = 1, .display = "3d",
     .min = Int(0), .max = Int(19), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh703_tab_values", .label = "VH703", .type = TypeCode::Unsigned, .size = 1, .display = "3d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh704_test_mode", .label = "VH704", .type = TypeCode::Enumerated, .size = 1, .limit = 3,
     .entries = kTestModeEntries, .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh705_echo_damping_2", .label = "VH705", .type = TypeCode::Unsigned, .size = 1, .display = "5d",
     .unit = "dB", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh706_echo_damping_peak_hold", .label = "VH706", .type = TypeCode::Signed, .size = 1,
     .display = "3d", .min = Int(0), .max = Int(108), .unit = "dB", .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite, .validity = &kServiceAccessOpen},
    {.name = "vh707_max_echo_damping", .label = "VH707", .type = TypeCode::Signed, .size = 1, .display = "3d",
     .min = Int(0), .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh708_s_n_factor", .label = "VH708", .type = TypeCode::Signed, .size = 2, .display = "5d",
     .unit = "dB", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh709_min_s_n_factor", .label = "VH709", .type = TypeCode::Signed, .size = 1, .display = "3d",
     .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh713_powerfail_counter", .label = "VH713", .type = TypeCode::Unsigned, .size = 2, .display = "5d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh714_com_dev_sw_nr", .label = "VH714", .type = TypeCode::Unsigned, .size = 2, .display = "5d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh715_reading_curves", .label = "VH715", .type = TypeCode::Unsigned, .size = 1, .display = "1d",
     .max = Int(8), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite, .validity = &kServiceAccessOpen},
    {.name = "vh716_response_to_vh715", .label = "VH716", .type = TypeCode::Unsigned, .size = 1, .display = "3d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh717_algorithm_and_hw", .label = "VH717", .type = TypeCode::Unsigned, .size = 2, .display = "5d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh718_flank_mode", .label = "VH718", .type = TypeCode::Unsigned, .size = 2, .display = "3d",
     .max = Int(164), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite, .validity = &kServiceAccessOpen},
    {.name = "vh719_module_offset", .label = "VH719", .type = TypeCode::Signed, .size = 2, .display = "4d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh721_firstechofactor", .label = "VH721", .type = TypeCode::Unsigned, .size = 1, .display = "3d",
     .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh722_firstechoeff", .label = "VH722", .type = TypeCode::Unsigned, .size = 1, .display = "3d",
     .unit = "dB", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh723_firstecho_off", .label = "VH723", .type = TypeCode::Unsigned, .size = 1, .display = "3d",
     .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh724_value", .label = "VH724", .type = TypeCode::Unsigned, .size = 1, .display = "1d",
     .edit = "1d", .max = Int(2), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh725_envelope_stat", .label = "VH725", .type = TypeCode::Unsigned, .size = 1, .display = "1d",
     .edit = "1d", .max = Int(7), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh726_moving_mean", .label = "VH726", .type = TypeCode::Unsigned, .size = 1, .display = "1d",
     .edit = "1d", .max = Int(5), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh727_cycle_time", .label = "VH727", .type = TypeCode::Float, .display = "7.3f", .unit = "s",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh728_log_voltage", .label = "VH728", .type = TypeCode::Float, .display = "6.2f", .unit = "V",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh729_log_pwm", .label = "VH729", .type = TypeCode::Unsigned, .size = 2, .display = "3d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh731_mam_length", .label = "VH731", .type = TypeCode::Unsigned, .size = 1, .display = "2d",
     .min = Int(1), .max = Int(50), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh732_mam_border", .label = "VH732", .type = TypeCode::Unsigned, .size = 1, .display = "2d",
     .max = Int(19), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite, .validity = &kServiceAccessOpen},
    {.name = "vh733_mam_both", .label = "VH733", .type = TypeCode::Unsigned, .size = 2, .display = "4d",
     .classes = {kDeviceClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},

    // The device counts the hysteresis in steps of 4 mm.
    {.name = "vh734_hysteresis", .label = "VH734", .type = TypeCode::Unsigned, .size = 1, .display = "2d",
     .max = Int(64), .unit = " * 4 mm", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh735_z_distance", .label = "VH735", .type = TypeCode::Float, .display = "6.3f", .min = Int(0),
     .max = ByUnit(10, 32.81), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh736_reference_peaks", .label = "VH736", .type = TypeCode::Signed, .size = 2, .display = "4d",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh737_value", .label = "VH737", .type = TypeCode::Float, .display = "6.3f", .classes = {kDynamicClass},
     .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh738_D_A_calibration_4mA", .label = "VH738", .type = TypeCode::Unsigned, .size = 2,
     .display = "4d", .max = Int(1999), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh739_D_A_calibration_20mA", .label = "VH739", .type = TypeCode::Unsigned, .size = 2,
     .display = "4d", .max = Int(1999), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},

    // The two filters are read only outside LEVEL, SIMULATION and OPTIMIZING.
    {.name = "vh741_fill_filter", .label = "VH741", .type = TypeCode::Float, .display = "6.3f", .min = Int(0),
     .max = ByUnit(35, 114.83), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWriteIf,
     .handling_rule = &kOperatingModeAdjustable, .validity = &kServiceAccessOpen},
    {.name = "vh742_empty_filter", .label = "VH742", .type = TypeCode::Float, .display = "6.3f", .min = Int(0),
     .max = ByUnit(35, 114.83), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWriteIf,
     .handling_rule = &kOperatingModeAdjustable, .validity = &kServiceAccessOpen},
    {.name = "vh743_max_meas_distance", .label = "VH743", .type = TypeCode::Float, .display = "6.3f",
     .min = Int(0), .max = ByUnit(37, 121.4), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh744_te_alg", .label = "VH744", .type = TypeCode::Enumerated, .size = 1, .limit = 1,
     .entries = kTeAlgEntries, .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh745_min_s_n_factor_te", .label = "VH745", .type = TypeCode::Signed, .size = 1, .display = "3d",
     .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh746_min_fill_height_for_te", .label = "VH746", .type = TypeCode::Float, .display = "6.3f",
     .min = Int(0), .max = ByUnit(35, 114.83), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh747_maximum_peak_camel", .label = "VH747", .type = TypeCode::Float, .display = "6.3f",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh748_camel_slope", .label = "VH748", .type = TypeCode::Float, .display = "6.3f", .edit = "6.3f",
     .min = Int(0), .max = Int(1), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh749_camel_slope_result", .label = "VH749", .type = TypeCode::Float, .display = "6.3f",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh751_value", .label = "VH751", .type = TypeCode::Signed, .size = 1, .display = "3d",
     .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh752_antenna", .label = "VH752", .type = TypeCode::Signed, .size = 2, .display = "6d",
     .min = Int(-19999), .max = Int(19999), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh754_value", .label = "VH754", .type = TypeCode::Signed, .size = 1, .display = "3d",
     .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh755_value", .label = "VH755", .type = TypeCode::Float, .display = "6.3f", .min = Int(0),
     .max = ByUnit(35, 114.83), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh756_value", .label = "VH756", .type = TypeCode::Float, .display = "6.3f", .min = Int(0),
     .max = ByUnit(35, 114.83), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh757_value", .label = "VH757", .type = TypeCode::Signed, .size = 1, .display = "3d",
     .max = Int(108), .unit = "dB", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh758_value", .label = "VH758", .type = TypeCode::Float, .display = "6.3f", .min = Int(0),
     .max = ByUnit(35, 114.83), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh759_value", .label = "VH759", .type = TypeCode::Float, .display = "6.3f", .min = Int(0),
     .max = ByUnit(35, 114.83), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},

    // Operation and safety.
    {.name = "vh80_operating_mode", .label = "OPERATING MODE|049BETRIEBSART", .type = TypeCode::Enumerated,
     .size = 1, .limit = 10, .entries = kOperatingModeEntries, .classes = {kDynamicClass},
     .handling = HandlingKind::ReadWrite},

    // Read only outside LEVEL, SIMULATION and OPTIMIZING.
    {.name = "vh81_safety_alarm", .label = "SAFETY ALARM|049AUSG.BEI STOERUNG", .type = TypeCode::Enumerated,
     .size = 1, .limit = 239, .entries = kSafetyAlarmEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWriteIf, .handling_rule = &kOperatingModeAdjustable},
    {.name = "vh82_no_echo", .label = "IF NO ECHO:|049WENN ECHO FEHLT:", .type = TypeCode::Enumerated, .size = 1,
     .limit = 240, .entries = kNoEchoEntries, .classes = {kDynamicClass}, .handling = HandlingKind::ReadWrite},
    {.name = "vh83_output_on_lost_echo", .label = "OUTP.ON LOST ECHO|049AUSG.W.ECHO FEHLT", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = Int(19999), .unit = "%/min", .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh84_current_low_limit", .label = "MIN. CURRENT 4mA|049STROMAUSG.MIN 4mA", .type = TypeCode::Enumerated,
     .size = 1, .limit = 1, .entries = kCurrentLowLimitEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh85_select_distance_unit", .label = "SELECT DIST. UNIT|049LAENGENEINHEIT",
     .type = TypeCode::Enumerated, .size = 1, .limit = 45, .entries = kDistanceUnitEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},

    // The device description declares 241 although the largest entry is 240; kept as declared.
    {.name = "vh86_within_safety_dist", .label = "WITHIN SAFETYDIS.|049IM SICHERHEITSAB.",
     .type = TypeCode::Enumerated, .size = 1, .limit = 241, .entries = kWithinSafetyDistEntries,
     .classes = {kDynamicClass}, .handling = HandlingKind::ReadWrite},
    {.name = "vh87_safety_distance", .label = "SAFETY DISTANCE|049SICHERHEITSABSTAND", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(0), .max = ByUnit(20, 65.62), .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},

    // Access and diagnostics.
    {.name = "vh89_security_locking", .label = "SECURITY LOCKING|049VERRIEGELUNG", .type = TypeCode::Unsigned,
     .size = 2, .min = Int(0), .max = Int(19999), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite},
    {.name = "vh90_diagnostic_code", .label = "DIAGNOSTIC CODE|049DIAGNOSE CODE", .type = TypeCode::Unsigned,
     .size = 2, .classes = {kDynamicClass, kDiagnosticClass}, .handling = HandlingKind::Read},
    {.name = "vh91_last_diagnostic", .label = "LAST DIAGNOSTIC|049LETZT. DIAGN. CODE", .type = TypeCode::Unsigned,
     .size = 2, .display = "4d", .min = Int(0), .max = Int(1000), .classes = {kDynamicClass, kDiagnosticClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vh92_l_b_one_diagnostic", .label = "L.B.ONE DIAGNOST.|049VORLETZT. DIAGN.",
     .type = TypeCode::Unsigned, .size = 2, .display = "4d", .min = Int(0), .max = Int(1000),
     .classes = {kDynamicClass, kDiagnosticClass}, .handling = HandlingKind::ReadWrite},
    {.name = "vh93_instr_and_softw_no", .label = "INSTR.&SOFTW.NO|049GERAETE&SOFTW.NR.", .type = TypeCode::Unsigned,
     .size = 2, .classes = {kDeviceClass}, .handling = HandlingKind::Read},
    {.name = "vh94_rackbus", .label = "RACKBUS ADDRESS|049RACKBUS ADRESSE", .type = TypeCode::Signed, .size = 1,
     .classes = {kDeviceClass}, .handling = HandlingKind::Read},
    {.name = "vh95_default_values", .label = "DEFAULT VALUES|049WERKSWERTE", .type = TypeCode::Unsigned, .size = 2,
     .min = Int(0), .max = Int(19999), .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite},
    {.name = "vh96_optimize_sensor_value", .label = "OPTIMIZE SENSOR|049SENSOR OPTIMIEREN", .type = TypeCode::Float,
     .display = "6.3f", .classes = {kDynamicClass}, .handling = HandlingKind::Read},

    // Simulation.
    {.name = "vh97_simulation_level", .label = "SIM. LEVEL|049SIM. FUELLSTAND", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = NegByUnit(10, 32.81), .max = ByUnit(35, 114.835),
     .classes = {kServiceClass}, .handling = HandlingKind::ReadWrite, .validity = &kSimulationMode},
    {.name = "vh98_simulation_measured_parameter", .label = "SIM. VOLUME|049SIM. VOLUMEN", .type = TypeCode::Float,
     .display = "6.3f", .edit = "6.3f", .min = Int(-19999), .max = Int(19999), .classes = {kServiceClass},
     .handling = HandlingKind::ReadWrite, .validity = &kSimulationMode},
    {.name = "vh99_simulation_current", .label = "SIM. CURRENT|049SIM. STROMAUSGANG", .type = TypeCode::Float,
     .display = "6.2f", .edit = "6.2f", .min = Int(2), .max = Int(22), .unit = "mA", .classes = {kServiceClass},
     .handling = HandlingKind::ReadWrite, .validity = &kSimulationMode},
    {.name = "vha3_unit_after_lin", .label = "UNIT AFTER LIN. 1|049EINH. NACH LIN. 1", .type = TypeCode::Enumerated,
     .size = 1, .limit = 242, .entries = kUnitAfterLinEntries, .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite},
    {.name = "vha4_material", .label = "MATERIAL|049MATERIAL", .type = TypeCode::PackedAscii, .size = 8,
     .classes = {kServiceClass}, .handling = HandlingKind::ReadWrite},

    // Host-side selectors and helpers.
    {.name = "variable_array_index", .label = "Var. Number|049Var. Nummer", .type = TypeCode::Index, .size = 1,
     .indexed_array = "variable_array", .classes = {kLocalClass}},
    {.name = "service_variable_array_index", .label = "Var. Number|049Var. Nummer", .type = TypeCode::Index,
     .size = 2, .indexed_array = "service_variable_array", .classes = {kLocalClass}},
    {.name = "sort_index", .label = "CHANNEL NUMBER|049KANAL NUMMER", .type = TypeCode::Index, .size = 1,
     .indexed_array = "sort_array", .classes = {kLocalClass}},
    {.name = "unit_code", .label = "DUMMY_UNIT", .type = TypeCode::Unsigned, .size = 1, .classes = {kDeviceClass}},
    {.name = "vh03_application_21", .label = "APPLICATION|049ANWENDUNG", .type = TypeCode::Enumerated, .size = 1,
     .limit = 21, .entries = kApplication21Entries, .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite},

    // vh761..vh771 carry an empty constant unit; it is set, not left out.
    {.name = "vh761_SearchSameEchoWidth", .label = "VH761", .type = TypeCode::Signed, .size = 1,
     .display = "3d", .min = Int(2), .max = Int(50), .unit = "", .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite, .validity = &kServiceAccessOpen},
    {.name = "vh762_SearchBetterEchoWidth", .label = "VH762", .type = TypeCode::Signed, .size = 1,
     .display = "3d", .min = Int(5), .max = Int(50), .unit = "", .classes = {kDeviceClass},
     .handling = HandlingKind::ReadWrite, .validity = &kServiceAccessOpen},
    {.name = "vh763_MaxTendency", .label = "VH763", .type = TypeCode::Signed, .size = 2, .display = "5d",
     .min = Int(0), .max = Int(1000), .unit = "", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh764_CompareYSame", .label = "VH764", .type = TypeCode::Float, .display = "6.3f", .edit = "6.3f",
     .min = Real(0.1), .max = Int(1), .unit = "", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh765_CompareYBetter", .label = "VH765", .type = TypeCode::Float, .display = "6.3f", .edit = "6.3f",
     .min = Real(0.1), .max = Int(1), .unit = "", .classes = {kDeviceClass}, .handling = HandlingKind::ReadWrite,
     .validity = &kServiceAccessOpen},
    {.name = "vh771_StateOfCellMachine", .label = "VH771", .type = TypeCode::Unsigned, .size = 1, .display = "3d",
     .unit = "", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh772_ResultDistance", .label = "VH772", .type = TypeCode::Float, .display = "6.3f",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh773_ActTendencyResultEcho", .label = "VH773", .type = TypeCode::Signed, .size = 2,
     .display = "5d", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh774_SumTendencyResultEcho", .label = "VH774", .type = TypeCode::Signed, .size = 2,
     .display = "5d", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh775_NormalAlgDistance", .label = "VH775", .type = TypeCode::Float, .display = "6.3f",
     .unit = "METER", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh776_ActTendencyNormalAlgEcho", .label = "VH776", .type = TypeCode::Signed, .size = 2,
     .display = "5d", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh777_SumTendencyNormalAlgEcho", .label = "VH777", .type = TypeCode::Signed, .size = 2,
     .display = "5d", .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh778_CompareYResultEcho", .label = "VH778", .type = TypeCode::Float, .display = "7.3f",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
    {.name = "vh779_CompareYStandingEchosNumber", .label = "VH779", .type = TypeCode::Float, .display = "7.3f",
     .classes = {kDynamicClass}, .handling = HandlingKind::Read, .validity = &kServiceAccessOpen},
};

}  // namespace qvsmrw
