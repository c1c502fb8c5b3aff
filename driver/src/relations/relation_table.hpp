// The relations: which variables the host reads again after a write, and which take their unit from
// a unit variable. Names only; nothing here depends on current values.
#pragma once

#include <cstddef>
#include <span>

#include "model/defs.hpp"
#include "model/names.hpp"

namespace qvsmrw {

namespace relation_members {

// Members measured in the length unit are 24 named variables plus the family x_1 to x_32, so
// BuildUnitRelation adds 56 references, with the family members last and in ascending order.
inline constexpr NameRange kLengthUnit[] = {
    Name("vh01_empty_calibration"),
    Name("vh02_full_calibration"),
    Name("vh08_fill_distance"),
    Name("vh09_fill_height"),
    Name("vh21_x_value_for_automatic"),
    Name("vh24_cylinder_diameter"),
    Name("vh31_auto_suppr_range"),
    Name("vh32_window_suppression"),
    Name("vh38_ref_echo_over_spill"),
    Name("vh39_offset"),
    Name("vh87_safety_distance"),
    Name("vh97_simulation_level"),
    Name("vh737_value"),
    Name("vh741_fill_filter"),
    Name("vh742_empty_filter"),
    Name("vh743_max_meas_distance"),
    Name("vh746_min_fill_height_for_te"),
    Name("vh747_maximum_peak_camel"),
    Name("vh755_value"),
    Name("vh756_value"),
    Name("vh758_value"),
    Name("vh759_value"),
    Name("vh772_ResultDistance"),
    Name("vh775_NormalAlgDistance"),
    Family("x_", 1, 32),
};

// Members of the customer unit are seven named variables and y_1 to y_32, 39 references in all.
// Row order is kept, so the y_ members land between vh12_switch_off_point and
// vh25_cylinder_volume.
inline constexpr NameRange kCustomerUnit[] = {
    Name("vh00_measured_parameter"), Name("vh05_scaling_4ma"),
    Name("vh06_scaling_20ma"),       Name("vh11_switch_on_point"),
    Name("vh12_switch_off_point"),   Family("y_", 1, 32),
    Name("vh25_cylinder_volume"),    Name("vh98_simulation_measured_parameter"),
};

// Refreshed after dp_vh00 is written; dp_vh00 is also the last entry of kResetRefresh.
inline constexpr NameRange kDisplayFormatRefresh[] = {
    Name("disp_format_vol"),
};

// Refreshed after vh01_empty_calibration is written. kThresholdRefresh holds the same single name
// for the trigger vh84_current_low_limit, and editing one array leaves the other relation
// unchanged.
inline constexpr NameRange kEmptyRefresh[] = {
    Name("vh743_max_meas_distance"),
};

// Refreshed after vh02_full_calibration is written; this one variable is also a length-unit
// member.
inline constexpr NameRange kFullRefresh[] = {
    Name("vh746_min_fill_height_for_te"),
};

// Twenty-one variables are re-read after vh03_application_21 is written. Each of them except
// vh30_evaluation_mode also appears in kOperatingRefresh, so a change to one list may need the
// same change in the other.
inline constexpr NameRange kApplicationRefresh[] = {
    Name("vh30_evaluation_mode"),  Name("vh73_mixed_value"),    Name("vh74_firstechoeff"),    Name("vh77_mam_both"),
    Name("vh701_intern_tau"),      Name("vh702_add_tdt_const"), Name("vh709_min_s_n_factor"), Name("vh718_flank_mode"),
    Name("vh721_firstechofactor"), Name("vh724_value"),         Name("vh725_envelope_stat"),  Name("vh726_moving_mean"),
    Name("vh731_mam_length"),      Name("vh732_mam_border"),    Name("vh744_te_alg"),         Name("vh754_value"),
    Name("vh755_value"),           Name("vh756_value"),         Name("vh757_value"),          Name("vh758_value"),
    Name("vh759_value"),
};

// After activate_sort is written, only the x_ column is re-read, giving 32 references. Among the
// refresh lists here, the y_ family is re-read only through linearization_vh20_refresh.
inline constexpr NameRange kLinearizationRefresh[] = {
    Family("x_", 1, 32),
};

// Writing vh20_type_of_lin re-reads the table type, vh06_scaling_20ma, the table index and both
// 32-member columns: 3 + 32 + 32 = 67 references, with vh20_type_of_lin itself included.
inline constexpr NameRange kLinearizationVh20Refresh[] = {
    Name("vh20_type_of_lin"), Name("vh06_scaling_20ma"), Name("vh23_xy_table_index"),
    Family("x_", 1, 32),      Family("y_", 1, 32),
};

// kVh30Refresh and kVh31Refresh point at each other: writing vh30_evaluation_mode re-reads
// vh31_auto_suppr_range, and writing vh31_auto_suppr_range re-reads vh30_evaluation_mode.
inline constexpr NameRange kVh30Refresh[] = {
    Name("vh31_auto_suppr_range"),
};

inline constexpr NameRange kVh31Refresh[] = {
    Name("vh30_evaluation_mode"),
};

// Thirty-one variables are re-read after vh80_operating_mode is written, and the trigger itself is
// among them.
inline constexpr NameRange kOperatingRefresh[] = {
    Name("vh03_application_21"),
    Name("vh10_relay_function"),
    Name("vh11_switch_on_point"),
    Name("vh12_switch_off_point"),
    Name("vh73_mixed_value"),
    Name("vh74_firstechoeff"),
    Name("vh77_mam_both"),
    Name("vh80_operating_mode"),
    Name("vh81_safety_alarm"),
    Name("vh82_no_echo"),
    Name("vh86_within_safety_dist"),
    Name("vh701_intern_tau"),
    Name("vh702_add_tdt_const"),
    Name("vh709_min_s_n_factor"),
    Name("vh718_flank_mode"),
    Name("vh721_firstechofactor"),
    Name("vh724_value"),
    Name("vh725_envelope_stat"),
    Name("vh726_moving_mean"),
    Name("vh731_mam_length"),
    Name("vh732_mam_border"),
    Name("vh741_fill_filter"),
    Name("vh742_empty_filter"),
    Name("vh744_te_alg"),
    Name("vh751_value"),
    Name("vh754_value"),
    Name("vh755_value"),
    Name("vh756_value"),
    Name("vh757_value"),
    Name("vh758_value"),
    Name("vh759_value"),
};

inline constexpr NameRange kThresholdRefresh[] = {
    Name("vh743_max_meas_distance"),
};

// vh82_refresh and vh86_refresh each list only their own trigger, so a write to that variable is
// followed by re-reading the same variable.
inline constexpr NameRange kVh82Refresh[] = {
    Name("vh82_no_echo"),
};

inline constexpr NameRange kVh86Refresh[] = {
    Name("vh86_within_safety_dist"),
};

// This is the widest relation: 78 plain names and no families, re-read after vh95_default_values
// is written. The list contains vh95_default_values and dp_vh00 but no x_ or y_ member.
inline constexpr NameRange kResetRefresh[] = {
    Name("vh01_empty_calibration"),
    Name("vh02_full_calibration"),
    Name("vh03_application_21"),
    Name("vh04_output_damping"),
    Name("vh05_scaling_4ma"),
    Name("vh06_scaling_20ma"),
    Name("vh10_relay_function"),
    Name("vh11_switch_on_point"),
    Name("vh12_switch_off_point"),
    Name("vh20_type_of_lin"),
    Name("vh24_cylinder_diameter"),
    Name("vh25_cylinder_volume"),
    Name("vh26_value"),
    Name("vh27_value"),
    Name("vh30_evaluation_mode"),
    Name("vh33_micro_factor"),
    Name("vh38_ref_echo_over_spill"),
    Name("vh39_offset"),
    Name("vh72_echo_damping_peak_hold"),
    Name("vh73_mixed_value"),
    Name("vh74_firstechoeff"),
    Name("vh77_mam_both"),
    Name("vh80_operating_mode"),
    Name("vh81_safety_alarm"),
    Name("vh82_no_echo"),
    Name("vh83_output_on_lost_echo"),
    Name("vh84_current_low_limit"),
    Name("vh86_within_safety_dist"),
    Name("vh87_safety_distance"),
    Name("vh89_security_locking"),
    Name("vh91_last_diagnostic"),
    Name("vh92_l_b_one_diagnostic"),
    Name("vh95_default_values"),
    Name("vh97_simulation_level"),
    Name("vh98_simulation_measured_parameter"),
    Name("vh99_simulation_current"),
    Name("vha3_unit_after_lin"),
    Name("vha4_material"),
    Name("vh701_intern_tau"),
    Name("vh702_add_tdt_const"),
    Name("vh704_test_mode"),
    Name("vh706_echo_damping_peak_hold"),
    Name("vh707_max_echo_damping"),
    Name("vh709_min_s_n_factor"),
    Name("vh715_reading_curves"),
    Name("vh718_flank_mode"),
    Name("vh721_firstechofactor"),
    Name("vh723_firstecho_off"),
    Name("vh724_value"),
    Name("vh725_envelope_stat"),
    Name("vh726_moving_mean"),
    Name("vh731_mam_length"),
    Name("vh732_mam_border"),
    Name("vh734_hysteresis"),
    Name("vh738_D_A_calibration_4mA"),
    Name("vh739_D_A_calibration_20mA"),
    Name("vh741_fill_filter"),
    Name("vh742_empty_filter"),
    Name("vh743_max_meas_distance"),
    Name("vh744_te_alg"),
    Name("vh745_min_s_n_factor_te"),
    Name("vh746_min_fill_height_for_te"),
    Name("vh747_maximum_peak_camel"),
    Name("vh748_camel_slope"),
    Name("vh749_camel_slope_result"),
    Name("vh751_value"),
    Name("vh754_value"),
    Name("vh755_value"),
    Name("vh756_value"),
    Name("vh757_value"),
    Name("vh758_value"),
    Name("vh759_value"),
    Name("vh761_SearchSameEchoWidth"),
    Name("vh762_SearchBetterEchoWidth"),
    Name("vh763_MaxTendency"),
    Name("vh764_CompareYSame"),
    Name("vh765_CompareYBetter"),
    Name("dp_vh00"),
};

// kVh731Refresh and kVh732Refresh hold the same two names, so writing either vh731_mam_length or
// vh732_mam_border re-reads vh733_mam_both and vh77_mam_both.
inline constexpr NameRange kVh731Refresh[] = {
    Name("vh733_mam_both"),
    Name("vh77_mam_both"),
};

inline constexpr NameRange kVh732Refresh[] = {
    Name("vh733_mam_both"),
    Name("vh77_mam_both"),
};

}  // namespace relation_members

// Each unit relation names the variable that supplies the unit and the span of members measured in
// it. vha3_unit_after_lin also appears in kResetRefresh, so a reset re-reads the customer unit
// variable itself.
inline constexpr UnitRelationDef kUnitRelations[] = {
    {.name = "length_unit", .unit_variable = "vh85_select_distance_unit", .members = relation_members::kLengthUnit},
    {.name = "customer_unit", .unit_variable = "vha3_unit_after_lin", .members = relation_members::kCustomerUnit},
};

// Catalog order; the refreshed variables in the order they are added.
inline constexpr RefreshRelationDef kRefreshRelations[] = {
    {.name = "display_format_refresh", .refreshed = relation_members::kDisplayFormatRefresh, .trigger = "dp_vh00"},
    {.name = "empty_refresh", .refreshed = relation_members::kEmptyRefresh, .trigger = "vh01_empty_calibration"},
    {.name = "full_refresh", .refreshed = relation_members::kFullRefresh, .trigger = "vh02_full_calibration"},
    {.name = "application_refresh",
     .refreshed = relation_members::kApplicationRefresh,
     .trigger = "vh03_application_21"},
    {.name = "linearization_refresh", .refreshed = relation_members::kLinearizationRefresh, .trigger = "activate_sort"},
    {.name = "linearization_vh20_refresh",
     .refreshed = relation_members::kLinearizationVh20Refresh,
     .trigger = "vh20_type_of_lin"},
    {.name = "vh30_refresh", .refreshed = relation_members::kVh30Refresh, .trigger = "vh30_evaluation_mode"},
    {.name = "vh31_refresh", .refreshed = relation_members::kVh31Refresh, .trigger = "vh31_auto_suppr_range"},
    {.name = "operating_refresh", .refreshed = relation_members::kOperatingRefresh, .trigger = "vh80_operating_mode"},
    {.name = "threshold_refresh",
     .refreshed = relation_members::kThresholdRefresh,
     .trigger = "vh84_current_low_limit"},
    {.name = "vh82_refresh", .refreshed = relation_members::kVh82Refresh, .trigger = "vh82_no_echo"},
    {.name = "vh86_refresh", .refreshed = relation_members::kVh86Refresh, .trigger = "vh86_within_safety_dist"},
    {.name = "reset_refresh", .refreshed = relation_members::kResetRefresh, .trigger = "vh95_default_values"},
    {.name = "vh731_refresh", .refreshed = relation_members::kVh731Refresh, .trigger = "vh731_mam_length"},
    {.name = "vh732_refresh", .refreshed = relation_members::kVh732Refresh, .trigger = "vh732_mam_border"},
};

// The relation names in catalog order, with their lookup tables.
inline constexpr auto kUnitRelationNameRanges = RowNames(kUnitRelations);
// ComputeRefreshSpecifier and ComputeUnitSpecifier use the position found among these names
// directly as an index into kRefreshRelations and kUnitRelations, so each name's position has to
// equal its row's index.
inline constexpr auto kRefreshRelationNameRanges = RowNames(kRefreshRelations);
using UnitRelationNames = ExpandedNames<kUnitRelationNameRanges>;
using RefreshRelationNames = ExpandedNames<kRefreshRelationNameRanges>;

}  // namespace qvsmrw
