#include "parameters.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace hostkit::device {

namespace {

constexpr int kOffOn[] = {0, 1};
constexpr int kPollingAddresses[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kManufacturer[] = {17};
constexpr int kDeviceType[] = {6};
constexpr int kSignaling[] = {0, 1, 2};
constexpr int kWriteProtect[] = {0, 1};
constexpr int kBurstCommands[] = {1, 2, 3};
constexpr int kApplications[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr int kLinearizations[] = {0, 1, 2, 3, 4};
constexpr int kDownloads[] = {0, 1, 2};
constexpr int kEvaluationModes[] = {0, 1, 2, 3, 4, 5, 6};
constexpr int kOperatingModes[] = {0, 1, 6, 7, 8, 9, 10};
constexpr int kSafetyAlarms[] = {1, 0, 239};
constexpr int kEchoLossReactions[] = {0, 1, 240, 30};
constexpr int kDistanceUnits[] = {45, 44};
constexpr int kCustomerUnits[] = {57, 41, 236, 43, 45, 240, 48, 112, 61, 62, 44, 40, 242};
constexpr int kTestModes[] = {0, 1, 2, 3};
constexpr int kFormatsDistance[] = {0, 1, 2, 3};
constexpr int kFormatsVolume[] = {0, 1, 2, 3, 4};
constexpr int kTransferFunctions[] = {0};

constexpr Access RW = Access::ReadWrite;
constexpr Access RO = Access::ReadOnly;

constexpr Parameter Real(std::string_view name, double initial, double min, double max, int matrix, Access access = RW,
               Unit unit = Unit::None) {
  return {.name = name, .kind = Kind::Float, .size = 4, .initial = initial, .min = min, .max = max,
          .access = access, .unit = unit, .matrix = matrix};
}

// A distance with its limits in meters and in feet.
constexpr Parameter Distance(std::string_view name, double initial, double min, double max, double min_feet, double max_feet,
                   int matrix, Access access = RW) {
  return {.name = name, .kind = Kind::Float, .size = 4, .initial = initial, .min = min, .max = max,
          .min_feet = min_feet, .max_feet = max_feet, .access = access, .unit = Unit::Distance, .matrix = matrix};
}

constexpr Parameter Integer(std::string_view name, Kind kind, std::uint8_t size, double initial, double min, double max,
                  int matrix, Access access = RW, Unit unit = Unit::None) {
  return {.name = name, .kind = kind, .size = size, .initial = initial, .min = min, .max = max, .access = access,
          .unit = unit, .matrix = matrix};
}

constexpr Parameter Choice(std::string_view name, double initial, std::span<const int> choices, int matrix, Access access = RW) {
  return {.name = name, .kind = Kind::Enum, .size = 1, .initial = initial, .access = access, .choices = choices,
          .matrix = matrix};
}

constexpr Parameter Text(std::string_view name, std::uint8_t chars, std::string_view initial, int matrix = -1) {
  return {.name = name, .kind = Kind::Ascii, .size = chars, .text = initial, .matrix = matrix};
}

constexpr Parameter Measured(Parameter p) {
  p.access = Access::ReadOnly;
  p.measured = true;
  return p;
}

constexpr Parameter Service(Parameter p) {
  p.service = true;
  return p;
}

constexpr Parameter WithRule(Parameter p, WriteRule rule) {
  p.rule = rule;
  return p;
}

constexpr Kind S = Kind::Signed;
constexpr Kind U = Kind::Unsigned;
constexpr Kind B = Kind::Bits;

constexpr Parameter kTable[] = {
    // Identity and the universal parameters.
    Choice("manufacturer_id", 17, kManufacturer, -1, RO),
    Choice("device_type", 6, kDeviceType, -1, RO),
    Integer("request_preambles", U, 1, 5, 2, 20, -1, RO),
    Integer("universal_revision", U, 1, 5, kNone, kNone, -1, RO),
    Integer("transmitter_revision", U, 1, 4, 4, 4, -1, RO),
    Integer("software_revision", U, 1, 3, kNone, kNone, -1, RO),
    Integer("hardware_revision", U, 1, 1, 0, 31, -1, RO),
    Choice("physical_signaling_code", 0, kSignaling, -1, RO),
    Integer("device_flags", B, 1, 0, 0, 7, -1, RO),
    Integer("device_id", U, 3, 0x04D2E1, 0, 0xFFFFFF, -1, RO),
    {.name = "polling_address", .kind = U, .size = 1, .choices = kPollingAddresses},
    Text("tag", 8, "LT-101"),
    Text("message", 32, "RADUVEX I KZT 13X TANK 1"),
    Text("descriptor", 16, "LEVEL TANK 1"),
    {.name = "date", .kind = Kind::Date, .size = 3, .text = "2024-03-15"},
    Choice("write_protect", 0, kWriteProtect, -1, RO),
    Integer("private_label_distributor", Kind::Enum, 1, 17, kNone, kNone, -1, RO),
    Integer("final_assembly_number", U, 3, 130001, 0, 16777215, -1),
    Integer("response_preambles", U, 1, 5, 5, 20, -1),
    Choice("burst_command_number", 1, kBurstCommands, -1),
    Choice("burst_mode_select", 0, kOffOn, -1),
    Integer("sensor_serial_number", U, 3, 702154, 0, 16777215, -1),
    Choice("output_transfer_function", 0, kTransferFunctions, -1, RO),
    Measured(Integer("sensor_unit", S, 1, kUnitMeters, kNone, kNone, -1)),
    Distance("sensor_upper_limit", 37, kNone, kNone, kNone, kNone, -1, RO),
    Distance("sensor_lower_limit", 0, kNone, kNone, kNone, kNone, -1, RO),
    Distance("sensor_minimum_span", 0.1, kNone, kNone, kNone, kNone, -1, RO),
    Measured(Real("percent_range", 0, kNone, kNone, -1)),
    Measured(Real("output_current", 12, kNone, kNone, -1, RO, Unit::MilliAmps)),
    Measured(Integer("xmtr_specific_status_0", B, 1, 0, kNone, kNone, -1)),
    Measured(Integer("xmtr_specific_status_1", B, 1, 0, kNone, kNone, -1)),
    Measured(Integer("xmtr_specific_status_2", B, 1, 0, kNone, kNone, -1)),
    Measured(Integer("xmtr_specific_status_3", B, 1, 0, kNone, kNone, -1)),
    Measured(Integer("xmtr_specific_status_4", B, 1, 0, kNone, kNone, -1)),
    Measured(Choice("disp_format_dist", 3, kFormatsDistance, -1, RO)),
    Measured(Choice("disp_format_vol", 2, kFormatsVolume, -1, RO)),

    // The parameter matrix: position 16 x row + column.
    Measured(Real("vh00_measured_parameter", 0, kNone, kNone, 0, RO, Unit::Customer)),
    Distance("vh01_empty_calibration", 20, 0, 37, 0, 121.4, 1),
    Distance("vh02_full_calibration", 18, 0, 35, 0, 114.835, 2),
    Choice("vh03_application_21", 1, kApplications, 3),
    Real("vh04_output_damping", 5, 0, 300, 4, RW, Unit::Seconds),
    Real("vh05_scaling_4ma", 0, -19999, 19999, 5, RW, Unit::Customer),
    Real("vh06_scaling_20ma", 20, -19999, 19999, 6, RW, Unit::Customer),
    Measured(Integer("vh07_echo_damping", S, 1, 42, kNone, 108, 7, RO, Unit::Decibel)),
    Measured(Distance("vh08_fill_distance", 10, kNone, kNone, kNone, kNone, 8)),
    Measured(Distance("vh09_fill_height", 10, kNone, kNone, kNone, kNone, 9)),
    Choice("vh10_relay_function", 0, kOffOn, 16),
    Real("vh11_switch_on_point", 16, -19999, 19999, 17, RW, Unit::Customer),
    Real("vh12_switch_off_point", 15, -19999, 19999, 18, RW, Unit::Customer),
    Choice("vh20_type_of_lin", 0, kLinearizations, 32),
    Measured(Distance("vh21_x_value_for_automatic", 10, kNone, kNone, kNone, kNone, 33)),
    Distance("vh24_cylinder_diameter", 0, 0, 35, 0, 114.835, 36),
    Real("vh25_cylinder_volume", 0, -19999, 19999, 37, RW, Unit::Customer),
    Integer("vh26_value", S, 1, 2, 0, 4, 38),
    Choice("vh27_value", 0, kDownloads, 39),
    Choice("vh30_evaluation_mode", 0, kEvaluationModes, 48),
    WithRule(Distance("vh31_auto_suppr_range", 0, 0, 35, 0, 114.835, 49), WriteRule::RecordingModes),
    Distance("vh32_window_suppression", 0, 0, 20, 0, 65.62, 50),
    Real("vh33_micro_factor", 0.5, 0, 1, 51),
    Distance("vh38_ref_echo_over_spill", 0, 0, 20, 0, 65.62, 56),
    Distance("vh39_offset", 0, -20, 20, -65.62, 65.62, 57),
    Integer("vh71_mixed_value", S, 2, 1230, kNone, 19999, 113, RO),
    Integer("vh72_echo_damping_peak_hold", S, 1, 0, 0, 120, 114),
    Integer("vh73_mixed_value", S, 2, 0, kNone, kNone, 115, RO),
    Integer("vh74_firstechoeff", U, 1, 35, kNone, kNone, 116, RO, Unit::Decibel),
    Integer("vh75_ref_x", S, 2, 0, kNone, kNone, 117, RO),
    Integer("vh76_ref_y", S, 2, 0, kNone, kNone, 118, RO),
    Integer("vh77_mam_both", U, 2, 0, kNone, kNone, 119, RO),
    Real("vh78_maximum_peak", 1.25, kNone, kNone, 120, RO),
    Integer("vh79_algorithm_and_hw", U, 2, 1340, kNone, kNone, 121, RO),
    Choice("vh80_operating_mode", 0, kOperatingModes, 128),
    WithRule(Choice("vh81_safety_alarm", 0, kSafetyAlarms, 129), WriteRule::LevelSimOptModes),
    Choice("vh82_no_echo", 0, kEchoLossReactions, 130),
    Real("vh83_output_on_lost_echo", 0, 0, 19999, 131, RW, Unit::PercentPerMinute),
    Choice("vh84_current_low_limit", 0, kOffOn, 132),
    Choice("vh85_select_distance_unit", kUnitMeters, kDistanceUnits, 133),
    Choice("vh86_within_safety_dist", 0, kEchoLossReactions, 134),
    Distance("vh87_safety_distance", 0.5, 0, 20, 0, 65.62, 135),
    Integer("vh89_security_locking", U, 2, 0, 0, 19999, 137),
    Integer("vh90_diagnostic_code", U, 2, 0, kNone, kNone, 144, RO),
    Integer("vh91_last_diagnostic", U, 2, 0, 0, 1000, 145),
    Integer("vh92_l_b_one_diagnostic", U, 2, 0, 0, 1000, 146),
    Integer("vh93_instr_and_softw_no", U, 2, 1340, kNone, kNone, 147, RO),
    Integer("vh94_rackbus", S, 1, 0, kNone, kNone, 148, RO),
    Integer("vh95_default_values", U, 2, 0, 0, 19999, 149),
    Real("vh96_optimize_sensor_value", 1, kNone, kNone, 150, RO),
    Distance("vh97_simulation_level", 10, -10, 35, -32.81, 114.835, 151),
    Real("vh98_simulation_measured_parameter", 0, -19999, 19999, 152, RW, Unit::Customer),
    Real("vh99_simulation_current", 12, 2, 22, 153, RW, Unit::MilliAmps),
    Choice("vha3_unit_after_lin", kUnitMeters, kCustomerUnits, 163),
    Text("vha4_material", 8, "WATER", 164),
    Integer("dp_vh00", U, 1, 2, 0, 3, 255),
    Choice("activate_sort", 1, kOffOn, -1, Access::WriteOnly),

    // The service matrix: position 256 x level + 112 + column.
    Service(Integer("vh701_intern_tau", S, 2, 5, 0, 100, 113, RW, Unit::Seconds)),
    Service(Integer("vh702_add_tdt_const", S, 1, 3, 0, 19, 114, RW, Unit::Decibel)),
    Service(Integer("vh703_tab_values", U, 1, 12, kNone, kNone, 115, RO)),
    Service(Choice("vh704_test_mode", 0, kTestModes, 116)),
    Service(Integer("vh705_echo_damping_2", U, 1, 20, kNone, kNone, 117, RO, Unit::Decibel)),
    Service(Integer("vh706_echo_damping_peak_hold", S, 1, 10, 0, 108, 118, RW, Unit::Decibel)),
    Service(Integer("vh707_max_echo_damping", S, 1, 80, 0, 108, 119, RW, Unit::Decibel)),
    Service(Integer("vh708_s_n_factor", S, 2, 25, kNone, kNone, 120, RO, Unit::Decibel)),
    Service(Integer("vh709_min_s_n_factor", S, 1, 10, kNone, 108, 121, RW, Unit::Decibel)),
    Service(Integer("vh713_powerfail_counter", U, 2, 17, kNone, kNone, 371, RO)),
    Service(Integer("vh714_com_dev_sw_nr", U, 2, 210, kNone, kNone, 372, RO)),
    Service(Integer("vh715_reading_curves", U, 1, 0, kNone, 8, 373)),
    Service(Integer("vh716_response_to_vh715", U, 1, 0, kNone, kNone, 374, RO)),
    Service(Integer("vh717_algorithm_and_hw", U, 2, 1340, kNone, kNone, 375, RO)),
    Service(Integer("vh718_flank_mode", U, 2, 0, kNone, 164, 376)),
    Service(Integer("vh719_module_offset", S, 2, 0, kNone, kNone, 377, RO)),
    Service(Integer("vh721_firstechofactor", U, 1, 20, kNone, 108, 625, RW, Unit::Decibel)),
    Service(Integer("vh722_firstechoeff", U, 1, 35, kNone, kNone, 626, RO, Unit::Decibel)),
    Service(Integer("vh723_firstecho_off", U, 1, 10, kNone, 108, 627, RW, Unit::Decibel)),
    Service(Integer("vh724_value", U, 1, 0, kNone, 2, 628)),
    Service(Integer("vh725_envelope_stat", U, 1, 0, kNone, 7, 629)),
    Service(Integer("vh726_moving_mean", U, 1, 2, kNone, 5, 630)),
    Service(Real("vh727_cycle_time", 0.45, kNone, kNone, 631, RO, Unit::Seconds)),
    Service(Real("vh728_log_voltage", 4.95, kNone, kNone, 632, RO)),
    Service(Integer("vh729_log_pwm", U, 2, 512, kNone, kNone, 633, RO)),
    Service(Integer("vh731_mam_length", U, 1, 8, 1, 50, 881)),
    Service(Integer("vh732_mam_border", U, 1, 4, kNone, 19, 882)),
    Service(Integer("vh733_mam_both", U, 2, 0, kNone, kNone, 883, RO)),
    Service(Integer("vh734_hysteresis", U, 1, 2, kNone, 64, 884)),
    Service(Distance("vh735_z_distance", 0.2, 0, 10, 0, 32.81, 885)),
    Service(Integer("vh736_reference_peaks", S, 2, 0, kNone, kNone, 886, RO)),
    Service(Distance("vh737_value", 0, kNone, kNone, kNone, kNone, 887, RO)),
    Service(Integer("vh738_D_A_calibration_4mA", U, 2, 1000, kNone, 1999, 888)),
    Service(Integer("vh739_D_A_calibration_20mA", U, 2, 1000, kNone, 1999, 889)),
    Service(WithRule(Distance("vh741_fill_filter", 0, 0, 35, 0, 114.83, 1137), WriteRule::LevelSimOptModes)),
    Service(WithRule(Distance("vh742_empty_filter", 0, 0, 35, 0, 114.83, 1138), WriteRule::LevelSimOptModes)),
    Service(Distance("vh743_max_meas_distance", 20, 0, 37, 0, 121.4, 1139)),
    Service(Choice("vh744_te_alg", 0, kOffOn, 1140)),
    Service(Integer("vh745_min_s_n_factor_te", S, 1, 10, kNone, 108, 1141, RW, Unit::Decibel)),
    Service(Distance("vh746_min_fill_height_for_te", 0, 0, 35, 0, 114.83, 1142)),
    Service(Distance("vh747_maximum_peak_camel", 0, kNone, kNone, kNone, kNone, 1143, RO)),
    Service(Real("vh748_camel_slope", 0.5, 0, 1, 1144)),
    Service(Real("vh749_camel_slope_result", 0, kNone, kNone, 1145, RO)),
    Service(Integer("vh751_value", S, 1, 0, kNone, 108, 1393, RW, Unit::Decibel)),
    Service(Integer("vh752_antenna", S, 2, 0, -19999, 19999, 1394)),
    Service(Integer("vh754_value", S, 1, 0, kNone, 108, 1396, RW, Unit::Decibel)),
    Service(Distance("vh755_value", 0, 0, 35, 0, 114.83, 1397)),
    Service(Distance("vh756_value", 0, 0, 35, 0, 114.83, 1398)),
    Service(Integer("vh757_value", S, 1, 0, kNone, 108, 1399, RW, Unit::Decibel)),
    Service(Distance("vh758_value", 0, 0, 35, 0, 114.83, 1400)),
    Service(Distance("vh759_value", 0, 0, 35, 0, 114.83, 1401)),
    Service(Integer("vh761_SearchSameEchoWidth", S, 1, 10, 2, 50, 1649)),
    Service(Integer("vh762_SearchBetterEchoWidth", S, 1, 10, 5, 50, 1650)),
    Service(Integer("vh763_MaxTendency", S, 2, 100, 0, 1000, 1651)),
    Service(Real("vh764_CompareYSame", 0.5, 0.1, 1, 1652)),
    Service(Real("vh765_CompareYBetter", 0.5, 0.1, 1, 1653)),
    Service(Integer("vh771_StateOfCellMachine", U, 1, 0, kNone, kNone, 1905, RO)),
    Service(Measured(Distance("vh772_ResultDistance", 10, kNone, kNone, kNone, kNone, 1906))),
    Service(Integer("vh773_ActTendencyResultEcho", S, 2, 0, kNone, kNone, 1907, RO)),
    Service(Integer("vh774_SumTendencyResultEcho", S, 2, 0, kNone, kNone, 1908, RO)),
    Service(Measured(Distance("vh775_NormalAlgDistance", 10, kNone, kNone, kNone, kNone, 1909))),
    Service(Integer("vh776_ActTendencyNormalAlgEcho", S, 2, 0, kNone, kNone, 1910, RO)),
    Service(Integer("vh777_SumTendencyNormalAlgEcho", S, 2, 0, kNone, kNone, 1911, RO)),
    Service(Real("vh778_CompareYResultEcho", 0, kNone, kNone, 1912, RO)),
    Service(Real("vh779_CompareYStandingEchosNumber", 0, kNone, kNone, 1913, RO)),
    // The linearization table: level (a distance) against the measured value (customer units).
    Distance("x_1", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_1", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_2", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_2", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_3", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_3", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_4", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_4", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_5", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_5", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_6", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_6", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_7", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_7", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_8", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_8", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_9", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_9", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_10", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_10", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_11", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_11", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_12", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_12", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_13", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_13", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_14", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_14", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_15", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_15", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_16", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_16", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_17", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_17", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_18", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_18", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_19", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_19", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_20", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_20", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_21", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_21", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_22", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_22", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_23", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_23", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_24", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_24", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_25", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_25", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_26", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_26", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_27", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_27", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_28", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_28", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_29", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_29", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_30", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_30", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_31", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_31", 0, kNone, kNone, -1, RW, Unit::Customer),
    Distance("x_32", 0, kNone, kNone, kNone, kNone, -1),
    Real("y_32", 0, kNone, kNone, -1, RW, Unit::Customer),
};

// The rows in name order, for lookup by name. Names are unique (the state file holds one value
// per name, written without a search).
constexpr auto kByName = [] {
  std::array<const Parameter*, std::size(kTable)> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = &kTable[i];
  std::sort(order.begin(), order.end(), [](const Parameter* a, const Parameter* b) { return a->name < b->name; });
  return order;
}();
static_assert(std::adjacent_find(kByName.begin(), kByName.end(), [](const Parameter* a, const Parameter* b) {
                return a->name == b->name;
              }) == kByName.end(),
              "every parameter has its own name");

}  // namespace

std::span<const Parameter> Parameters() { return kTable; }
std::span<const Parameter* const> ParametersByName() { return kByName; }

const Parameter* FindParameter(std::string_view name) {
  auto it = std::lower_bound(kByName.begin(), kByName.end(), name,
                             [](const Parameter* p, std::string_view n) { return p->name < n; });
  return it != kByName.end() && (*it)->name == name ? *it : nullptr;
}

const Parameter* MatrixParameter(int index, bool service) {
  for (const auto& p : Parameters())
    if (p.matrix == index && p.service == service && p.matrix >= 0) return &p;
  return nullptr;
}

}  // namespace hostkit::device
