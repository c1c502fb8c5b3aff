// The item catalog: every item of the device description, kind by kind, in catalog order.
// The Init operations register them in this order; the dispatchers look names up among them.
#pragma once

#include <array>
#include <cstdint>

#include "model/defs.hpp"
#include "model/names.hpp"

namespace qvsmrw::catalog {

inline constexpr NameRange kVariables[] = {
    Name("unique_device_type_code"),
    Name("rosemount_model_code"),
    Name("rosemount_analytical_model_code"),
    Name("kayray_model_code"),
    Name("micro_motion_model_code"),
    Name("units_code"),
    Name("transfer_function_code"),
    Name("material_code"),
    Name("alarm_selection_code"),
    Name("write_protect_code"),
    Name("company_identification_code"),
    Name("burst_mode_control_code"),
    Name("physical_signaling_codes"),
    Name("flag_assignment"),
    Name("operating_mode_code"),
    Name("analog_output_numbers_code"),
    Name("response_code"),
    Name("comm_status"),
    Name("device_status"),
    Name("manufacturer_id"),
    Name("device_type"),
    Name("request_preambles"),
    Name("universal_revision"),
    Name("transmitter_revision"),
    Name("software_revision"),
    Name("hardware_revision"),
    Name("physical_signaling_code"),
    Name("device_flags"),
    Name("device_id"),
    Name("polling_address"),
    Name("tag"),
    Name("message"),
    Name("descriptor"),
    Name("date"),
    Name("write_protect"),
    Name("private_label_distributor"),
    Name("final_assembly_number"),
    Name("response_preambles"),
    Name("burst_command_number"),
    Name("burst_mode_select"),
    Name("xmtr_specific_status_0"),
    Name("xmtr_specific_status_1"),
    Name("xmtr_specific_status_2"),
    Name("xmtr_specific_status_3"),
    Name("xmtr_specific_status_4"),
    Name("percent_range"),
    Name("output_transfer_function"),
    Name("sensor_unit"),
    Name("sensor_upper_limit"),
    Name("sensor_lower_limit"),
    Name("sensor_minimum_span"),
    Name("sensor_serial_number"),
    Name("output_current"),
    Name("disp_format_dist"),
    Name("disp_format_vol"),
    Name("vh00_measured_parameter"),
    Name("dp_vh00"),
    Name("vh01_empty_calibration"),
    Name("vh02_full_calibration"),
    Name("vh03_application"),
    Name("vh04_output_damping"),
    Name("vh05_scaling_4ma"),
    Name("vh06_scaling_20ma"),
    Name("vh07_echo_damping"),
    Name("vh08_fill_distance"),
    Name("vh09_fill_height"),
    Name("vh10_relay_function"),
    Name("vh11_switch_on_point"),
    Name("vh12_switch_off_point"),
    Name("vh20_type_of_lin"),
    Name("vh21_x_value_for_automatic"),
    Family("x_", 1, 32),
    Family("y_", 1, 32),
    Name("vh23_xy_table_index"),
    Name("vh24_cylinder_diameter"),
    Name("vh25_cylinder_volume"),
    Name("vh26_value"),
    Name("vh27_value"),
    Name("activate_sort"),
    Name("vh30_evaluation_mode"),
    Name("vh31_auto_suppr_range"),
    Name("vh32_window_suppression"),
    Name("vh33_micro_factor"),
    Name("vh38_ref_echo_over_spill"),
    Name("vh39_offset"),
    Name("vh71_mixed_value"),
    Name("vh72_echo_damping_peak_hold"),
    Name("vh73_mixed_value"),
    Name("vh74_firstechoeff"),
    Name("vh75_ref_x"),
    Name("vh76_ref_y"),
    Name("vh77_mam_both"),
    Name("vh78_maximum_peak"),
    Name("vh79_algorithm_and_hw"),
    Name("vh701_intern_tau"),
    Name("vh702_add_tdt_const"),
    Name("vh703_tab_values"),
    Name("vh704_test_mode"),
    Name("vh705_echo_damping_2"),
    Name("vh706_echo_damping_peak_hold"),
    Name("vh707_max_echo_damping"),
    Name("vh708_s_n_factor"),
    Name("vh709_min_s_n_factor"),
    Name("vh713_powerfail_counter"),
    Name("vh714_com_dev_sw_nr"),
    Name("vh715_reading_curves"),
    Name("vh716_response_to_vh715"),
    Name("vh717_algorithm_and_hw"),
    Name("vh718_flank_mode"),
    Name("vh719_module_offset"),
    Name("vh721_firstechofactor"),
    Name("vh722_firstechoeff"),
    Name("vh723_firstecho_off"),
    Name("vh724_value"),
    Name("vh725_envelope_stat"),
    Name("vh726_moving_mean"),
    Name("vh727_cycle_time"),
    Name("vh728_log_voltage"),
    Name("vh729_log_pwm"),
    Name("vh731_mam_length"),
    Name("vh732_mam_border"),
    Name("vh733_mam_both"),
    Name("vh734_hysteresis"),
    Name("vh735_z_distance"),
    Name("vh736_reference_peaks"),
    Name("vh737_value"),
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
    Name("vh752_antenna"),
    Name("vh754_value"),
    Name("vh755_value"),
    Name("vh756_value"),
    Name("vh757_value"),
    Name("vh758_value"),
    Name("vh759_value"),
    Name("vh80_operating_mode"),
    Name("vh81_safety_alarm"),
    Name("vh82_no_echo"),
    Name("vh83_output_on_lost_echo"),
    Name("vh84_current_low_limit"),
    Name("vh85_select_distance_unit"),
    Name("vh86_within_safety_dist"),
    Name("vh87_safety_distance"),
    Name("vh89_security_locking"),
    Name("vh90_diagnostic_code"),
    Name("vh91_last_diagnostic"),
    Name("vh92_l_b_one_diagnostic"),
    Name("vh93_instr_and_softw_no"),
    Name("vh94_rackbus"),
    Name("vh95_default_values"),
    Name("vh96_optimize_sensor_value"),
    Name("vh97_simulation_level"),
    Name("vh98_simulation_measured_parameter"),
    Name("vh99_simulation_current"),
    Name("vha3_unit_after_lin"),
    Name("vha4_material"),
    Name("variable_array_index"),
    Name("service_variable_array_index"),
    Name("sort_index"),
    Name("unit_code"),
    Name("vh03_application_21"),
    Name("vh761_SearchSameEchoWidth"),
    Name("vh762_SearchBetterEchoWidth"),
    Name("vh763_MaxTendency"),
    Name("vh764_CompareYSame"),
    Name("vh765_CompareYBetter"),
    Name("vh771_StateOfCellMachine"),
    Name("vh772_ResultDistance"),
    Name("vh773_ActTendencyResultEcho"),
    Name("vh774_SumTendencyResultEcho"),
    Name("vh775_NormalAlgDistance"),
    Name("vh776_ActTendencyNormalAlgEcho"),
    Name("vh777_SumTendencyNormalAlgEcho"),
    Name("vh778_CompareYResultEcho"),
    Name("vh779_CompareYStandingEchosNumber"),
    Name("__QVS__DynAvailTime"),
    Name("__QVS__StaticAvailTime"),
    Name("__QVS__RefreshOnConnect"),
    Name("__QVS__InterfaceVersion"),
};

struct CommandEntry {
  Text name;
  std::int16_t number;
};

inline constexpr CommandEntry kCommandEntries[] = {
    {"read_unique_identifier", 0},
    {"read_pv", 1},
    {"read_pv_current_and_percent_range", 2},
    {"read_dynamic_variables_and_pv_current", 3},
    {"write_polling_address", 6},
    {"read_unique_identifier_with_tag", 11},
    {"read_message", 12},
    {"read_tag_descriptor_date", 13},
    {"read_pv_sensor_info", 14},
    {"read_pv_output_info", 15},
    {"read_final_assembly_number", 16},
    {"write_message", 17},
    {"write_tag_descriptor_date", 18},
    {"write_final_assembly_number", 19},
    {"write_pv_damping_value", 34},
    {"write_pv_range_values", 35},
    {"reset_configuration_change_flag", 38},
    {"write_pv_units", 44},
    {"read_additional_transmitter_status", 48},
    {"write_pv_sensor_serial_number", 49},
    {"write_number_of_response_preambles", 59},
    {"write_burst_command_number", 108},
    {"burst_mode_control", 109},
    {"read_member_of_xy_table", 130},
    {"write_member_of_xy_table", 131},
    {"read_member_of_service_variable_array", 136},
    {"write_member_of_service_variable_array", 137},
    {"read_display_format", 142},
    {"activate_sort_of_table", 143},
    {"read_member_of_variable_array_with_unit", 144},
    {"write_member_of_variable_array_with_unit", 145},
};

constexpr auto CommandNames() {
  std::array<NameRange, std::size(kCommandEntries)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = Name(kCommandEntries[i].name);
  return names;
}
inline constexpr auto kCommands = CommandNames();

inline constexpr NameRange kMenus[] = {
    Name("Main_function"), Name("Relais"), Name("Linearization"), Name("Echo_parameter"),
    Name("customer_service"), Family("service_level_", 0, 5), Name("Service_parameter"),
    Name("Configuration"), Name("Diagnostic"), Name("Setup"), Name("Hart_specific"), Name("device_data"),
    Name("matrix_parameters"), Name("upload_variables"), Name("hot_key"), Name("root_menu"),
    Name("offline_root_menu"), Family("service_level_", 6, 7), Name("UPLOAD_MENU_DTM"),
    Name("__QVS__connection_menu"), Name("menu_Observe"), Name("menu_Diagnosis"), Name("menu_Header"),
    Name("menu_Print_Online"), Name("menu_Print_Offline"), Name("menu_Reset"), Name("menu_Lock"),
    Name("menu_Simulation"),
};

inline constexpr NameRange kMethods[] = {
    Name("abort_calibration"), Name("abort_countdown_TDT"), Name("calib_current_4ma"), Name("calib_current_20ma"),
    Name("send_lin_info"), Name("send_automatic_info"), Name("send_info"), Name("send_info_vh30"),
    Name("sim_level"), Name("sim_volume"), Name("sim_current"), Name("tdt_watch"),
    Name("toggle_activate_variable"), Name("__QVS__ResetCCFMethod"),
};

// Unit relations (kind 6) come first, then refresh relations (kind 5).
inline constexpr NameRange kUnitRelations[] = {Name("length_unit"), Name("customer_unit")};
inline constexpr NameRange kRefreshRelations[] = {
    Name("display_format_refresh"), Name("empty_refresh"), Name("full_refresh"), Name("application_refresh"),
    Name("linearization_refresh"), Name("linearization_vh20_refresh"), Name("vh30_refresh"), Name("vh31_refresh"),
    Name("operating_refresh"), Name("threshold_refresh"), Name("vh82_refresh"), Name("vh86_refresh"),
    Name("reset_refresh"), Name("vh731_refresh"), Name("vh732_refresh"),
};

inline constexpr NameRange kArrays[] = {Name("xy_table"), Name("dynamic_variables"), Name("variable_array"),
                                        Name("service_variable_array"), Name("sort_array")};

inline constexpr NameRange kCollections[] = {Family("xy", 1, 32, 2), Name("var_collection_level"),
                                             Name("DTMData")};

using Variables = ExpandedNames<kVariables>;
using Commands = ExpandedNames<kCommands>;
using Menus = ExpandedNames<kMenus>;
using Methods = ExpandedNames<kMethods>;
using UnitRelations = ExpandedNames<kUnitRelations>;
using RefreshRelations = ExpandedNames<kRefreshRelations>;
using Arrays = ExpandedNames<kArrays>;
using Collections = ExpandedNames<kCollections>;

static_assert(Variables::kCount == 251);
static_assert(Commands::kCount == 31);
static_assert(Menus::kCount == 34);
static_assert(Methods::kCount == 14);
static_assert(UnitRelations::kCount == 2 && RefreshRelations::kCount == 15);
static_assert(Arrays::kCount == 5);
static_assert(Collections::kCount == 34);

}  // namespace qvsmrw::catalog
