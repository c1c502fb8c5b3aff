/*
 * Simulates a field transmitter that answers HART-style frames from a table of parameters held in
 * TransmitterState. HandleFrame parses and addresses a request, Execute dispatches it by command
 * number, and each command handler reads or writes parameters through a Wire, which converts
 * between stored values (meters, internal units) and wire values (the selected distance unit,
 * packed ASCII, dates, sized integers). Every write first takes all bytes, then checks write
 * protection, then validates every value, and only then stores anything, so a refused request
 * changes nothing. Every answered command gets a fresh status byte computed after the command ran,
 * from the stored state and a measurement at the current process level.
 */
#include "hostkit/device/simulated_transmitter.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "parameters.hpp"
#include "physics.hpp"

namespace hostkit::device {

namespace {

constexpr std::uint8_t kExpansion = 254;
// Smallest allowed distance between the upper and lower range values before command 35 warns with
// kSpanTooSmall.
constexpr double kMinimumSpan = 0.001;

// What each fixed-layout command carries, in wire order.
struct FixedCommand {
  std::uint8_t number;
  bool write;
  // The bytes of these parameters follow one another with no gaps, each in its own wire size. A
  // write takes them from the request in this order, and every reply, read or write, sends them
  // back in this order.
  std::initializer_list<ParameterId> fields;  // request (writes) and reply
};
const FixedCommand kFixedCommands[] = {
    {1, false, {P::vha3_unit_after_lin, P::vh00_measured_parameter}},
    {2, false, {P::output_current, P::percent_range}},
    {3, false, {P::output_current, P::vha3_unit_after_lin, P::vh00_measured_parameter}},
    {6, true, {P::polling_address}},
    {12, false, {P::message}},
    {13, false, {P::tag, P::descriptor, P::date}},
    {14, false, {P::sensor_serial_number, P::sensor_unit, P::sensor_upper_limit, P::sensor_lower_limit,
                 P::sensor_minimum_span}},
    {15, false, {P::vh81_safety_alarm, P::output_transfer_function, P::vha3_unit_after_lin, P::vh06_scaling_20ma,
                 P::vh05_scaling_4ma, P::vh04_output_damping, P::write_protect, P::private_label_distributor}},
    {16, false, {P::final_assembly_number}},
    {17, true, {P::message}},
    {18, true, {P::tag, P::descriptor, P::date}},
    {19, true, {P::final_assembly_number}},
    {34, true, {P::vh04_output_damping}},
    {44, true, {P::vha3_unit_after_lin}},
    {48, false, {P::xmtr_specific_status_0, P::xmtr_specific_status_1, P::xmtr_specific_status_2,
                 P::xmtr_specific_status_3, P::xmtr_specific_status_4}},
    {49, true, {P::sensor_serial_number}},
    {59, true, {P::response_preambles}},
    {108, true, {P::burst_command_number}},
    {109, true, {P::burst_mode_select}},
    {142, false, {P::disp_format_dist, P::disp_format_vol}},
};

// Looks a parameter up by its table name and throws HostFailure when no parameter has that name,
// so callers never get a null.
const Parameter& Named(std::string_view name) {
  const Parameter* p = FindParameter(name);
  if (!p) throw HostFailure("the simulated transmitter has no parameter " + std::string(name));
  return *p;
}

// Packed ASCII carries four characters in three bytes, so an Ascii parameter of size 32 travels as
// 24 bytes. A date is day, month and year-offset, one byte each.
std::size_t WireBytes(const Parameter& p) {
  switch (p.kind) {
    case Kind::Float: return 4;
    case Kind::Ascii: return static_cast<std::size_t>(p.size) * 3 / 4;
    case Kind::Date: return 3;
    case Kind::Bits: return 1;
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Enum: return p.size;
  }
  return p.size;
}

// A value that came in a request, decoded by the parameter's own type.
struct Incoming {
  // Only one member is filled, depending on the parameter's kind. Text holds Ascii and Date
  // values, and number holds every other kind.
  double number = 0;
  std::string text;
};

// An answer carrying only a response code and no data. Execute fills in the device status
// afterwards.
SimulatedTransmitter::Answer Refused(std::uint8_t code) {
  SimulatedTransmitter::Answer a;
  a.response_code = code;
  return a;
}

// An answer that Frame turns into no reply at all.
SimulatedTransmitter::Answer Silent() {
  SimulatedTransmitter::Answer a;
  a.silent = true;
  return a;
}

}  // namespace

Clock SystemClock() {
  // Seconds since the epoch, as a fractional double.
  return [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
}

// Both stores get one slot per parameter so Row(id) can index either one. Measured parameters get
// no initial value, because their value is computed whenever it is read.
SimulatedTransmitter::SimulatedTransmitter(Clock clock) : clock_(std::move(clock)) {
  state_.numbers.resize(kParameterCount);
  state_.texts.resize(kParameterCount);
  for (const auto& p : Parameters()) {
    if (p.Measured()) continue;
    if (p.IsText()) {
      state_.texts[Row(p.id)] = std::string(p.text);
    } else {
      state_.numbers[Row(p.id)] = p.initial;
    }
  }
}

double& SimulatedTransmitter::Stored(ParameterId id) { return state_.numbers[Row(id)]; }
double SimulatedTransmitter::Stored(ParameterId id) const { return state_.numbers[Row(id)]; }
bool SimulatedTransmitter::WriteProtected() const { return Stored(P::write_protect) != 0; }

bool SimulatedTransmitter::ServiceAccessOpen() const {
  // Service access is open only while the stored locking value equals one of kServiceAccessCodes.
  auto code = static_cast<std::uint32_t>(Stored(P::vh89_security_locking));
  return std::find(kServiceAccessCodes.begin(), kServiceAccessCodes.end(), code) != kServiceAccessCodes.end();
}

comm::LongAddress SimulatedTransmitter::UniqueAddress() const {
  return comm::UniqueAddress(static_cast<std::uint8_t>(Stored(P::manufacturer_id)),
                             static_cast<std::uint8_t>(Stored(P::device_type)),
                             static_cast<std::uint32_t>(Stored(P::device_id)));
}

double SimulatedTransmitter::ProcessLevel() const { return device::ProcessLevel(state_, Now()); }

double SimulatedTransmitter::Number(std::string_view name) const {
  const Parameter& p = Named(name);
  if (p.IsText()) throw HostFailure("parameter " + std::string(name) + " is a text");
  return Number(p.id);
}

double SimulatedTransmitter::Number(ParameterId id) const {
  const Parameter& p = Param(id);
  // Stored parameters return their value unchanged. Measured ones are recomputed at the process
  // level of this moment, so two reads can differ.
  if (!p.Measured()) return Stored(id);
  Measurement m = Measure(state_, ProcessLevel());
  // Status parameters map to a status byte by their row offset from the first one, so their rows
  // must follow each other in order.
  if (p.how == How::SpecificStatus) return SpecificStatus(Row(id) - Row(SpecificStatusByte(0)));
  return MeasuredValue(p, state_, m);
}

std::uint8_t SimulatedTransmitter::SpecificStatus(std::size_t status_byte) const {
  constexpr std::uint8_t kSimulationActive = 0x08;  // byte 1: "613: Operating Mode Simulation"
  // at() throws for a byte index outside faults_. Byte 1 also reports simulation whenever the
  // operating mode is simulation, even with no fault set.
  std::uint8_t bits = faults_.at(status_byte);
  if (status_byte == 1 && static_cast<int>(Stored(P::vh80_operating_mode)) == kModeSimulation)
    bits |= kSimulationActive;
  return bits;
}

std::string SimulatedTransmitter::Text(std::string_view name) const {
  const Parameter* p = FindParameter(name);
  if (!p || !p->IsText()) throw HostFailure("parameter " + std::string(name) + " is not a text");
  return state_.texts[Row(p->id)];
}

void SimulatedTransmitter::SetNumber(std::string_view name, double value) {
  const Parameter& p = Named(name);
  if (p.Measured() || p.IsText()) throw HostFailure("parameter " + std::string(name) + " cannot be set to a number");
  Stored(p.id) = value;
}

std::uint8_t SimulatedTransmitter::StatusByte() const {
  // The status is built from bits. Configuration changed stays set until command 38 clears it.
  // More status is set when any device-specific status byte is nonzero. The two loop-current bits
  // follow the measurement. Out of limits is set when the level lies below 0 or above the empty
  // calibration distance.
  std::uint8_t status = state_.configuration_changed ? kConfigurationChanged : 0;
  for (std::size_t i = 0; i < faults_.size(); ++i)
    if (SpecificStatus(i)) status |= kMoreStatusAvailable;
  Measurement m = Measure(state_, ProcessLevel());
  if (m.saturated) status |= kLoopCurrentSaturated;
  if (m.fixed) status |= kLoopCurrentFixed;
  if (m.level < 0 || m.level > Stored(P::vh01_empty_calibration)) status |= kPrimaryOutOfLimits;
  return status;
}

// ---- frames ----

std::optional<Bytes> SimulatedTransmitter::HandleFrame(ByteView request) { return Frame(request, false); }

// Read-only mode answers commands that do not only read with kWriteProtected and never executes
// them.
std::optional<Bytes> SimulatedTransmitter::HandleFrameReadOnly(ByteView request) { return Frame(request, true); }

// Commands 130, 136 and 144 read a point or an element, while their write partners (131, 137, 145)
// stay out of this list.
bool SimulatedTransmitter::OnlyReads(std::uint8_t number) {
  // Identity (also by tag), and reading a linearization point or a matrix element.
  for (std::uint8_t reads : {0, 11, 130, 136, 144})
    if (number == reads) return true;
  return std::any_of(std::begin(kFixedCommands), std::end(kFixedCommands),
                     [&](const FixedCommand& c) { return c.number == number && !c.write; });
}

std::optional<Bytes> SimulatedTransmitter::Frame(ByteView request, bool read_only) {
  comm::Frame f;
  try {
    // ParseFrame throws FrameError for a frame it cannot decode.
    f = comm::ParseFrame(request);
  } catch (const comm::FrameError&) {
    return std::nullopt;  // a garbled frame gets no answer; the master retries
  }
  if (f.type != comm::FrameType::Request) return std::nullopt;
  if (f.long_address) {
    auto own = UniqueAddress();
    // Only the low six bits of the first address byte are compared, so the two upper bits of the
    // master's address byte do not matter. The remaining bytes must match the unique address
    // exactly.
    bool mine = (f.address[0] & 0x3F) == own[0] && std::equal(own.begin() + 1, own.end(), f.address.begin() + 1);
    bool broadcast = (f.address[0] & 0x3F) == 0 && std::all_of(f.address.begin() + 1, f.address.end(),
                                                               [](std::uint8_t b) { return b == 0; });
    // The all-zero broadcast address is accepted only for command 11, where Execute still stays
    // silent unless the tag matches.
    if (!mine && !(broadcast && f.command == 11)) return std::nullopt;
  } else {
    // HART 5: only command 0 is answered at a polling address.
    if ((f.address[0] & 0x3F) != Stored(P::polling_address) || f.command != 0) return std::nullopt;
  }
  Answer a;
  if (read_only && !OnlyReads(f.command)) {
    a.response_code = kWriteProtected;
    // The status is taken here because Execute, which normally sets it, is skipped.
    a.device_status = StatusByte();
  } else {
    a = Execute(f.command, f.data);
  }
  if (a.silent) return std::nullopt;
  comm::Frame reply;
  reply.type = comm::FrameType::Reply;
  reply.long_address = f.long_address;
  reply.address = f.address;
  reply.command = f.command;
  // The reply data starts with the response code and the status byte, followed by the command's
  // own data.
  reply.data = {a.response_code, a.device_status};
  reply.data.insert(reply.data.end(), a.data.begin(), a.data.end());
  // The number of preambles in the reply is taken from the stored response_preambles parameter,
  // which command 59 can change.
  reply.preambles = static_cast<std::size_t>(Stored(P::response_preambles));
  return comm::EncodeFrame(reply);
}

// ---- commands ----

// The device's values as they travel on the wire, at one moment.
class SimulatedTransmitter::Wire {
 public:
  // Holds a reference to the device and one timestamp, so every field of one reply is read at the
  // same moment. It must not outlive the device.
  Wire(const SimulatedTransmitter& device, double now) : device_(device), now_(now) {}

  bool Feet() const { return device_.Stored(P::vh85_select_distance_unit) == kUnitFeet; }

  // The value as it travels: distances in the selected unit; the parameter that starts the
  // echo-suppression recording shows its countdown while one runs.
  double Number(const Parameter& p) const {
    const auto& recording = device_.state_.recording_started;
    if (p.effect == Effect::StartsRecording && recording) {
      double elapsed = now_ - *recording;
      // The countdown runs from 100 at the start of recording down to 0. For example, halfway
      // through kRecordingSeconds it shows 50. It then shows 0 for kRecordingDoneSeconds, after
      // which the stored value returns.
      if (elapsed < SimulatedTransmitter::kRecordingSeconds)
        return 100 * (1 - elapsed / SimulatedTransmitter::kRecordingSeconds);
      if (elapsed < SimulatedTransmitter::kRecordingSeconds + SimulatedTransmitter::kRecordingDoneSeconds) return 0;
    }
    double v = device_.Number(p.id);
    // Distances are stored in meters and divided by kMetersPerFoot only on the way out, when feet
    // are selected.
    return p.unit == Unit::Distance && Feet() ? v / kMetersPerFoot : v;
  }

  void Put(const Parameter& p, Bytes& out) const {
    switch (p.kind) {
      case Kind::Float: comm::PutFloat(out, static_cast<float>(Number(p))); return;
      case Kind::Ascii: {
        auto packed = comm::PackAscii(Text(p), p.size);
        out.insert(out.end(), packed.begin(), packed.end());
        return;
      }
      case Kind::Date: {
        auto d = comm::ParseDate(Text(p));
        out.insert(out.end(), {static_cast<std::uint8_t>(d.day), static_cast<std::uint8_t>(d.month),
                               static_cast<std::uint8_t>(d.year - 1900)});
        return;
      }
      case Kind::Signed:
      case Kind::Unsigned:
      case Kind::Enum:
      case Kind::Bits:
        // The value is rounded to the nearest whole number. The cast through int64 turns a
        // negative value into its 32-bit two's-complement pattern before it is put in WireBytes(p)
        // bytes.
        comm::PutUnsigned(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(std::lround(Number(p)))),
                          WireBytes(p));
    }
  }

  // Takes the parameter's bytes from the front of `in`; false when too few remain.
  static bool Take(const Parameter& p, ByteView& in, Incoming& out) {
    // When too few bytes remain, `in` is left untouched and nothing is decoded.
    std::size_t n = WireBytes(p);
    if (in.size() < n) return false;
    ByteView bytes = in.first(n);
    in = in.subspan(n);
    switch (p.kind) {
      case Kind::Float: out.number = comm::GetFloat(bytes); break;
      case Kind::Signed: out.number = comm::GetSigned(bytes); break;
      case Kind::Ascii: out.text = comm::UnpackAscii(bytes); break;
      // The reverse of Put: the third byte is the year offset from 1900.
      case Kind::Date: out.text = comm::DateText({bytes[0], bytes[1], 1900 + bytes[2]}); break;
      case Kind::Unsigned:
      case Kind::Enum:
      case Kind::Bits: out.number = comm::GetUnsigned(bytes); break;
    }
    return true;
  }

  // The response code the device gives a value for this parameter.
  std::uint8_t Check(const Parameter& p, const Incoming& in) const {
    int op_mode = static_cast<int>(device_.Stored(P::vh80_operating_mode));
    int eval_mode = static_cast<int>(device_.Stored(P::vh30_evaluation_mode));
    // The checks run in a fixed order: the access and mode rules come first, so a value that would
    // also be out of range is still answered with kWriteProtected.
    if (p.access == Access::ReadOnly) return kWriteProtected;
    if (p.rule == WriteRule::RecordingModes && (eval_mode < kRecordingModeFirst || eval_mode > kRecordingModeLast))
      return kWriteProtected;
    if (p.rule == WriteRule::LevelSimOptModes && op_mode != kModeLevel && op_mode != kModeSimulation &&
        op_mode != kModeOptimizing)
      return kWriteProtected;
    if (p.kind == Kind::Date) {
      try {
        // A date is only checked here. The text stored is the one decoded from the wire.
        comm::ParseDate(in.text);
      } catch (const comm::CodecError&) {
        return kDeviceSpecificError;
      }
      return kSuccess;
    }
    if (p.kind == Kind::Ascii) return kSuccess;
    // NaN and infinity are refused before the choice and limit tests, since both of those tests
    // would let NaN through.
    if (!std::isfinite(in.number)) return kInvalidSelection;
    if (!p.choices.empty()) {
      int v = static_cast<int>(in.number);
      if (std::find(p.choices.begin(), p.choices.end(), v) == p.choices.end()) return kInvalidSelection;
      // In overspill mode, a parameter with this rule may not take the warning or alarm reaction.
      if (p.rule == WriteRule::NoWarningInOverspill && op_mode == kModeOverspill &&
          (v == kReactionWarning || v == kReactionAlarm))
        return kInvalidSelection;
      return kSuccess;
    }
    bool feet = p.unit == Unit::Distance && Feet();
    // The limits are compared in the unit the value arrived in: the feet limits apply while feet
    // are selected. A NaN limit means that side is unbounded.
    double min = feet ? p.min_feet : p.min, max = feet ? p.max_feet : p.max;
    if (!std::isnan(max) && in.number > max) return kTooHigh;
    if (!std::isnan(min) && in.number < min) return kTooLow;
    return kSuccess;
  }

  // The unit code sent with a matrix element. Distances and customer values report the unit
  // currently selected, and the other units have fixed codes.
  int UnitCode(const Parameter& p) const {
    switch (p.unit) {
      case Unit::Distance: return static_cast<int>(device_.Stored(P::vh85_select_distance_unit));
      case Unit::Customer: return static_cast<int>(device_.Stored(P::vha3_unit_after_lin));
      case Unit::Seconds: return kUnitSeconds;
      case Unit::MilliAmps: return kUnitMilliAmps;
      case Unit::None:
      case Unit::PercentPerMinute:
      case Unit::Decibel: return kUnitNone;
    }
    return kUnitNone;
  }

 private:
  const std::string& Text(const Parameter& p) const { return device_.state_.texts[Row(p.id)]; }

  const SimulatedTransmitter& device_;
  double now_;
};

// Each call takes a new timestamp from the clock.
SimulatedTransmitter::Wire SimulatedTransmitter::WireNow() const { return Wire(*this, Now()); }

// Commands with special layouts are handled by name here. Every other command is looked up in
// kFixedCommands, and a command found nowhere gets kCommandNotImplemented.
SimulatedTransmitter::Answer SimulatedTransmitter::Execute(std::uint8_t command, ByteView request) {
  Answer a;
  switch (command) {
    case 0: a = Identity(); break;
    case 11: {
      if (request.size() < 6) {
        a.response_code = kTooFewBytes;
        break;
      }
      // Command 11 is answered only when the six packed bytes unpack to exactly the stored tag.
      // Any other tag gets no reply and skips the status byte entirely.
      if (comm::UnpackAscii(request.first(6)) != state_.texts[Row(P::tag)]) return Silent();
      a = Identity();
      break;
    }
    case 35: a = RangeValues(request); break;
    case 38:
      if (WriteProtected()) {
        a.response_code = kWriteProtected;
        break;
      }
      // Command 38 clears only the configuration-changed flag. The status byte taken below then
      // shows it cleared.
      state_.configuration_changed = false;
      break;
    case 130: a = XyPoint(request, false); break;
    case 131: a = XyPoint(request, true); break;
    case 136: a = MatrixElement(request, false, true); break;
    case 137: a = MatrixElement(request, true, true); break;
    case 143: a = Sort(request); break;
    case 144: a = MatrixElement(request, false, false); break;
    case 145: a = MatrixElement(request, true, false); break;
    default: {
      auto it = std::find_if(std::begin(kFixedCommands), std::end(kFixedCommands),
                             [&](const FixedCommand& c) { return c.number == command; });
      if (it == std::end(kFixedCommands)) {
        a.response_code = kCommandNotImplemented;
        break;
      }
      a = it->write ? WriteFields(it->fields, request) : ReadFields(it->fields);
    }
  }
  // The status is computed after the command ran, so a write that just succeeded already shows
  // configuration changed.
  a.device_status = StatusByte();
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::Identity() const {
  Answer a;
  auto n = [&](ParameterId id) { return static_cast<std::uint8_t>(Stored(id)); };
  // Each byte comes from the stored value, cut to 8 bits.
  a.data = {kExpansion,
            n(P::manufacturer_id),
            n(P::device_type),
            n(P::request_preambles),
            n(P::universal_revision),
            n(P::transmitter_revision),
            n(P::software_revision),
            static_cast<std::uint8_t>(n(P::hardware_revision) << 3 | (n(P::physical_signaling_code) & 0x07)),
            n(P::device_flags)};
  // The last three bytes of the identity reply carry the device id.
  comm::PutUnsigned(a.data, static_cast<std::uint32_t>(Stored(P::device_id)), 3);
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::ReadFields(std::initializer_list<ParameterId> fields) const {
  Answer a;
  auto wire = WireNow();
  for (auto id : fields) wire.Put(Param(id), a.data);
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::WriteFields(std::initializer_list<ParameterId> fields,
                                                              ByteView request) {
  auto wire = WireNow();
  std::vector<std::pair<const Parameter*, Incoming>> values;
  for (auto id : fields) {
    Incoming in;
    // All fields are decoded before write protection is considered, so a request that is too short
    // reports kTooFewBytes even on a protected device.
    if (!Wire::Take(Param(id), request, in)) return Refused(kTooFewBytes);
    values.emplace_back(&Param(id), std::move(in));
  }
  if (WriteProtected()) return Refused(kWriteProtected);
  for (const auto& [p, in] : values)
    if (auto rc = wire.Check(*p, in); rc != kSuccess) return Refused(rc);
  for (const auto& [p, in] : values) {
    if (p->IsText()) {
      state_.texts[Row(p->id)] = in.text;
    } else {
      Stored(p->id) = in.number;
    }
  }
  state_.configuration_changed = true;
  // The reply reads the values back, including any normalization done on the way out.
  return ReadFields(fields);
}

SimulatedTransmitter::Answer SimulatedTransmitter::RangeValues(ByteView request) {
  if (request.size() < 9) return Refused(kTooFewBytes);
  if (WriteProtected()) return Refused(kWriteProtected);
  int unit = request[0];
  // The request layout is a unit byte, then the upper range value as a float in bytes 1 to 4, then
  // the lower range value as a float in bytes 5 to 8.
  double upper = comm::GetFloat(request.subspan(1, 4)), lower = comm::GetFloat(request.subspan(5, 4));
  if (unit != static_cast<int>(Stored(P::vha3_unit_after_lin))) return Refused(kInvalidSelection);
  const Parameter& urv = Param(P::vh06_scaling_20ma);
  // Both values are checked against the limits of the 20 mA parameter. The negated comparison
  // makes a NaN value count as too high.
  bool upper_high = !(upper <= urv.max), upper_low = upper < urv.min;
  bool lower_high = !(lower <= urv.max), lower_low = lower < urv.min;
  // When both values are out of range, that code wins. After that, lower-range faults take
  // precedence over upper-range ones.
  if ((upper_high || upper_low) && (lower_high || lower_low)) return Refused(kBothRangeValuesOut);
  if (lower_high) return Refused(kLowerRangeTooHigh);
  if (lower_low) return Refused(kLowerRangeTooLow);
  if (upper_high) return Refused(kUpperRangeTooHigh);
  if (upper_low) return Refused(kUpperRangeTooLow);
  Stored(P::vh06_scaling_20ma) = upper;
  Stored(P::vh05_scaling_4ma) = lower;
  state_.configuration_changed = true;
  Answer a = ReadFields({P::vha3_unit_after_lin, P::vh06_scaling_20ma, P::vh05_scaling_4ma});
  // For example, an upper value of 2.0005 with a lower value of 2.0 gives a span of 0.0005, which
  // is below 0.001. Both values have already been stored and the data is still returned.
  if (std::fabs(upper - lower) < kMinimumSpan) a.response_code = kSpanTooSmall;  // a warning: the values stand
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::XyPoint(ByteView request, bool write) {
  if (request.empty()) return Refused(kTooFewBytes);
  int point = request[0];
  // Points are numbered from 1 to kLinearizationPoints, and point 0 is refused.
  if (point < 1 || point > kLinearizationPoints) return Refused(kInvalidSelection);
  const Parameter& x = Param(PointX(point));
  const Parameter& y = Param(PointY(point));
  if (write) {
    ByteView rest = request.subspan(1);
    Incoming in_x, in_y;
    if (!Wire::Take(x, rest, in_x) || !Wire::Take(y, rest, in_y)) return Refused(kTooFewBytes);
    if (WriteProtected()) return Refused(kWriteProtected);
    auto wire = WireNow();
    for (auto [p, in] : {std::pair<const Parameter*, const Incoming*>{&x, &in_x}, {&y, &in_y}})
      if (auto rc = wire.Check(*p, *in); rc != kSuccess) return Refused(rc);
    // In automatic mode the received x is still taken and checked but then discarded, replaced by
    // the measured value in meters. In manual mode a value given in feet is converted back to
    // meters.
    bool automatic = static_cast<int>(Stored(P::vh20_type_of_lin)) == kLinearAutomaticTable;
    // In automatic linearization the point's level is the one measured now.
    Stored(x.id) = automatic ? Number(P::vh21_x_value_for_automatic)
                             : (wire.Feet() ? in_x.number * kMetersPerFoot : in_x.number);
    Stored(y.id) = in_y.number;
    state_.configuration_changed = true;
  }
  // Read and write share this reply: the point number followed by x and y in wire units.
  Answer a;
  a.data.push_back(static_cast<std::uint8_t>(point));
  auto wire = WireNow();
  wire.Put(x, a.data);
  wire.Put(y, a.data);
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::MatrixElement(ByteView request, bool write, bool service) {
  // Service elements use a two-byte index and need service access open. Other elements use a
  // one-byte index and carry a unit byte in both the request and the reply.
  std::size_t index_size = service ? 2 : 1;
  if (request.size() < index_size) return Refused(kTooFewBytes);
  int index = static_cast<int>(comm::GetUnsigned(request.first(index_size)));
  const Parameter* p = MatrixParameter(index, service);
  // An unknown index and closed service access both answer kInvalidSelection, so a reader cannot
  // tell the two apart.
  if (!p || (service && !ServiceAccessOpen())) return Refused(kInvalidSelection);
  if (write) {
    ByteView rest = request.subspan(index_size);
    if (!service) {
      if (rest.empty()) return Refused(kTooFewBytes);
      rest = rest.subspan(1);  // the unit travels for information only
    }
    Incoming in;
    if (!Wire::Take(*p, rest, in)) return Refused(kTooFewBytes);
    if (WriteProtected()) return Refused(kWriteProtected);
    auto wire = WireNow();
    if (auto rc = wire.Check(*p, in); rc != kSuccess) return Refused(rc);
    if (p->IsText()) {
      state_.texts[Row(p->id)] = in.text;
    } else {
      Stored(p->id) = p->unit == Unit::Distance && wire.Feet() ? in.number * kMetersPerFoot : in.number;
    }
    state_.configuration_changed = true;
    // Side effects run only after the value is stored. They receive the raw received number, not
    // the stored one that may have been converted to meters.
    Apply(*p, in.number);
  }
  Answer a;
  auto wire = WireNow();
  comm::PutUnsigned(a.data, static_cast<std::uint32_t>(index), index_size);
  if (!service) a.data.push_back(static_cast<std::uint8_t>(wire.UnitCode(*p)));
  wire.Put(*p, a.data);
  return a;
}

void SimulatedTransmitter::Apply(const Parameter& p, double written) {
  switch (p.effect) {
    case Effect::None: return;
    // The stored value is copied, so the maximum distance is in meters even when the value was
    // written in feet.
    case Effect::SetsMaxDistance: Stored(P::vh743_max_meas_distance) = Stored(p.id); return;
    case Effect::ResetsTable:
      // Only the reset choice clears all the points. The parameter then reads as linear instead of
      // keeping the reset value.
      if (written != kLinearReset) return;
      for (int i = 1; i <= kLinearizationPoints; ++i) Stored(PointX(i)) = Stored(PointY(i)) = 0;
      Stored(p.id) = kLinearLinear;
      return;
    case Effect::StartsRecording: state_.recording_started = Now(); return;
    case Effect::SimulatesLevel: state_.simulation_source = SimulationSource::Level; return;
    case Effect::SimulatesValue: state_.simulation_source = SimulationSource::Volume; return;
    case Effect::SimulatesCurrent: state_.simulation_source = SimulationSource::Current; return;
  }
}

SimulatedTransmitter::Answer SimulatedTransmitter::Sort(ByteView request) {
  if (request.size() < 2) return Refused(kTooFewBytes);
  // Byte 0 must be 0, and byte 1 must be 0 (start) or 1. A value of 1 is accepted and echoed
  // without changing anything.
  if (request[0] != 0 || (request[1] != 0 && request[1] != 1)) return Refused(kInvalidSelection);
  if (request[1] == 0) {  // START: points in use by rising level, unused ones last
    std::vector<std::pair<double, double>> used, unused;
    for (int i = 1; i <= kLinearizationPoints; ++i) {
      std::pair<double, double> point{Stored(PointX(i)), Stored(PointY(i))};
      (point.first != 0 || point.second != 0 ? used : unused).push_back(point);
    }
    // A stable sort keeps points at equal levels in their old order. For example, levels 3, 0
    // (unused), 1 become 1, 3, followed by the unused point.
    std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    used.insert(used.end(), unused.begin(), unused.end());
    for (int i = 1; i <= kLinearizationPoints; ++i) {
      Stored(PointX(i)) = used[static_cast<std::size_t>(i - 1)].first;
      Stored(PointY(i)) = used[static_cast<std::size_t>(i - 1)].second;
    }
    state_.configuration_changed = true;
  }
  Answer a;
  a.data = {request[0], request[1]};
  return a;
}

}  // namespace hostkit::device
