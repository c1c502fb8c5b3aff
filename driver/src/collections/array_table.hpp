// The five reference arrays, in catalog order, and the index rules of the two parameter matrices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/defs.hpp"

namespace qvsmrw {

// Matrix position of a parameter: "vhRC..." is row R, column C (row 10 written 'a'), 16 x R + C.
// dp_vh00 sits outside the matrix at 255. -1: not a matrix name.
constexpr std::int32_t MatrixIndex(Text name) {
  if (name == "dp_vh00") return 255;
  if (name.size() < 4 || name.substr(0, 2) != "vh") return -1;
  const char r = name[2];
  const char c = name[3];
  const std::int32_t row = r == 'a' ? 10 : (r >= '0' && r <= '9') ? r - '0' : -1;
  if (row < 0 || c < '0' || c > '9') return -1;
  return 16 * row + (c - '0');
}

// Service position: "vh7LH..." is level L, column H, 256 x L + 112 + H. -1: not a service name.
constexpr std::int32_t ServiceMatrixIndex(Text name) {
  if (name.size() < 5 || name.substr(0, 3) != "vh7") return -1;
  const char l = name[3];
  const char h = name[4];
  if (l < '0' || l > '7' || h < '0' || h > '9') return -1;
  return 256 * (l - '0') + 112 + (h - '0');
}

static_assert(MatrixIndex("vh85_select_distance_unit") == 133);
static_assert(MatrixIndex("vha3_unit_after_lin") == 163);
static_assert(MatrixIndex("dp_vh00") == 255);
static_assert(ServiceMatrixIndex("vh701_intern_tau") == 113);
static_assert(ServiceMatrixIndex("vh713_powerfail_counter") == 371);
static_assert(ServiceMatrixIndex("vh779_CompareYStandingEchosNumber") == 1913);

// Point n is the collection xyNN.
inline constexpr ElementDef kXyTableElements[] = {
    {0, Family("xy", 1, 32, 2), 9, "POINT {n:>2}|049PUNKT {n:>2}"},
};

inline constexpr ElementDef kDynamicVariablesElements[] = {
    {1, Name("var_collection_level"), 9, "PV|fr|VP|de|PV|kt|.b.PV.e."},
};

// Index order; the indexes follow from the names.
inline constexpr ElementDef kVariableArrayElements[] = {
    {0, Name("vh00_measured_parameter"), 0},
    {0, Name("vh01_empty_calibration"), 0},
    {0, Name("vh02_full_calibration"), 0},
    {0, Name("vh03_application_21"), 0},
    {0, Name("vh04_output_damping"), 0},
    {0, Name("vh05_scaling_4ma"), 0},
    {0, Name("vh06_scaling_20ma"), 0},
    {0, Name("vh07_echo_damping"), 0},
    {0, Name("vh08_fill_distance"), 0},
    {0, Name("vh09_fill_height"), 0},
    {0, Name("vh10_relay_function"), 0},
    {0, Name("vh11_switch_on_point"), 0},
    {0, Name("vh12_switch_off_point"), 0},
    {0, Name("vh20_type_of_lin"), 0},
    {0, Name("vh21_x_value_for_automatic"), 0},
    {0, Name("vh24_cylinder_diameter"), 0},
    {0, Name("vh25_cylinder_volume"), 0},
    {0, Name("vh26_value"), 0},
    {0, Name("vh27_value"), 0},
    {0, Name("vh30_evaluation_mode"), 0},
    {0, Name("vh31_auto_suppr_range"), 0},
    {0, Name("vh32_window_suppression"), 0},
    {0, Name("vh33_micro_factor"), 0},
    {0, Name("vh38_ref_echo_over_spill"), 0},
    {0, Name("vh39_offset"), 0},
    {0, Name("vh71_mixed_value"), 0},
    {0, Name("vh72_echo_damping_peak_hold"), 0},
    {0, Name("vh73_mixed_value"), 0},
    {0, Name("vh74_firstechoeff"), 0},
    {0, Name("vh75_ref_x"), 0},
    {0, Name("vh76_ref_y"), 0},
    {0, Name("vh77_mam_both"), 0},
    {0, Name("vh78_maximum_peak"), 0},
    {0, Name("vh79_algorithm_and_hw"), 0},
    {0, Name("vh80_operating_mode"), 0},
    {0, Name("vh81_safety_alarm"), 0},
    {0, Name("vh82_no_echo"), 0},
    {0, Name("vh83_output_on_lost_echo"), 0},
    {0, Name("vh84_current_low_limit"), 0},
    {0, Name("vh85_select_distance_unit"), 0},
    {0, Name("vh86_within_safety_dist"), 0},
    {0, Name("vh87_safety_distance"), 0},
    {0, Name("vh89_security_locking"), 0},
    {0, Name("vh90_diagnostic_code"), 0},
    {0, Name("vh91_last_diagnostic"), 0},
    {0, Name("vh92_l_b_one_diagnostic"), 0},
    {0, Name("vh93_instr_and_softw_no"), 0},
    {0, Name("vh94_rackbus"), 0},
    {0, Name("vh95_default_values"), 0},
    {0, Name("vh96_optimize_sensor_value"), 0},
    {0, Name("vh97_simulation_level"), 0},
    {0, Name("vh98_simulation_measured_parameter"), 0},
    {0, Name("vh99_simulation_current"), 0},
    {0, Name("vha3_unit_after_lin"), 0},
    {0, Name("vha4_material"), 0},
    {0, Name("dp_vh00"), 0},
};

inline constexpr ElementDef kServiceVariableArrayElements[] = {
    {0, Name("vh701_intern_tau"), 0},
    {0, Name("vh702_add_tdt_const"), 0},
    {0, Name("vh703_tab_values"), 0},
    {0, Name("vh704_test_mode"), 0},
    {0, Name("vh705_echo_damping_2"), 0},
    {0, Name("vh706_echo_damping_peak_hold"), 0},
    {0, Name("vh707_max_echo_damping"), 0},
    {0, Name("vh708_s_n_factor"), 0},
    {0, Name("vh709_min_s_n_factor"), 0},
    {0, Name("vh713_powerfail_counter"), 0},
    {0, Name("vh714_com_dev_sw_nr"), 0},
    {0, Name("vh715_reading_curves"), 0},
    {0, Name("vh716_response_to_vh715"), 0},
    {0, Name("vh717_algorithm_and_hw"), 0},
    {0, Name("vh718_flank_mode"), 0},
    {0, Name("vh719_module_offset"), 0},
    {0, Name("vh721_firstechofactor"), 0},
    {0, Name("vh722_firstechoeff"), 0},
    {0, Name("vh723_firstecho_off"), 0},
    {0, Name("vh724_value"), 0},
    {0, Name("vh725_envelope_stat"), 0},
    {0, Name("vh726_moving_mean"), 0},
    {0, Name("vh727_cycle_time"), 0},
    {0, Name("vh728_log_voltage"), 0},
    {0, Name("vh729_log_pwm"), 0},
    {0, Name("vh731_mam_length"), 0},
    {0, Name("vh732_mam_border"), 0},
    {0, Name("vh733_mam_both"), 0},
    {0, Name("vh734_hysteresis"), 0},
    {0, Name("vh735_z_distance"), 0},
    {0, Name("vh736_reference_peaks"), 0},
    {0, Name("vh737_value"), 0},
    {0, Name("vh738_D_A_calibration_4mA"), 0},
    {0, Name("vh739_D_A_calibration_20mA"), 0},
    {0, Name("vh741_fill_filter"), 0},
    {0, Name("vh742_empty_filter"), 0},
    {0, Name("vh743_max_meas_distance"), 0},
    {0, Name("vh744_te_alg"), 0},
    {0, Name("vh745_min_s_n_factor_te"), 0},
    {0, Name("vh746_min_fill_height_for_te"), 0},
    {0, Name("vh747_maximum_peak_camel"), 0},
    {0, Name("vh748_camel_slope"), 0},
    {0, Name("vh749_camel_slope_result"), 0},
    {0, Name("vh751_value"), 0},
    {0, Name("vh752_antenna"), 0},
    {0, Name("vh754_value"), 0},
    {0, Name("vh755_value"), 0},
    {0, Name("vh756_value"), 0},
    {0, Name("vh757_value"), 0},
    {0, Name("vh758_value"), 0},
    {0, Name("vh759_value"), 0},
    {0, Name("vh761_SearchSameEchoWidth"), 0},
    {0, Name("vh762_SearchBetterEchoWidth"), 0},
    {0, Name("vh763_MaxTendency"), 0},
    {0, Name("vh764_CompareYSame"), 0},
    {0, Name("vh765_CompareYBetter"), 0},
    {0, Name("vh771_StateOfCellMachine"), 0},
    {0, Name("vh772_ResultDistance"), 0},
    {0, Name("vh773_ActTendencyResultEcho"), 0},
    {0, Name("vh774_SumTendencyResultEcho"), 0},
    {0, Name("vh775_NormalAlgDistance"), 0},
    {0, Name("vh776_ActTendencyNormalAlgEcho"), 0},
    {0, Name("vh777_SumTendencyNormalAlgEcho"), 0},
    {0, Name("vh778_CompareYResultEcho"), 0},
    {0, Name("vh779_CompareYStandingEchosNumber"), 0},
};

inline constexpr ElementDef kSortArrayElements[] = {
    {0, Name("activate_sort"), 0},
};

inline constexpr ArrayDef kArrays[] = {
    {"xy_table", IndexRule::Listed, kXyTableElements},
    {"dynamic_variables", IndexRule::Listed, kDynamicVariablesElements},
    {"variable_array", IndexRule::Matrix, kVariableArrayElements},
    {"service_variable_array", IndexRule::ServiceMatrix, kServiceVariableArrayElements},
    {"sort_array", IndexRule::Listed, kSortArrayElements},
};

// The builder appends elements as listed, and the host wants them in ascending index order.
constexpr bool StrictlyAscending(std::span<const ElementDef> elements, std::int32_t (*index)(Text)) {
  std::int32_t previous = -1;
  for (const ElementDef& e : elements) {
    const std::int32_t i = index(e.reference.prefix);
    if (e.reference.first != 0 || i <= previous) return false;
    previous = i;
  }
  return true;
}

static_assert(std::size(kArrays) == 5);
static_assert(std::size(kVariableArrayElements) == 56);
static_assert(std::size(kServiceVariableArrayElements) == 65);
static_assert(StrictlyAscending(kVariableArrayElements, MatrixIndex));
static_assert(StrictlyAscending(kServiceVariableArrayElements, ServiceMatrixIndex));

}  // namespace qvsmrw
