// The simulated transmitter's own knowledge of its parameters: type on the wire, initial value,
// limits, access, unit, place in the parameter matrices, how a measured one is measured and what
// a write does. One constant row per parameter (parameters.def); code names a parameter by its
// ParameterId, so a misspelt name does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace hostkit::device {

enum class ParameterId : std::uint16_t {
#define HOSTKIT_PARAMETER(name, ...) name,
#include "parameters.def"
#undef HOSTKIT_PARAMETER
};
using P = ParameterId;

enum class Kind : std::uint8_t { Float, Signed, Unsigned, Enum, Bits, Ascii, Date };
enum class Access : std::uint8_t { ReadWrite, ReadOnly, WriteOnly };
// Distances are kept in meters and travel in the selected distance unit; customer values travel
// as kept.
enum class Unit : std::uint8_t { None, Distance, Customer, Seconds, MilliAmps, PercentPerMinute, Decibel };
// When a read-write parameter may be written.
enum class WriteRule : std::uint8_t {
  Always,
  RecordingModes,        // evaluation modes 4 to 6 (the suppression range)
  LevelSimOptModes,      // operating modes LEVEL, SIMULATION, OPTIMIZING
  NoWarningInOverspill,  // operating mode 1 (over-spill protection) refuses 0 and 1 (warning, alarm)
};
// How the device computes a measured parameter (never stored).
enum class How : std::uint8_t {
  Stored,          // not measured: the value kept
  Value,           // the measured value, in customer units
  Percent,         // of the 4-20 mA range
  Current,         // the loop current
  Level,           // the level
  Distance,        // from the sensor to the surface: empty calibration less the level
  DistanceUnit,    // the selected distance unit
  DistanceFormat,  // display format that follows the distance unit
  VolumeFormat,    // display format chosen with dp_vh00
  SpecificStatus,  // a device-specific status byte (command 48)
  Initial,         // a fixed reading: the row's initial value
};
// What a write does beside storing the value.
enum class Effect : std::uint8_t {
  None,
  SetsMaxDistance,   // the empty calibration is also the maximum measuring distance
  ResetsTable,       // the value RESET clears the linearization table
  StartsRecording,   // starts the echo-suppression recording
  SimulatesLevel,    // the simulation value that drives the outputs from now on
  SimulatesValue,
  SimulatesCurrent,
};

inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kMetersPerFoot = 0.3048;

struct Parameter {
  std::string_view name;
  Kind kind = Kind::Float;
  std::uint8_t size = 4;  // bytes for integers, characters for texts
  double initial = 0;
  std::string_view text{};  // initial value of texts and dates
  double min = kNone;       // in meters for distances
  double max = kNone;
  double min_feet = kNone;  // the limits a distance has in feet
  double max_feet = kNone;
  Access access = Access::ReadWrite;
  Unit unit = Unit::None;
  std::span<const int> choices{};  // enumerations: the values the device accepts
  int matrix = -1;                 // position in the parameter or the service matrix
  bool service = false;            // in the service matrix
  How how = How::Stored;
  WriteRule rule = WriteRule::Always;
  Effect effect = Effect::None;
  ParameterId id{};

  bool Measured() const { return how != How::Stored; }
  bool IsText() const { return kind == Kind::Ascii || kind == Kind::Date; }
};

// All parameters in row order, the linearization points x_1, y_1 .. x_32, y_32 included.
std::span<const Parameter> Parameters();
inline constexpr std::size_t kParameterCount = 0
#define HOSTKIT_PARAMETER(name, ...) +1
#include "parameters.def"
#undef HOSTKIT_PARAMETER
    ;
constexpr std::size_t Row(ParameterId id) { return static_cast<std::size_t>(id); }
const Parameter& Param(ParameterId id);
// Names from outside (a state file, a test): nullptr when the device has no such parameter.
const Parameter* FindParameter(std::string_view name);
const Parameter* MatrixParameter(int index, bool service);

// HART unit codes the device uses.
inline constexpr int kUnitMilliAmps = 39;
inline constexpr int kUnitGallons = 40;
inline constexpr int kUnitLiters = 41;
inline constexpr int kUnitCubicMeters = 43;
inline constexpr int kUnitFeet = 44;
inline constexpr int kUnitMeters = 45;
inline constexpr int kUnitCentimeters = 48;
inline constexpr int kUnitSeconds = 51;
inline constexpr int kUnitPercent = 57;
inline constexpr int kUnitKilograms = 61;
inline constexpr int kUnitTonnes = 62;
inline constexpr int kUnitCubicFeet = 112;
inline constexpr int kUnitHectoliters = 236;
inline constexpr int kUnitDecimeters = 240;  // the device's own codes from here
inline constexpr int kUnitBlank = 242;       // shown as blanks
inline constexpr int kUnitNone = 251;
inline constexpr int kUnitDecibel = kUnitNone;  // the device has no code for dB

// Operating modes (vh80_operating_mode) the device tells apart.
inline constexpr int kModeLevel = 0;
inline constexpr int kModeOverspill = 1;
inline constexpr int kModeSimulation = 7;
inline constexpr int kModeOptimizing = 8;

// Evaluation modes (vh30_evaluation_mode) that record the echo suppression.
inline constexpr int kRecordingModeFirst = 4;
inline constexpr int kRecordingModeLast = 6;

// Reactions within the safety distance (vh86_within_safety_dist) that over-spill protection
// does not offer.
inline constexpr int kReactionWarning = 0;
inline constexpr int kReactionAlarm = 1;

// Linearization types (vh20_type_of_lin).
inline constexpr int kLinearLinear = 0;
inline constexpr int kLinearHorizontalCylinder = 1;
inline constexpr int kLinearManualTable = 2;
inline constexpr int kLinearAutomaticTable = 3;
inline constexpr int kLinearReset = 4;  // a command: clears the table, then reads linear

inline constexpr int kLinearizationPoints = 32;
// The parameters of point `point` (1 to 32) of the linearization table: its level x and its value
// y. The rows stand in pairs x_1, y_1, x_2, ... (checked in parameters.cpp).
constexpr ParameterId PointX(int point) { return ParameterId(Row(P::x_1) + 2 * static_cast<std::size_t>(point - 1)); }
constexpr ParameterId PointY(int point) { return ParameterId(Row(PointX(point)) + 1); }
// The device-specific status bytes 0 to 4 (command 48), in consecutive rows.
inline constexpr std::size_t kSpecificStatusBytes = 5;
constexpr ParameterId SpecificStatusByte(std::size_t byte) { return ParameterId(Row(P::xmtr_specific_status_0) + byte); }

}  // namespace hostkit::device
