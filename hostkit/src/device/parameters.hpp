// The simulated transmitter's own knowledge of its parameters: type on the wire, initial value,
// limits, access, unit and place in the parameter matrices.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace hostkit::device {

enum class Kind : std::uint8_t { Float, Signed, Unsigned, Enum, Bits, Ascii, Date };
enum class Access : std::uint8_t { ReadWrite, ReadOnly, WriteOnly };
// Distances are kept in meters and travel in the selected distance unit; customer values travel
// as kept.
enum class Unit : std::uint8_t { None, Distance, Customer, Seconds, MilliAmps, PercentPerMinute, Decibel };
// When a read-write parameter may be written.
enum class WriteRule : std::uint8_t {
  Always,
  RecordingModes,  // evaluation modes 4 to 6 (the suppression range)
  LevelSimOptModes,  // operating modes LEVEL, SIMULATION, OPTIMIZING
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
  bool measured = false;           // computed by the device, never stored
  WriteRule rule = WriteRule::Always;
};

// All parameters, the linearization points x_1..x_32 and y_1..y_32 included.
std::span<const Parameter> Parameters();
// The same rows in name order.
std::span<const Parameter* const> ParametersByName();
const Parameter* FindParameter(std::string_view name);
const Parameter* MatrixParameter(int index, bool service);

// HART unit codes the device reports with matrix values.
inline constexpr int kUnitMeters = 45;
inline constexpr int kUnitFeet = 44;
inline constexpr int kUnitPercent = 57;
inline constexpr int kUnitSeconds = 51;
inline constexpr int kUnitMilliAmps = 39;
inline constexpr int kUnitDecibel = 251;  // "none": the device has no code for dB
inline constexpr int kUnitNone = 251;

inline constexpr int kLinearizationPoints = 32;

}  // namespace hostkit::device
