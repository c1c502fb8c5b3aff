// The methods: attributes, and the body each one runs.
#pragma once

#include "model/defs.hpp"

namespace qvsmrw {

enum class Body : std::uint8_t {
  None,             // not built yet: ExecuteMethodBody does nothing
  Empty,            // obtains its runtime and ends
  AbortCalibration,
  AbortCountdown,
  Calibration,
  Simulation,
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
};

inline constexpr MethodDef kMethods[] = {
    {"abort_calibration", "ABORT CALIBRATION|049BEENDIGUNG KALIBRATION.", {}, -1, Body::AbortCalibration},
    {"abort_countdown_TDT", "ABORT DYNAMIC|049BEENDIGUNG DYN.", {}, -1, Body::AbortCountdown},
    {"calib_current_4ma", "VH738", {}, -1, Body::Calibration},
    {"calib_current_20ma", "VH739", {}, -1, Body::Calibration},
    {"send_lin_info", "send_lin_info", {}, -1, Body::Empty},
    {"send_automatic_info", "send_automatic_info", {}, -1, Body::Empty},
    {"send_info", "send_info", {}, -1, Body::Empty},
    {"send_info_vh30", "send_info_vh30", {}, -1, Body::Empty},
    {"sim_level", "SIM. LEVEL|049SIM. FUELLSTAND", {}, -1, Body::Simulation},
    {"sim_volume", "SIM. VALUE|049SIM. MESSWERT", {}, -1, Body::Simulation},
    {"sim_current", "SIM. CURRENT|049SIM. STROMAUSGANG", {}, -1, Body::Simulation},
    {"tdt_watch", "AUTO.SUPPR.RANGE|049AUTOM.AUSBLENDUNG", {}, -1, Body::TdtWatch},
    {"toggle_activate_variable", "toggle_activate_variable", {}, -1, Body::ToggleActivate},
    {"__QVS__ResetCCFMethod", "|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers",
     "|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|Zurücksetzen des "
     "Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt werden.",
     9, Body::ResetConfigurationChanged},
};

}  // namespace qvsmrw
