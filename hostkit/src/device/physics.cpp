/*
 * Simulates the transmitter's measurement. ProcessLevel moves the level along a sine wave clamped
 * to the tank. Measure turns a level into value, percent and loop current, taking simulation mode
 * and multidrop into account. MeasuredValue picks the reading a measured parameter reports.
 * Linearize maps level to value by horizontal-cylinder geometry, by a point table, or by unit
 * conversion alone.
 */
#include "physics.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace hostkit::device {

namespace {

double Linearize(double level, const TransmitterState& s) {
  int type = static_cast<int>(Stored(s, P::vh20_type_of_lin));
  if (type == kLinearHorizontalCylinder) {
    double d = Stored(s, P::vh24_cylinder_diameter);
    // A diameter of zero or less gives 0 instead of dividing by it.
    if (d <= 0) return 0;
    double h = std::clamp(level, 0.0, d);
    // theta is the central angle of the filled circular segment. At half height, h = d/2 gives
    // theta = pi, so the result is volume * pi / 2pi, half the cylinder.
    double theta = 2 * std::acos(1 - 2 * h / d);
    return Stored(s, P::vh25_cylinder_volume) * (theta - std::sin(theta)) / (2 * std::numbers::pi);
  }
  if (type == kLinearManualTable || type == kLinearAutomaticTable) {
    std::vector<std::pair<double, double>> points;
    for (int i = 1; i <= kLinearizationPoints; ++i) {
      double x = Stored(s, PointX(i)), y = Stored(s, PointY(i));
      // Point 1 is always kept; any later point at (0, 0) counts as unused.
      if (i == 1 || x != 0 || y != 0) points.emplace_back(x, y);
    }
    std::sort(points.begin(), points.end());
    // With fewer than 2 points a table cannot interpolate, so the value falls through to the plain
    // unit conversion below.
    if (points.size() >= 2) {
      if (level <= points.front().first) return points.front().second;
      for (std::size_t i = 1; i < points.size(); ++i) {
        auto [x0, y0] = points[i - 1];
        auto [x1, y1] = points[i];
        // Linear interpolation; with points (0, 0) and (2, 100), a level of 0.5 gives 25. Equal x
        // values return y1 instead of dividing by zero.
        if (level <= x1) return x1 == x0 ? y1 : y0 + (y1 - y0) * (level - x0) / (x1 - x0);
      }
      return points.back().second;
    }
  }
  // The level, in meters, converted to the unit after linearization; for example, 3 m in feet is
  // about 9.84.
  switch (static_cast<int>(Stored(s, P::vha3_unit_after_lin))) {
    case kUnitFeet: return level / kMetersPerFoot;
    case kUnitDecimeters: return level * 10;
    case kUnitCentimeters: return level * 100;
    case kUnitPercent: {
      double full = Stored(s, P::vh02_full_calibration);
      return full > 0 ? 100 * level / full : 0;
    }
    default: return level;
  }
}

}  // namespace

double ProcessLevel(const TransmitterState& s, double now) {
  double level = s.mean_level + s.swing * std::sin(2 * std::numbers::pi * now / s.period);
  return std::clamp(level, 0.0, Stored(s, P::vh01_empty_calibration));
}

Measurement Measure(const TransmitterState& s, double process_level) {
  Measurement m;
  bool simulating = static_cast<int>(Stored(s, P::vh80_operating_mode)) == kModeSimulation;
  auto simulated = [&](SimulationSource source) { return simulating && s.simulation_source == source; };
  m.level = simulated(SimulationSource::Level) ? Stored(s, P::vh97_simulation_level) : process_level;
  m.value = simulated(SimulationSource::Volume) ? Stored(s, P::vh98_simulation_measured_parameter)
                                                : Linearize(m.level, s);
  double low = Stored(s, P::vh05_scaling_4ma), high = Stored(s, P::vh06_scaling_20ma);
  // Equal 4 mA and 20 mA scaling would divide by zero, so the percent is 0 then.
  m.percent = high != low ? 100 * (m.value - low) / (high - low) : 0;
  if (Stored(s, P::polling_address) != 0) {
    m.current = 4;  // multidrop: the loop current stays at 4 mA
    m.fixed = true;
  } else if (simulated(SimulationSource::Current)) {
    m.current = Stored(s, P::vh99_simulation_current);
    m.fixed = true;
  } else {
    // 0.16 mA per percent across 4 to 20 mA, so 50 % gives 12 mA. The floor is 3.8 mA, or 4 mA
    // when vh84 is non-zero, and the ceiling is 20.5 mA; saturated is set when the clamp changed
    // the value.
    double raw = 4 + 0.16 * m.percent;
    double minimum = Stored(s, P::vh84_current_low_limit) != 0 ? 4.0 : 3.8;
    m.current = std::clamp(raw, minimum, 20.5);
    m.saturated = m.current != raw;
  }
  return m;
}

double MeasuredValue(const Parameter& p, const TransmitterState& s, const Measurement& m) {
  switch (p.how) {
    case How::Stored: return Stored(s, p.id);
    case How::Value: return m.value;
    case How::Percent: return m.percent;
    case How::Current: return m.current;
    case How::Level: return m.level;
    case How::Distance: return Stored(s, P::vh01_empty_calibration) - m.level;
    case How::DistanceUnit: return Stored(s, P::vh85_select_distance_unit);
    // Display format 2 when the distance unit is feet, 3 otherwise.
    case How::DistanceFormat: return Stored(s, P::vh85_select_distance_unit) == kUnitFeet ? 2 : 3;
    case How::VolumeFormat: return Stored(s, P::dp_vh00);
    case How::Initial: return p.initial;
    case How::SpecificStatus: return 0;  // the device's status bytes, not the process
  }
  return 0;
}

}  // namespace hostkit::device
