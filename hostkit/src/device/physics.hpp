// The simulated transmitter's physics: the level of the process, and what the device measures
// from it (the value after linearization, the percent of range, the loop current). Nothing of the
// wire or the commands.
#pragma once

#include "hostkit/device/simulated_transmitter.hpp"
#include "parameters.hpp"

namespace hostkit::device {

inline double Stored(const TransmitterState& s, ParameterId id) { return s.numbers[Row(id)]; }

// The level the process has at time `now`, in meters: a slow swing around the mean level, within
// the tank (simulation aside).
double ProcessLevel(const TransmitterState& s, double now);

struct Measurement {
  double level = 0;    // meters
  double value = 0;    // measured value in customer units
  double percent = 0;
  double current = 0;  // mA
  bool saturated = false;
  bool fixed = false;
};
// What the device measures at this process level: simulation values replace what they simulate.
Measurement Measure(const TransmitterState& s, double process_level);

// The value of a measured parameter (`p.how`), the device-specific status bytes aside.
double MeasuredValue(const Parameter& p, const TransmitterState& s, const Measurement& m);

}  // namespace hostkit::device
