// The methods: attributes, and the body each one runs.
#pragma once

#include <algorithm>

#include "collections/array_table.hpp"
#include "model/defs.hpp"
#include "model/names.hpp"

namespace qvsmrw {

enum class Body : std::uint8_t {
  None,   // no body: ExecuteMethodBody does nothing
  Empty,  // obtains its runtime and ends
  AbortCalibration,
  AbortCountdown,
  Calibration,  // constants: kCalibrations[variant]
  Simulation,   // constants: kSimulations[variant]
  TdtWatch,
  ToggleActivate,
  ResetConfigurationChanged,
};

struct MethodDef {
  Text name;
  Text label;
  OptText help = {};
  std::int8_t class_on = -1;  // method class switched on after all were switched off; -1: no class call
  Body body = Body::None;
  std::uint8_t variant = 0;  // row of the body's constant table, for bodies shared by several methods
};

// One simulation method: the variable it simulates (reached through its element of
// variable_array), the unit variable shown beside it (empty: none, the unit is part of the
// display text).
struct SimulationDef {
  Text variable;
  Text unit_variable = {};
  Text display = {};
};

inline constexpr SimulationDef kSimulations[] = {
    {.variable = "vh97_simulation_level", .unit_variable = "vh85_select_distance_unit", .display = "  %{0} %{1}"},
    {.variable = "vh98_simulation_measured_parameter",
     .unit_variable = "vha3_unit_after_lin",
     .display = "  %{0} %{1}"},
    {.variable = "vh99_simulation_current", .display = "  %{0} mA"},
};

// One current-output calibration point: the D/A value, written through its element of
// service_variable_array.
struct CalibrationDef {
  Text variable;
};

inline constexpr CalibrationDef kCalibrations[] = {
    {.variable = "vh738_D_A_calibration_4mA"},
    {.variable = "vh739_D_A_calibration_20mA"},
};

// The prompt of a simulation, calibration or tdt_watch entry is the method's own label.
inline constexpr MethodDef kMethods[] = {
    {.name = "abort_calibration",
     .label = "ABORT CALIBRATION|049BEENDIGUNG KALIBRATION.",
     .body = Body::AbortCalibration},
    {.name = "abort_countdown_TDT", .label = "ABORT DYNAMIC|049BEENDIGUNG DYN.", .body = Body::AbortCountdown},
    {.name = "calib_current_4ma", .label = "VH738", .body = Body::Calibration, .variant = 0},
    {.name = "calib_current_20ma", .label = "VH739", .body = Body::Calibration, .variant = 1},
    {.name = "send_lin_info", .label = "send_lin_info", .body = Body::Empty},
    {.name = "send_automatic_info", .label = "send_automatic_info", .body = Body::Empty},
    {.name = "send_info", .label = "send_info", .body = Body::Empty},
    {.name = "send_info_vh30", .label = "send_info_vh30", .body = Body::Empty},
    {.name = "sim_level", .label = "SIM. LEVEL|049SIM. FUELLSTAND", .body = Body::Simulation, .variant = 0},
    {.name = "sim_volume", .label = "SIM. VALUE|049SIM. MESSWERT", .body = Body::Simulation, .variant = 1},
    {.name = "sim_current", .label = "SIM. CURRENT|049SIM. STROMAUSGANG", .body = Body::Simulation, .variant = 2},
    {.name = "tdt_watch", .label = "AUTO.SUPPR.RANGE|049AUTOM.AUSBLENDUNG", .body = Body::TdtWatch},
    {.name = "toggle_activate_variable", .label = "toggle_activate_variable", .body = Body::ToggleActivate},
    {.name = "__QVS__ResetCCFMethod",
     .label = "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers",
     .help = "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|Zurücksetzen "
             "des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt "
             "werden.",
     .class_on = 9,
     .body = Body::ResetConfigurationChanged},
};

constexpr bool VariantsInRange() {
  for (const auto& m : kMethods) {
    if (m.body == Body::Simulation && m.variant >= std::size(kSimulations)) return false;
    if (m.body == Body::Calibration && m.variant >= std::size(kCalibrations)) return false;
  }
  return true;
}
static_assert(VariantsInRange());

// The bodies reach these variables through their array elements.
static_assert(std::ranges::all_of(kSimulations, [](const SimulationDef& s) {
  return ElementIndexIn("variable_array", s.variable) >= 0;
}));
static_assert(std::ranges::all_of(kCalibrations, [](const CalibrationDef& c) {
  return ElementIndexIn("service_variable_array", c.variable) >= 0;
}));

// The method names in catalog order, with their lookup table.
inline constexpr auto kMethodNameRanges = RowNames(kMethods);
using MethodNames = ExpandedNames<kMethodNameRanges>;

}  // namespace qvsmrw
