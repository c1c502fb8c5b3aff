// The named conditions on current values that attributes, menus and methods depend on.
#pragma once

#include <array>

#include "model/defs.hpp"

namespace qvsmrw {

// The device's published service access codes: while vh89_security_locking holds one of them
// the service level is open. Every rule that tests service access uses this one constant.
inline constexpr std::array<std::int32_t, 2> kServiceAccessCodes = {863, 6839};

inline constexpr Text kSecurityLocking = "vh89_security_locking";
inline constexpr Text kOperatingMode = "vh80_operating_mode";
inline constexpr Text kEvaluationMode = "vh30_evaluation_mode";
inline constexpr Text kTypeOfLinearization = "vh20_type_of_lin";
inline constexpr Text kXyTableIndex = "vh23_xy_table_index";
inline constexpr Text kDistanceUnit = "vh85_select_distance_unit";
inline constexpr Text kVolumeFormat = "disp_format_vol";

inline constexpr std::int32_t kOperatingModeOverSpill = 1;
inline constexpr std::int32_t kOperatingModeSimulation = 7;
inline constexpr std::int32_t kLinearizationAutomatic = 3;
inline constexpr std::int32_t kDistanceUnitMeter = 45;
inline constexpr std::int32_t kDistanceUnitFeet = 44;

namespace terms {
inline constexpr Comparison kServiceAccess[] = {{kSecurityLocking, CompareOp::Equal, kServiceAccessCodes[0]},
                                                {kSecurityLocking, CompareOp::Equal, kServiceAccessCodes[1]}};
inline constexpr Comparison kSimulation[] = {{kOperatingMode, CompareOp::Equal, kOperatingModeSimulation}};
inline constexpr Comparison kAutomatic[] = {{kTypeOfLinearization, CompareOp::Equal, kLinearizationAutomatic}};
inline constexpr Comparison kPointX[] = {{kTypeOfLinearization, CompareOp::NotEqual, kLinearizationAutomatic},
                                         {kXyTableIndex, CompareOp::Equal, kFamilyNumber}};
inline constexpr Comparison kPointY[] = {{kXyTableIndex, CompareOp::Equal, kFamilyNumber}};
inline constexpr Comparison kRecording[] = {{kEvaluationMode, CompareOp::Equal, 4},
                                            {kEvaluationMode, CompareOp::Equal, 5},
                                            {kEvaluationMode, CompareOp::Equal, 6}};
inline constexpr Comparison kLevelSimulationOptimizing[] = {{kOperatingMode, CompareOp::Equal, 0},
                                                            {kOperatingMode, CompareOp::Equal, 7},
                                                            {kOperatingMode, CompareOp::Equal, 8}};
inline constexpr Comparison kNotOverSpill[] = {{kOperatingMode, CompareOp::NotEqual, kOperatingModeOverSpill}};
}  // namespace terms

// Validity: the 65 service parameters.
inline constexpr Condition kServiceAccessOpen{"service access open", terms::kServiceAccess, Combine::Or};
// Validity: the nine service values shown while the service level is closed.
inline constexpr Condition kServiceAccessClosed{"service access closed", terms::kServiceAccess, Combine::Or, true};
// Validity: the three simulation values.
inline constexpr Condition kSimulationMode{"operating mode SIMULATION", terms::kSimulation};
// Validity: the level input of automatic linearization.
inline constexpr Condition kAutomaticLinearization{"linearization AUTOMATIC", terms::kAutomatic};
// Validity: x_n, y_n of the linearization table.
inline constexpr Condition kLinearizationPointX{"table point n, not automatic", terms::kPointX, Combine::And};
inline constexpr Condition kLinearizationPointY{"table point n", terms::kPointY};
// Handling: read-write while the evaluation mode records (TDT_RECORDING, EMPTY_ECHO_RE, INTERFE_SUPPR).
inline constexpr Condition kEvaluationModeRecording{"evaluation mode recording", terms::kRecording};
// Handling: read-write in LEVEL, SIMULATION and OPTIMIZING.
inline constexpr Condition kOperatingModeAdjustable{"operating mode LEVEL, SIMULATION or OPTIMIZING",
                                                    terms::kLevelSimulationOptimizing};
// Entries: WARNING and ALARM are offered unless the device runs as over-spill protection.
inline constexpr Condition kNotOverSpillProtection{"operating mode not OVER-SPILLPROT", terms::kNotOverSpill};

}  // namespace qvsmrw
