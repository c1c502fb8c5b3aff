// The methods: attributes, and the body each one runs.
#pragma once

#include "model/defs.hpp"

namespace qvsmrw {

enum class Body : std::uint8_t {
  None,             // no body: ExecuteMethodBody does nothing
  Empty,            // obtains its runtime and ends
  AbortCalibration,
  AbortCountdown,
  Calibration,      // constants: kCalibrations[variant]
  Simulation,       // constants: kSimulations[variant]
  TdtWatch,
  ToggleActivate,
  ResetConfigurationChanged,
};

struct MethodDef {
  Text name;
  Text label;
  OptText help = {};
  std::int8_t class_on = -1;  // method class switched on after all 11 were switched off; -1: no class call
  Body body = Body::None;
  std::uint8_t variant = 0;   // row of the body's constant table, for bodies shared by several methods
};

// One simulation method: the variable it simulates, its element of variable_array, the unit
// variable shown beside it (empty: none, the unit is part of the display text).
struct SimulationDef {
  Text variable;
  std::int16_t element;
  Text unit_variable;
  Text display;
};

inline constexpr SimulationDef kSimulations[] = {
    {"vh97_simulation_level", 151, "vh85_select_distance_unit", "  %{0} %{1}"},
    {"vh98_simulation_measured_parameter", 152, "vha3_unit_after_lin", "  %{0} %{1}"},
    {"vh99_simulation_current", 153, {}, "  %{0} mA"},
};

// One current-output calibration point: the D/A value and its element of service_variable_array.
struct CalibrationDef {
  Text variable;
  std::int16_t element;
};

inline constexpr CalibrationDef kCalibrations[] = {
    {"vh738_D_A_calibration_4mA", 888},
    {"vh739_D_A_calibration_20mA", 889},
};

// The prompt of a simulation, calibration or tdt_watch entry is the method's own label.
inline constexpr MethodDef kMethods[] = {
    {"abort_calibration", "ABORT CALIBRATION|049BEENDIGUNG KALIBRATION.", {}, -1, Body::AbortCalibration},
    {"abort_countdown_TDT", "ABORT DYNAMIC|049BEENDIGUNG DYN.", {}, -1, Body::AbortCountdown},
    {"calib_current_4ma", "VH738", {}, -1, Body::Calibration, 0},
    {"calib_current_20ma", "VH739", {}, -1, Body::Calibration, 1},
    {"send_lin_info", "send_lin_info", {}, -1, Body::Empty},
    {"send_automatic_info", "send_automatic_info", {}, -1, Body::Empty},
    {"send_info", "send_info", {}, -1, Body::Empty},
    {"send_info_vh30", "send_info_vh30", {}, -1, Body::Empty},
    {"sim_level", "SIM. LEVEL|049SIM. FUELLSTAND", {}, -1, Body::Simulation, 0},
    {"sim_volume", "SIM. VALUE|049SIM. MESSWERT", {}, -1, Body::Simulation, 1},
    {"sim_current", "SIM. CURRENT|049SIM. STROMAUSGANG", {}, -1, Body::Simulation, 2},
    {"tdt_watch", "AUTO.SUPPR.RANGE|049AUTOM.AUSBLENDUNG", {}, -1, Body::TdtWatch},
    {"toggle_activate_variable", "toggle_activate_variable", {}, -1, Body::ToggleActivate},
    {"__QVS__ResetCCFMethod", "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers",
     "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|Zurücksetzen des "
     "Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt werden.",
     9, Body::ResetConfigurationChanged},
};

constexpr bool VariantsInRange() {
  for (const auto& m : kMethods) {
    if (m.body == Body::Simulation && m.variant >= std::size(kSimulations)) return false;
    if (m.body == Body::Calibration && m.variant >= std::size(kCalibrations)) return false;
  }
  return true;
}
static_assert(VariantsInRange());

}  // namespace qvsmrw
