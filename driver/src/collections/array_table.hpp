// The reference arrays, in catalog order, and the index rules of the two parameter matrices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/defs.hpp"
#include "model/names.hpp"

namespace qvsmrw {

// Matrix position of a parameter: "vhRC..." is row R, column C (row 10 written 'a'), 16 x R + C.
// dp_vh00 sits outside the matrix at 255. -1: not a matrix name.
constexpr std::int32_t MatrixIndex(Text name) {
  // dp_vh00 is checked first because it does not start with "vh" and would otherwise get -1. Its
  // 255 lies above every matrix position, whose largest is 16 x 10 + 9 = 169.
  if (name == "dp_vh00") return 255;
  if (name.size() < 4 || name.substr(0, 2) != "vh") return -1;
  const char r = name[2];
  const char c = name[3];
  // Rows 0-9 are written as digits and row 10 as 'a', and any other character gives -1. For
  // example, "vha3_unit_after_lin" is row 10, column 3, so 16 x 10 + 3 = 163.
  const std::int32_t row = r == 'a' ? 10 : (r >= '0' && r <= '9') ? r - '0' : -1;
  if (row < 0 || c < '0' || c > '9') return -1;
  // Columns stop at 9, so slots 10-15 of each row of 16 stay unused. For example, "vh85..." is 16
  // x 8 + 5 = 133.
  return 16 * row + (c - '0');
}

// Service position: "vh7LH..." is level L, column H, 256 x L + 112 + H. -1: not a service name.
constexpr std::int32_t ServiceMatrixIndex(Text name) {
  // Plain row-7 names such as "vh71_mixed_value" fail here because their fifth character is '_',
  // not a digit, so they only get a matrix position (16 x 7 + 1 = 113).
  if (name.size() < 5 || name.substr(0, 3) != "vh7") return -1;
  const char l = name[3];
  const char h = name[4];
  if (l < '0' || l > '7' || h < '0' || h > '9') return -1;
  // The low part, 112 + H, equals the matrix position of row 7, column H, and each level adds 256.
  // For example, "vh713" is 256 x 1 + 112 + 3 = 371, and "vh779" is 256 x 7 + 112 + 9 = 1913.
  return 256 * (l - '0') + 112 + (h - '0');
}

// These asserts fix the worked positions at compile time, so any change to either formula that
// moves them stops the build.
static_assert(MatrixIndex("vh85_select_distance_unit") == 133);
static_assert(MatrixIndex("vha3_unit_after_lin") == 163);
static_assert(MatrixIndex("dp_vh00") == 255);
static_assert(ServiceMatrixIndex("vh701_intern_tau") == 113);
static_assert(ServiceMatrixIndex("vh713_powerfail_counter") == 371);
static_assert(ServiceMatrixIndex("vh779_CompareYStandingEchosNumber") == 1913);

// Point n is the collection xyNN.
inline constexpr ElementDef kXyTableElements[] = {
    {.reference = Family("xy", 1, 32, 2), .kind = hart::kCollectionKind, .description = "POINT {n:>2}|049PUNKT {n:>2}"},
};

// In a Listed array the element's index comes from its .index field, here 1.
inline constexpr ElementDef kDynamicVariablesElements[] = {
    {.index = 1,
     .reference = Name("var_collection_level"),
     .kind = hart::kCollectionKind,
     .description = "PV|fr|VP|de|PV|kt|.b.PV.e."},
};

// Index order; the indexes follow from the names.
inline constexpr ElementDef kVariableArrayElements[] = {
    {.reference = Name("vh00_measured_parameter")},
    {.reference = Name("vh01_empty_calibration")},
    {.reference = Name("vh02_full_calibration")},
    {.reference = Name("vh03_application_21")},
    {.reference = Name("vh04_output_damping")},
    {.reference = Name("vh05_scaling_4ma")},
    {.reference = Name("vh06_scaling_20ma")},
    {.reference = Name("vh07_echo_damping")},
    {.reference = Name("vh08_fill_distance")},
    {.reference = Name("vh09_fill_height")},
    {.reference = Name("vh10_relay_function")},
    {.reference = Name("vh11_switch_on_point")},
    {.reference = Name("vh12_switch_off_point")},
    {.reference = Name("vh20_type_of_lin")},
    {.reference = Name("vh21_x_value_for_automatic")},
    {.reference = Name("vh24_cylinder_diameter")},
    {.reference = Name("vh25_cylinder_volume")},
    {.reference = Name("vh26_value")},
    {.reference = Name("vh27_value")},
    {.reference = Name("vh30_evaluation_mode")},
    {.reference = Name("vh31_auto_suppr_range")},
    {.reference = Name("vh32_window_suppression")},
    {.reference = Name("vh33_micro_factor")},
    {.reference = Name("vh38_ref_echo_over_spill")},
    {.reference = Name("vh39_offset")},
    {.reference = Name("vh71_mixed_value")},
    {.reference = Name("vh72_echo_damping_peak_hold")},
    {.reference = Name("vh73_mixed_value")},
    {.reference = Name("vh74_firstechoeff")},
    {.reference = Name("vh75_ref_x")},
    {.reference = Name("vh76_ref_y")},
    {.reference = Name("vh77_mam_both")},
    {.reference = Name("vh78_maximum_peak")},
    {.reference = Name("vh79_algorithm_and_hw")},
    {.reference = Name("vh80_operating_mode")},
    {.reference = Name("vh81_safety_alarm")},
    {.reference = Name("vh82_no_echo")},
    {.reference = Name("vh83_output_on_lost_echo")},
    {.reference = Name("vh84_current_low_limit")},
    {.reference = Name("vh85_select_distance_unit")},
    {.reference = Name("vh86_within_safety_dist")},
    {.reference = Name("vh87_safety_distance")},
    {.reference = Name("vh89_security_locking")},
    {.reference = Name("vh90_diagnostic_code")},
    {.reference = Name("vh91_last_diagnostic")},
    {.reference = Name("vh92_l_b_one_diagnostic")},
    {.reference = Name("vh93_instr_and_softw_no")},
    {.reference = Name("vh94_rackbus")},
    {.reference = Name("vh95_default_values")},
    {.reference = Name("vh96_optimize_sensor_value")},
    {.reference = Name("vh97_simulation_level")},
    {.reference = Name("vh98_simulation_measured_parameter")},
    {.reference = Name("vh99_simulation_current")},
    {.reference = Name("vha3_unit_after_lin")},
    {.reference = Name("vha4_material")},
    {.reference = Name("dp_vh00")},
};

// Indexes come from ServiceMatrixIndex, and the list must stay ascending by them, ordered by level
// first and then by column: vh709 is 121, then vh713 is 371.
inline constexpr ElementDef kServiceVariableArrayElements[] = {
    {.reference = Name("vh701_intern_tau")},
    {.reference = Name("vh702_add_tdt_const")},
    {.reference = Name("vh703_tab_values")},
    {.reference = Name("vh704_test_mode")},
    {.reference = Name("vh705_echo_damping_2")},
    {.reference = Name("vh706_echo_damping_peak_hold")},
    {.reference = Name("vh707_max_echo_damping")},
    {.reference = Name("vh708_s_n_factor")},
    {.reference = Name("vh709_min_s_n_factor")},
    {.reference = Name("vh713_powerfail_counter")},
    {.reference = Name("vh714_com_dev_sw_nr")},
    {.reference = Name("vh715_reading_curves")},
    {.reference = Name("vh716_response_to_vh715")},
    {.reference = Name("vh717_algorithm_and_hw")},
    {.reference = Name("vh718_flank_mode")},
    {.reference = Name("vh719_module_offset")},
    {.reference = Name("vh721_firstechofactor")},
    {.reference = Name("vh722_firstechoeff")},
    {.reference = Name("vh723_firstecho_off")},
    {.reference = Name("vh724_value")},
    {.reference = Name("vh725_envelope_stat")},
    {.reference = Name("vh726_moving_mean")},
    {.reference = Name("vh727_cycle_time")},
    {.reference = Name("vh728_log_voltage")},
    {.reference = Name("vh729_log_pwm")},
    {.reference = Name("vh731_mam_length")},
    {.reference = Name("vh732_mam_border")},
    {.reference = Name("vh733_mam_both")},
    {.reference = Name("vh734_hysteresis")},
    {.reference = Name("vh735_z_distance")},
    {.reference = Name("vh736_reference_peaks")},
    {.reference = Name("vh737_value")},
    {.reference = Name("vh738_D_A_calibration_4mA")},
    {.reference = Name("vh739_D_A_calibration_20mA")},
    {.reference = Name("vh741_fill_filter")},
    {.reference = Name("vh742_empty_filter")},
    {.reference = Name("vh743_max_meas_distance")},
    {.reference = Name("vh744_te_alg")},
    {.reference = Name("vh745_min_s_n_factor_te")},
    {.reference = Name("vh746_min_fill_height_for_te")},
    {.reference = Name("vh747_maximum_peak_camel")},
    {.reference = Name("vh748_camel_slope")},
    {.reference = Name("vh749_camel_slope_result")},
    {.reference = Name("vh751_value")},
    {.reference = Name("vh752_antenna")},
    {.reference = Name("vh754_value")},
    {.reference = Name("vh755_value")},
    {.reference = Name("vh756_value")},
    {.reference = Name("vh757_value")},
    {.reference = Name("vh758_value")},
    {.reference = Name("vh759_value")},
    {.reference = Name("vh761_SearchSameEchoWidth")},
    {.reference = Name("vh762_SearchBetterEchoWidth")},
    {.reference = Name("vh763_MaxTendency")},
    {.reference = Name("vh764_CompareYSame")},
    {.reference = Name("vh765_CompareYBetter")},
    {.reference = Name("vh771_StateOfCellMachine")},
    {.reference = Name("vh772_ResultDistance")},
    {.reference = Name("vh773_ActTendencyResultEcho")},
    {.reference = Name("vh774_SumTendencyResultEcho")},
    {.reference = Name("vh775_NormalAlgDistance")},
    {.reference = Name("vh776_ActTendencyNormalAlgEcho")},
    {.reference = Name("vh777_SumTendencyNormalAlgEcho")},
    {.reference = Name("vh778_CompareYResultEcho")},
    {.reference = Name("vh779_CompareYStandingEchosNumber")},
};

// This element is Listed with no .index given, so its index is the field's default, which the
// ascending check below requires to be at least 0.
inline constexpr ElementDef kSortArrayElements[] = {
    {.reference = Name("activate_sort")},
};

// Row order is the catalog order behind ArrayNames, and each row's rule decides how IndexOfElement
// derives its element indexes.
inline constexpr ArrayDef kArrays[] = {
    {.name = "xy_table", .rule = IndexRule::Listed, .elements = kXyTableElements},
    {.name = "dynamic_variables", .rule = IndexRule::Listed, .elements = kDynamicVariablesElements},
    {.name = "variable_array", .rule = IndexRule::Matrix, .elements = kVariableArrayElements},
    {.name = "service_variable_array", .rule = IndexRule::ServiceMatrix, .elements = kServiceVariableArrayElements},
    {.name = "sort_array", .rule = IndexRule::Listed, .elements = kSortArrayElements},
};

// The index of an element that names one variable.
constexpr std::int32_t IndexOfElement(IndexRule rule, const ElementDef& e) {
  // The two matrix rules derive the index from the referenced name and ignore .index; only Listed
  // reads the stored field.
  switch (rule) {
    case IndexRule::Matrix:
      return MatrixIndex(e.reference.prefix);
    case IndexRule::ServiceMatrix:
      return ServiceMatrixIndex(e.reference.prefix);
    case IndexRule::Listed:
      break;
  }
  return e.index;
}

// The builder appends elements as listed, and the host wants them in ascending index order.
constexpr bool StrictlyAscending(const ArrayDef& array) {
  // Starting at -1 means any element whose index is -1, such as a name that neither matrix rule
  // accepts, fails the check.
  std::int32_t previous = -1;
  for (const ElementDef& e : array.elements) {
    // A family element covers a range: its first number must exceed the previous index, and its
    // last number becomes the new previous. For example, the xy family 1..32 leaves previous at
    // 32.
    const std::int32_t i = e.reference.family ? e.reference.first : IndexOfElement(array.rule, e);
    if (i <= previous) return false;
    previous = e.reference.family ? e.reference.last : i;
  }
  return true;
}
// This is checked at compile time for every array, so a misordered entry or a name with no valid
// position breaks the build before it can reach the builder.
static_assert(std::ranges::all_of(kArrays, StrictlyAscending));

// The array names in catalog order, with their lookup table.
inline constexpr auto kArrayNameRanges = RowNames(kArrays);
using ArrayNames = ExpandedNames<kArrayNameRanges>;

// The index of the element of `array` that names `variable`, or -1.
constexpr std::int32_t ElementIndexIn(Text array, Text variable) {
  // The array is found by name through the generated lookup table, and then its elements are
  // scanned in order.
  const ArrayDef& def = kArrays[static_cast<std::size_t>(ArrayNames::kIndex.Find(array))];
  // Family elements are skipped, so names like xy07 never match here.
  for (const ElementDef& e : def.elements)
    if (!e.reference.family && e.reference.prefix == variable) return IndexOfElement(def.rule, e);
  // The result is -1 when the variable is not a plain element of that array.
  return -1;
}

}  // namespace qvsmrw
