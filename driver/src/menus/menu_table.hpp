// The 34 menus, in catalog order, each with its label and items in display order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "model/defs.hpp"
#include "model/conditions.hpp"

namespace qvsmrw {

namespace menu_items {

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
inline constexpr MenuItemDef kServiceParameter[] = {
    {.form = MenuItemForm::IfElse, .rule = &kServiceAccessOpen, .count = 8, .count2 = 1},
    M("service_level_0"),
    M("service_level_1"),
    M("service_level_2"),
    M("service_level_3"),
    M("service_level_4"),
    M("service_level_5"),
    M("service_level_6"),
    M("service_level_7"),
    M("customer_service"),
};

inline constexpr MenuItemDef kConfiguration[] = {
    V("vh80_operating_mode"),      V("vh81_safety_alarm"),      V("vh82_no_echo"),
    V("vh83_output_on_lost_echo"), V("vh84_current_low_limit"), V("vh85_select_distance_unit"),
    V("vh86_within_safety_dist"),  V("vh87_safety_distance"),   V("vh89_security_locking"),
};

inline constexpr MenuItemDef kDiagnostic[] = {
    V("vh90_diagnostic_code"), V("vh91_last_diagnostic"), V("vh92_l_b_one_diagnostic"),    V("vh93_instr_and_softw_no"),
    V("vh94_rackbus"),         V("vh95_default_values"),  V("vh96_optimize_sensor_value"), Meth("sim_level"),
    Meth("sim_volume"),        Meth("sim_current"),
};

inline constexpr MenuItemDef kSetup[] = {
    V("tag"),
    V("vha3_unit_after_lin"),
    V("vha4_material"),
};

inline constexpr MenuItemDef kHartSpecific[] = {
    V("polling_address"),
    V("response_preambles"),
    V("burst_mode_select"),
    V("burst_command_number"),
};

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

inline constexpr MenuItemDef kHotKey[] = {
    V("vh03_application_21"),    V("vh80_operating_mode"),   V("vh20_type_of_lin"),
    V("vh01_empty_calibration"), V("vh02_full_calibration"),
};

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

inline constexpr MenuItemDef kServiceLevel6[] = {
    V("vh761_SearchSameEchoWidth"), V("vh762_SearchBetterEchoWidth"), V("vh763_MaxTendency"),
    V("vh764_CompareYSame"),        V("vh765_CompareYBetter"),
};

inline constexpr MenuItemDef kServiceLevel7[] = {
    V("vh771_StateOfCellMachine"),       V("vh772_ResultDistance"),     V("vh773_ActTendencyResultEcho"),
    V("vh774_SumTendencyResultEcho"),    V("vh775_NormalAlgDistance"),  V("vh776_ActTendencyNormalAlgEcho"),
    V("vh777_SumTendencyNormalAlgEcho"), V("vh778_CompareYResultEcho"), V("vh779_CompareYStandingEchosNumber"),
};

inline constexpr MenuItemDef kUploadMenuDtm[] = {
    V("tag"),
    V("descriptor"),
    V("message"),
    V("date"),
};

inline constexpr MenuItemDef kConnectionMenu[] = {
    {.form = MenuItemForm::CollectionPath, .name = "DTMData", .member = "TAG"},
    {.form = MenuItemForm::CollectionPath, .name = "DTMData", .member = "ADDRESSNr", .qualifier = 1},
    V("__QVS__DynAvailTime"),
    V("__QVS__StaticAvailTime"),
    V("__QVS__RefreshOnConnect"),
};

inline constexpr MenuItemDef kObserve[] = {
    V("output_current"),
    V("vh00_measured_parameter"),
};

inline constexpr MenuItemDef kDiagnosis[] = {
    Meth("__QVS__ResetCCFMethod"), V("device_status"),          V("xmtr_specific_status_0"),
    V("xmtr_specific_status_1"),   V("xmtr_specific_status_2"), V("xmtr_specific_status_3"),
};

inline constexpr MenuItemDef kHeader[] = {
    V("device_type"),          V("software_revision"),     V("tag"), V("vh00_measured_parameter"), V("output_current"),
    V("vh90_diagnostic_code"), V("vh89_security_locking"),
};

inline constexpr MenuItemDef kPrintOnline[] = {
    M("matrix_parameters"),
    M("device_data"),
};

inline constexpr MenuItemDef kPrintOffline[] = {M("UPLOAD_MENU_DTM")};
inline constexpr MenuItemDef kReset[] = {V("vh95_default_values")};
inline constexpr MenuItemDef kLock[] = {V("vh89_security_locking")};

inline constexpr MenuItemDef kSimulation[] = {
    Meth("sim_level"),
    Meth("sim_volume"),
    Meth("sim_current"),
};

}  // namespace menu_items

inline constexpr MenuDef kMenus[] = {
    {"Main_function", "CALIBRATION|049GRUNDABGLEICH", menu_items::kMainFunction},
    {"Relais", "RELAYS|049RELAIS", menu_items::kRelais},
    {"Linearization", "LINEARIZATION|049LINEARISIERUNG", menu_items::kLinearization},
    {"Echo_parameter", "EXTENDED CAL.|049ERWEIT. ABGLEICH", menu_items::kEchoParameter},
    {"customer_service", "SERVICE|049SERVICE", menu_items::kCustomerService},
    {"service_level_0", "SERVICE 0", menu_items::kServiceLevel0},
    {"service_level_1", "SERVICE 1", menu_items::kServiceLevel1},
    {"service_level_2", "SERVICE 2", menu_items::kServiceLevel2},
    {"service_level_3", "SERVICE 3", menu_items::kServiceLevel3},
    {"service_level_4", "SERVICE 4", menu_items::kServiceLevel4},
    {"service_level_5", "SERVICE 5", menu_items::kServiceLevel5},
    {"Service_parameter", "SERVICE|049SERVICE", menu_items::kServiceParameter},
    {"Configuration", "MAIN PARAMETER|049HAUPTPARAMETER", menu_items::kConfiguration},
    {"Diagnostic", "SERVICE/SIMULATE |049SERVICE/SIMULAT.", menu_items::kDiagnostic},
    {"Setup", "SETUP|049SETUP", menu_items::kSetup},
    {"Hart_specific", "HART output|049HART-Ausgang", menu_items::kHartSpecific},
    {"device_data", "Device data|049Gerätedaten", menu_items::kDeviceData},
    {"matrix_parameters", "Matrix group sel.|049Matrixgruppenwahl", menu_items::kMatrixParameters},
    {"upload_variables", "      ", menu_items::kUploadVariables},
    {"hot_key", "HotKey", menu_items::kHotKey},
    {"root_menu", "Online|fr|Exploitation|de|Online|kt|onnrainn", menu_items::kRootMenu},
    {"offline_root_menu", "Offline", menu_items::kOfflineRootMenu},
    {"service_level_6", "SERVICE 6", menu_items::kServiceLevel6},
    {"service_level_7", "SERVICE 7", menu_items::kServiceLevel7},
    {"UPLOAD_MENU_DTM", "Offline", menu_items::kUploadMenuDtm},
    {"__QVS__connection_menu", "Communication|de|Kommunikation", menu_items::kConnectionMenu},
    {"menu_Observe", "Observe", menu_items::kObserve},
    {"menu_Diagnosis", "Diagnosis", menu_items::kDiagnosis},
    {"menu_Header", "Header", menu_items::kHeader},
    {"menu_Print_Online", std::nullopt, menu_items::kPrintOnline},
    {"menu_Print_Offline", std::nullopt, menu_items::kPrintOffline},
    {"menu_Reset", "Reset", menu_items::kReset},
    {"menu_Lock", "|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", menu_items::kLock},
    {"menu_Simulation", "Simulation", menu_items::kSimulation},
};

// Items a menu shows, families expanded; an IfElse counts the larger of its two branches once.
constexpr std::size_t MenuItemCount(std::span<const MenuItemDef> items) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemDef& item = items[i];
    const std::size_t family = item.family.last - item.family.first + 1u;
    switch (item.form) {
      case MenuItemForm::PlainFamily:
        n += family;
        break;
      case MenuItemForm::ArrayPathFamily:
        n += 2 * family;
        break;
      case MenuItemForm::IfElse:
        n += item.count > item.count2 ? item.count : item.count2;
        i += item.count + item.count2;
        break;
      default:
        n += 1;
        break;
    }
  }
  return n;
}

namespace menu_checks {
struct Expected {
  Text name;
  std::size_t items;
};
// Item counts as the menus are described, in catalog order.
inline constexpr Expected kExpected[] = {
    {"Main_function", 10},
    {"Relais", 3},
    {"Linearization", 72},
    {"Echo_parameter", 6},
    {"customer_service", 9},
    {"service_level_0", 9},
    {"service_level_1", 7},
    {"service_level_2", 9},
    {"service_level_3", 9},
    {"service_level_4", 9},
    {"service_level_5", 8},
    {"Service_parameter", 8},
    {"Configuration", 9},
    {"Diagnostic", 10},
    {"Setup", 3},
    {"Hart_specific", 4},
    {"device_data", 10},
    {"matrix_parameters", 8},
    {"upload_variables", 77},
    {"hot_key", 5},
    {"root_menu", 4},
    {"offline_root_menu", 4},
    {"service_level_6", 5},
    {"service_level_7", 9},
    {"UPLOAD_MENU_DTM", 4},
    {"__QVS__connection_menu", 5},
    {"menu_Observe", 2},
    {"menu_Diagnosis", 6},
    {"menu_Header", 7},
    {"menu_Print_Online", 2},
    {"menu_Print_Offline", 1},
    {"menu_Reset", 1},
    {"menu_Lock", 1},
    {"menu_Simulation", 3},
};

constexpr bool CountsMatch() {
  if (std::size(kExpected) != std::size(kMenus)) return false;
  for (std::size_t i = 0; i < std::size(kMenus); ++i) {
    if (kMenus[i].name != kExpected[i].name || MenuItemCount(kMenus[i].items) != kExpected[i].items) return false;
  }
  return true;
}

// An IfElse must be followed by both of its branches.
constexpr bool BranchesPresent() {
  for (const MenuDef& m : kMenus) {
    for (std::size_t i = 0; i < m.items.size(); ++i) {
      const MenuItemDef& item = m.items[i];
      if (item.form == MenuItemForm::IfElse &&
          (item.rule == nullptr || i + 1 + item.count + item.count2 > m.items.size())) {
        return false;
      }
    }
  }
  return true;
}
}  // namespace menu_checks

static_assert(std::size(kMenus) == 34);
static_assert(menu_checks::CountsMatch());
static_assert(menu_checks::BranchesPresent());

}  // namespace qvsmrw
