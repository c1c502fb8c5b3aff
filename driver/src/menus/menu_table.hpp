// The menus, in catalog order, each with its label and items in display order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "model/conditions.hpp"
#include "model/defs.hpp"
#include "model/names.hpp"

namespace qvsmrw {

namespace menu_items {

// Ten items, appended by BuildMenu in the order listed, which is their display order.
inline constexpr MenuItemDef kMainFunction[] = {
    V("vh00_measured_parameter"), V("vh01_empty_calibration"), V("vh02_full_calibration"), V("vh03_application_21"),
    V("vh04_output_damping"),     V("vh05_scaling_4ma"),       V("vh06_scaling_20ma"),     V("vh07_echo_damping"),
    V("vh08_fill_distance"),      V("vh09_fill_height"),
};

inline constexpr MenuItemDef kRelais[] = {
    V("vh10_relay_function"),
    V("vh11_switch_on_point"),
    V("vh12_switch_off_point"),
};

// The two families are expanded in full, one after the other, so all 32 x_ items come before the
// first y_ item. The built menu has 72 items: four single rows, 64 family items, then four more
// single rows.
inline constexpr MenuItemDef kLinearization[] = {
    V("vh20_type_of_lin"),
    V("activate_sort"),
    V("vh23_xy_table_index"),
    V("vh21_x_value_for_automatic"),
    VFamily(Family("x_", 1, 32)),
    VFamily(Family("y_", 1, 32)),
    V("vh24_cylinder_diameter"),
    V("vh25_cylinder_volume"),
    V("vh26_value"),
    V("vh27_value"),
};

inline constexpr MenuItemDef kEchoParameter[] = {
    V("vh30_evaluation_mode"),     Meth("tdt_watch"), V("vh32_window_suppression"), V("vh33_micro_factor"),
    V("vh38_ref_echo_over_spill"), V("vh39_offset"),
};

inline constexpr MenuItemDef kCustomerService[] = {
    V("vh71_mixed_value"),
    V("vh72_echo_damping_peak_hold"),
    V("vh73_mixed_value"),
    V("vh74_firstechoeff"),
    V("vh75_ref_x"),
    V("vh76_ref_y"),
    V("vh77_mam_both"),
    V("vh78_maximum_peak"),
    V("vh79_algorithm_and_hw"),
};

// This and the other service level lists are reached through kServiceLevels by their menu names.
inline constexpr MenuItemDef kServiceLevel0[] = {
    V("vh701_intern_tau"),       V("vh702_add_tdt_const"),  V("vh703_tab_values"),
    V("vh704_test_mode"),        V("vh705_echo_damping_2"), V("vh706_echo_damping_peak_hold"),
    V("vh707_max_echo_damping"), V("vh708_s_n_factor"),     V("vh709_min_s_n_factor"),
};

inline constexpr MenuItemDef kServiceLevel1[] = {
    V("vh713_powerfail_counter"), V("vh714_com_dev_sw_nr"), V("vh715_reading_curves"), V("vh716_response_to_vh715"),
    V("vh717_algorithm_and_hw"),  V("vh718_flank_mode"),    V("vh719_module_offset"),
};

inline constexpr MenuItemDef kServiceLevel2[] = {
    V("vh721_firstechofactor"), V("vh722_firstechoeff"),  V("vh723_firstecho_off"),
    V("vh724_value"),           V("vh725_envelope_stat"), V("vh726_moving_mean"),
    V("vh727_cycle_time"),      V("vh728_log_voltage"),   V("vh729_log_pwm"),
};

inline constexpr MenuItemDef kServiceLevel3[] = {
    V("vh731_mam_length"), V("vh732_mam_border"),     V("vh733_mam_both"),
    V("vh734_hysteresis"), V("vh735_z_distance"),     V("vh736_reference_peaks"),
    V("vh737_value"),      Meth("calib_current_4ma"), Meth("calib_current_20ma"),
};

inline constexpr MenuItemDef kServiceLevel4[] = {
    V("vh741_fill_filter"),        V("vh742_empty_filter"),
    V("vh743_max_meas_distance"),  V("vh744_te_alg"),
    V("vh745_min_s_n_factor_te"),  V("vh746_min_fill_height_for_te"),
    V("vh747_maximum_peak_camel"), V("vh748_camel_slope"),
    V("vh749_camel_slope_result"),
};

// Row 5 has no variable at column 3.
inline constexpr MenuItemDef kServiceLevel5[] = {
    V("vh751_value"), V("vh752_antenna"), V("vh754_value"), V("vh755_value"),
    V("vh756_value"), V("vh757_value"),   V("vh758_value"), V("vh759_value"),
};

// The service levels only once the service access code is entered, the customer menu otherwise.
inline constexpr MenuItemDef kServiceLevels[] = {
    M("service_level_0"), M("service_level_1"), M("service_level_2"), M("service_level_3"),
    M("service_level_4"), M("service_level_5"), M("service_level_6"), M("service_level_7"),
};
// The else branch of kServiceParameter.
inline constexpr MenuItemDef kCustomerServiceOnly[] = {M("customer_service")};
// Service_parameter has this single IfElse row. BuildMenu checks kServiceAccessOpen once, while
// building, so the built menu holds either the eight service-level menus or customer_service
// alone, never both, and the choice stays fixed until the menu is built again.
inline constexpr MenuItemDef kServiceParameter[] = {
    {.form = MenuItemForm::IfElse,
     .rule = &kServiceAccessOpen,
     .then_items = kServiceLevels,
     .else_items = kCustomerServiceOnly},
};

// Nine variables, shown in the order listed.
inline constexpr MenuItemDef kConfiguration[] = {
    V("vh80_operating_mode"),      V("vh81_safety_alarm"),      V("vh82_no_echo"),
    V("vh83_output_on_lost_echo"), V("vh84_current_low_limit"), V("vh85_select_distance_unit"),
    V("vh86_within_safety_dist"),  V("vh87_safety_distance"),   V("vh89_security_locking"),
};

// Seven variables followed by the three simulation entries, which kSimulation also lists.
inline constexpr MenuItemDef kDiagnostic[] = {
    V("vh90_diagnostic_code"), V("vh91_last_diagnostic"), V("vh92_l_b_one_diagnostic"),    V("vh93_instr_and_softw_no"),
    V("vh94_rackbus"),         V("vh95_default_values"),  V("vh96_optimize_sensor_value"), Meth("sim_level"),
    Meth("sim_volume"),        Meth("sim_current"),
};

// tag is also the first item of device_data and the header.
inline constexpr MenuItemDef kSetup[] = {
    V("tag"),
    V("vha3_unit_after_lin"),
    V("vha4_material"),
};

// The same variables that commands 6, 59, 109 and 108 write, in that order.
inline constexpr MenuItemDef kHartSpecific[] = {
    V("polling_address"),
    V("response_preambles"),
    V("burst_mode_select"),
    V("burst_command_number"),
};

// tag, descriptor, message and date are the variables commands 13 and 18 carry; device_id and the
// revisions come from the command 0 reply.
inline constexpr MenuItemDef kDeviceData[] = {
    V("tag"),
    V("dp_vh00"),
    V("descriptor"),
    V("message"),
    V("date"),
    V("device_id"),
    V("universal_revision"),
    V("transmitter_revision"),
    V("software_revision"),
    V("hardware_revision"),
};

// The names must match kMenus rows exactly, case included: Main_function and Relais here, but
// matrix_parameters in lower case.
inline constexpr MenuItemDef kMatrixParameters[] = {
    M("Main_function"),     M("Relais"),        M("Linearization"), M("Echo_parameter"),
    M("Service_parameter"), M("Configuration"), M("Diagnostic"),    M("Setup"),
};

// xy_table[i].X then xy_table[i].Y for i = 1..32, each at its own source line.
inline constexpr MenuItemDef kUploadVariables[] = {
    V("vh80_operating_mode"),
    V("vh03_application_21"),
    V("vh85_select_distance_unit"),
    {.form = MenuItemForm::ArrayPathFamily,
     .name = "xy_table",
     .family = Family("", 1, 32),
     .member = "X",
     .member2 = "Y",
     .pos = {SourceFile::Kzt13x21, 489, 25}},
    V("vh24_cylinder_diameter"),
    V("vh25_cylinder_volume"),
    V("activate_sort"),
    V("vh20_type_of_lin"),
    V("vh01_empty_calibration"),
    V("vh02_full_calibration"),
    V("vh05_scaling_4ma"),
    V("vh06_scaling_20ma"),
    V("vh12_switch_off_point"),
    V("vh11_switch_on_point"),
};

// Five entries, each also listed in kMainFunction, kLinearization or kConfiguration.
inline constexpr MenuItemDef kHotKey[] = {
    V("vh03_application_21"),    V("vh80_operating_mode"),   V("vh20_type_of_lin"),
    V("vh01_empty_calibration"), V("vh02_full_calibration"),
};

// The last row is dynamic_variables[1].DIGITAL_VALUE with qualifier 0 switched on. It has a
// constant index and no index variable, and it is resolved while the menu is built.
inline constexpr MenuItemDef kRootMenu[] = {
    M("matrix_parameters"),
    M("device_data"),
    M("Hart_specific"),
    {.form = MenuItemForm::ArrayPath,
     .name = "dynamic_variables",
     .index = 1,
     .member = "DIGITAL_VALUE",
     .pos = {SourceFile::Kzt13x20, 5698, 30},
     .qualifier = 0},
};

// Same items as kRootMenu; only the position passed for the array path differs.
inline constexpr MenuItemDef kOfflineRootMenu[] = {
    M("matrix_parameters"),
    M("device_data"),
    M("Hart_specific"),
    {.form = MenuItemForm::ArrayPath,
     .name = "dynamic_variables",
     .index = 1,
     .member = "DIGITAL_VALUE",
     .pos = {SourceFile::Kzt13x20, 5710, 30},
     .qualifier = 0},
};

// Within these tables, reached only through kServiceLevels, so only when the service access rule
// holds at build time.
inline constexpr MenuItemDef kServiceLevel6[] = {
    V("vh761_SearchSameEchoWidth"), V("vh762_SearchBetterEchoWidth"), V("vh763_MaxTendency"),
    V("vh764_CompareYSame"),        V("vh765_CompareYBetter"),
};

// Like kServiceLevel6, reached only through kServiceLevels.
inline constexpr MenuItemDef kServiceLevel7[] = {
    V("vh771_StateOfCellMachine"),       V("vh772_ResultDistance"),     V("vh773_ActTendencyResultEcho"),
    V("vh774_SumTendencyResultEcho"),    V("vh775_NormalAlgDistance"),  V("vh776_ActTendencyNormalAlgEcho"),
    V("vh777_SumTendencyNormalAlgEcho"), V("vh778_CompareYResultEcho"), V("vh779_CompareYStandingEchosNumber"),
};

// Referenced by kPrintOffline.
inline constexpr MenuItemDef kUploadMenuDtm[] = {
    V("tag"),
    V("descriptor"),
    V("message"),
    V("date"),
};

// Two members of the DTMData collection, the second with qualifier 1, then three plain variables.
inline constexpr MenuItemDef kConnectionMenu[] = {
    {.form = MenuItemForm::CollectionPath, .name = "DTMData", .member = "TAG"},
    {.form = MenuItemForm::CollectionPath, .name = "DTMData", .member = "ADDRESSNr", .qualifier = 1},
    V("__QVS__DynAvailTime"),
    V("__QVS__StaticAvailTime"),
    V("__QVS__RefreshOnConnect"),
};

// Two variables, output current first.
inline constexpr MenuItemDef kObserve[] = {
    V("output_current"),
    V("vh00_measured_parameter"),
};

// The first four status variables of the command 48 reply, after device_status, which every reply
// carries.
inline constexpr MenuItemDef kDiagnosis[] = {
    Meth("__QVS__ResetCCFMethod"), V("device_status"),          V("xmtr_specific_status_0"),
    V("xmtr_specific_status_1"),   V("xmtr_specific_status_2"), V("xmtr_specific_status_3"),
};

// Seven variables, shown in the order listed.
inline constexpr MenuItemDef kHeader[] = {
    V("device_type"),          V("software_revision"),     V("tag"), V("vh00_measured_parameter"), V("output_current"),
    V("vh90_diagnostic_code"), V("vh89_security_locking"),
};

// Two submenus, listed by their kMenus names.
inline constexpr MenuItemDef kPrintOnline[] = {
    M("matrix_parameters"),
    M("device_data"),
};

// The offline print menu holds only UPLOAD_MENU_DTM.
inline constexpr MenuItemDef kPrintOffline[] = {M("UPLOAD_MENU_DTM")};
// A single variable; vh95_default_values also appears in kDiagnostic.
inline constexpr MenuItemDef kReset[] = {V("vh95_default_values")};
// A single variable, also shown in the configuration menu and the header.
inline constexpr MenuItemDef kLock[] = {V("vh89_security_locking")};

// The same three entries that close kDiagnostic.
inline constexpr MenuItemDef kSimulation[] = {
    Meth("sim_level"),
    Meth("sim_volume"),
    Meth("sim_current"),
};

}  // namespace menu_items

// One row per menu in catalog order; MenuNames looks rows up by their names. A label of
// std::nullopt, as for the two print menus, skips SetLabel, while a label made only of spaces, as
// for upload_variables, is still set.
inline constexpr MenuDef kMenus[] = {
    {.name = "Main_function", .label = "CALIBRATION|049GRUNDABGLEICH", .items = menu_items::kMainFunction},
    {.name = "Relais", .label = "RELAYS|049RELAIS", .items = menu_items::kRelais},
    {.name = "Linearization", .label = "LINEARIZATION|049LINEARISIERUNG", .items = menu_items::kLinearization},
    {.name = "Echo_parameter", .label = "EXTENDED CAL.|049ERWEIT. ABGLEICH", .items = menu_items::kEchoParameter},
    {.name = "customer_service", .label = "SERVICE|049SERVICE", .items = menu_items::kCustomerService},
    {.name = "service_level_0", .label = "SERVICE 0", .items = menu_items::kServiceLevel0},
    {.name = "service_level_1", .label = "SERVICE 1", .items = menu_items::kServiceLevel1},
    {.name = "service_level_2", .label = "SERVICE 2", .items = menu_items::kServiceLevel2},
    {.name = "service_level_3", .label = "SERVICE 3", .items = menu_items::kServiceLevel3},
    {.name = "service_level_4", .label = "SERVICE 4", .items = menu_items::kServiceLevel4},
    {.name = "service_level_5", .label = "SERVICE 5", .items = menu_items::kServiceLevel5},
    {.name = "Service_parameter", .label = "SERVICE|049SERVICE", .items = menu_items::kServiceParameter},
    {.name = "Configuration", .label = "MAIN PARAMETER|049HAUPTPARAMETER", .items = menu_items::kConfiguration},
    {.name = "Diagnostic", .label = "SERVICE/SIMULATE |049SERVICE/SIMULAT.", .items = menu_items::kDiagnostic},
    {.name = "Setup", .label = "SETUP|049SETUP", .items = menu_items::kSetup},
    {.name = "Hart_specific", .label = "HART output|049HART-Ausgang", .items = menu_items::kHartSpecific},
    {.name = "device_data", .label = "Device data|049Gerätedaten", .items = menu_items::kDeviceData},
    {.name = "matrix_parameters",
     .label = "Matrix group sel.|049Matrixgruppenwahl",
     .items = menu_items::kMatrixParameters},
    {.name = "upload_variables", .label = "      ", .items = menu_items::kUploadVariables},
    {.name = "hot_key", .label = "HotKey", .items = menu_items::kHotKey},
    {.name = "root_menu", .label = "Online|fr|Exploitation|de|Online|kt|onnrainn", .items = menu_items::kRootMenu},
    {.name = "offline_root_menu", .label = "Offline", .items = menu_items::kOfflineRootMenu},
    {.name = "service_level_6", .label = "SERVICE 6", .items = menu_items::kServiceLevel6},
    {.name = "service_level_7", .label = "SERVICE 7", .items = menu_items::kServiceLevel7},
    {.name = "UPLOAD_MENU_DTM", .label = "Offline", .items = menu_items::kUploadMenuDtm},
    {.name = "__QVS__connection_menu", .label = "Communication|de|Kommunikation", .items = menu_items::kConnectionMenu},
    {.name = "menu_Observe", .label = "Observe", .items = menu_items::kObserve},
    {.name = "menu_Diagnosis", .label = "Diagnosis", .items = menu_items::kDiagnosis},
    {.name = "menu_Header", .label = "Header", .items = menu_items::kHeader},
    {.name = "menu_Print_Online", .label = std::nullopt, .items = menu_items::kPrintOnline},
    {.name = "menu_Print_Offline", .label = std::nullopt, .items = menu_items::kPrintOffline},
    {.name = "menu_Reset", .label = "Reset", .items = menu_items::kReset},
    {.name = "menu_Lock",
     .label = "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO",
     .items = menu_items::kLock},
    {.name = "menu_Simulation", .label = "Simulation", .items = menu_items::kSimulation},
};

// The menu names in catalog order, with their lookup table.
inline constexpr auto kMenuNameRanges = RowNames(kMenus);
using MenuNames = ExpandedNames<kMenuNameRanges>;

}  // namespace qvsmrw
