#include "hostkit/device/simulated_transmitter.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "hostkit/excerpt.hpp"
#include "parameters.hpp"

namespace hostkit::device {

using Json = nlohmann::ordered_json;

namespace {

constexpr int kStateFormat = 1;
constexpr std::string_view kDeviceText = "Raduvex I / KZT 13x simulated transmitter";
// The latest time a state may name (year 2286): later ones are no time the device can count from.
constexpr double kLatestTime = 1e10;
constexpr std::uint8_t kExpansion = 254;
constexpr int kSimulationMode = 7;
constexpr double kMinimumSpan = 0.001;

// What each fixed-layout command carries, in wire order, by the device's parameter names.
struct FixedCommand {
  std::uint8_t number;
  bool write;
  std::initializer_list<std::string_view> fields;  // request (writes) and reply
};
const FixedCommand kFixedCommands[] = {
    {1, false, {"vha3_unit_after_lin", "vh00_measured_parameter"}},
    {2, false, {"output_current", "percent_range"}},
    {3, false, {"output_current", "vha3_unit_after_lin", "vh00_measured_parameter"}},
    {6, true, {"polling_address"}},
    {12, false, {"message"}},
    {13, false, {"tag", "descriptor", "date"}},
    {14, false, {"sensor_serial_number", "sensor_unit", "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span"}},
    {15, false, {"vh81_safety_alarm", "output_transfer_function", "vha3_unit_after_lin", "vh06_scaling_20ma",
                 "vh05_scaling_4ma", "vh04_output_damping", "write_protect", "private_label_distributor"}},
    {16, false, {"final_assembly_number"}},
    {17, true, {"message"}},
    {18, true, {"tag", "descriptor", "date"}},
    {19, true, {"final_assembly_number"}},
    {34, true, {"vh04_output_damping"}},
    {44, true, {"vha3_unit_after_lin"}},
    {48, false, {"xmtr_specific_status_0", "xmtr_specific_status_1", "xmtr_specific_status_2", "xmtr_specific_status_3",
                 "xmtr_specific_status_4"}},
    {49, true, {"sensor_serial_number"}},
    {59, true, {"response_preambles"}},
    {108, true, {"burst_command_number"}},
    {109, true, {"burst_mode_select"}},
    {142, false, {"disp_format_dist", "disp_format_vol"}},
};

// Numbers in messages: 37, 0.5, -19999.
std::string Num(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return Json(v).dump();
}

const Parameter& Param(std::string_view name) {
  const Parameter* p = FindParameter(name);
  if (!p) throw HostFailure("the simulated transmitter has no parameter " + std::string(name));
  return *p;
}

std::size_t WireBytes(const Parameter& p) {
  switch (p.kind) {
    case Kind::Float: return 4;
    case Kind::Ascii: return static_cast<std::size_t>(p.size) * 3 / 4;
    case Kind::Date: return 3;
    case Kind::Bits: return 1;
    default: return p.size;
  }
}

bool IsText(const Parameter& p) { return p.kind == Kind::Ascii || p.kind == Kind::Date; }

// The whole-number range an integer parameter's size allows.
std::pair<double, double> SizeRange(const Parameter& p) {
  double span = std::ldexp(1.0, 8 * p.size);
  if (p.kind == Kind::Signed) return {-span / 2, span / 2 - 1};
  return {0, span - 1};
}

std::string PointName(char axis, int point) { return std::string(1, axis) + "_" + std::to_string(point); }

// A value that came in a request, decoded by the parameter's own type.
struct Incoming {
  double number = 0;
  std::string text;
};

SimulatedTransmitter::Answer Refused(std::uint8_t code) {
  SimulatedTransmitter::Answer a;
  a.response_code = code;
  return a;
}

SimulatedTransmitter::Answer Silent() {
  SimulatedTransmitter::Answer a;
  a.silent = true;
  return a;
}

}  // namespace

Clock SystemClock() {
  return [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
}

SimulatedTransmitter::SimulatedTransmitter(Clock clock) : clock_(std::move(clock)) {
  for (const auto& p : Parameters()) {
    if (p.measured) continue;
    if (IsText(p)) {
      texts_[std::string(p.name)] = std::string(p.text);
    } else {
      numbers_[std::string(p.name)] = p.initial;
    }
  }
}

bool SimulatedTransmitter::ServiceAccessOpen() const {
  auto code = static_cast<std::uint32_t>(numbers_.at("vh89_security_locking"));
  return std::find(kServiceAccessCodes.begin(), kServiceAccessCodes.end(), code) != kServiceAccessCodes.end();
}

comm::LongAddress SimulatedTransmitter::UniqueAddress() const {
  return comm::UniqueAddress(static_cast<std::uint8_t>(numbers_.at("manufacturer_id")),
                             static_cast<std::uint8_t>(numbers_.at("device_type")),
                             static_cast<std::uint32_t>(numbers_.at("device_id")));
}

double SimulatedTransmitter::ProcessLevel() const {
  double level = mean_level_ + swing_ * std::sin(2 * std::numbers::pi * Now() / period_);
  return std::clamp(level, 0.0, numbers_.at("vh01_empty_calibration"));
}

namespace {

// The measured values follow from the level; `get` reads stored parameters.
struct Measurement {
  double level = 0;       // meters
  double value = 0;       // measured value in customer units
  double percent = 0;
  double current = 0;     // mA
  bool saturated = false;
  bool fixed = false;
};

double Linearize(double level, const std::map<std::string, double, std::less<>>& n) {
  int type = static_cast<int>(n.at("vh20_type_of_lin"));
  if (type == 1) {  // horizontal cylinder
    double d = n.at("vh24_cylinder_diameter");
    if (d <= 0) return 0;
    double h = std::clamp(level, 0.0, d);
    double theta = 2 * std::acos(1 - 2 * h / d);
    return n.at("vh25_cylinder_volume") * (theta - std::sin(theta)) / (2 * std::numbers::pi);
  }
  if (type == 2 || type == 3) {  // table
    std::vector<std::pair<double, double>> points;
    for (int i = 1; i <= kLinearizationPoints; ++i) {
      double x = n.at(PointName('x', i)), y = n.at(PointName('y', i));
      if (i == 1 || x != 0 || y != 0) points.emplace_back(x, y);
    }
    std::sort(points.begin(), points.end());
    if (points.size() >= 2) {
      if (level <= points.front().first) return points.front().second;
      for (std::size_t i = 1; i < points.size(); ++i) {
        auto [x0, y0] = points[i - 1];
        auto [x1, y1] = points[i];
        if (level <= x1) return x1 == x0 ? y1 : y0 + (y1 - y0) * (level - x0) / (x1 - x0);
      }
      return points.back().second;
    }
  }
  switch (static_cast<int>(n.at("vha3_unit_after_lin"))) {
    case kUnitFeet: return level / kMetersPerFoot;
    case 240: return level * 10;   // dm
    case 48: return level * 100;   // cm
    case kUnitPercent: {
      double full = n.at("vh02_full_calibration");
      return full > 0 ? 100 * level / full : 0;
    }
    default: return level;
  }
}

}  // namespace

namespace {

Measurement Measure(double process_level, const std::map<std::string, double, std::less<>>& n,
                    const std::string& simulation_source) {
  Measurement m;
  bool simulating = static_cast<int>(n.at("vh80_operating_mode")) == kSimulationMode;
  m.level = simulating && simulation_source == "level" ? n.at("vh97_simulation_level") : process_level;
  m.value = simulating && simulation_source == "volume" ? n.at("vh98_simulation_measured_parameter")
                                                         : Linearize(m.level, n);
  double low = n.at("vh05_scaling_4ma"), high = n.at("vh06_scaling_20ma");
  m.percent = high != low ? 100 * (m.value - low) / (high - low) : 0;
  if (n.at("polling_address") != 0) {
    m.current = 4;  // multidrop: the loop current stays at 4 mA
    m.fixed = true;
  } else if (simulating && simulation_source == "current") {
    m.current = n.at("vh99_simulation_current");
    m.fixed = true;
  } else {
    double raw = 4 + 0.16 * m.percent;
    double minimum = n.at("vh84_current_low_limit") != 0 ? 4.0 : 3.8;
    m.current = std::clamp(raw, minimum, 20.5);
    m.saturated = m.current != raw;
  }
  return m;
}

}  // namespace

double SimulatedTransmitter::Number(std::string_view name) const {
  const Parameter& p = Param(name);
  if (!p.measured) {
    auto it = numbers_.find(name);
    if (it == numbers_.end()) throw HostFailure("parameter " + std::string(name) + " is a text");
    return it->second;
  }
  Measurement m = Measure(ProcessLevel(), numbers_, simulation_source_);
  double empty = numbers_.at("vh01_empty_calibration");
  if (name == "vh00_measured_parameter") return m.value;
  if (name == "percent_range") return m.percent;
  if (name == "output_current") return m.current;
  if (name == "vh08_fill_distance" || name == "vh772_ResultDistance" || name == "vh775_NormalAlgDistance")
    return empty - m.level;
  if (name == "vh09_fill_height" || name == "vh21_x_value_for_automatic") return m.level;
  if (name == "sensor_unit") return numbers_.at("vh85_select_distance_unit");
  if (name == "disp_format_dist") return numbers_.at("vh85_select_distance_unit") == kUnitFeet ? 2 : 3;
  if (name == "disp_format_vol") return numbers_.at("dp_vh00");
  if (name == "vh07_echo_damping") return 42;
  if (name.starts_with("xmtr_specific_status_")) return SpecificStatus(static_cast<std::size_t>(name.back() - '0'));
  return 0;
}

std::uint8_t SimulatedTransmitter::SpecificStatus(std::size_t status_byte) const {
  constexpr std::uint8_t kSimulationActive = 0x08;  // byte 1: "613: Operating Mode Simulation"
  std::uint8_t bits = faults_.at(status_byte);
  if (status_byte == 1 && static_cast<int>(numbers_.at("vh80_operating_mode")) == kSimulationMode)
    bits |= kSimulationActive;
  return bits;
}

std::string SimulatedTransmitter::Text(std::string_view name) const {
  auto it = texts_.find(name);
  if (it == texts_.end()) throw HostFailure("parameter " + std::string(name) + " is not a text");
  return it->second;
}

void SimulatedTransmitter::SetNumber(std::string_view name, double value) {
  const Parameter& p = Param(name);
  if (p.measured || IsText(p)) throw HostFailure("parameter " + std::string(name) + " cannot be set to a number");
  numbers_[std::string(name)] = value;
}

std::uint8_t SimulatedTransmitter::StatusByte() const {
  std::uint8_t status = configuration_changed_ ? kConfigurationChanged : 0;
  for (std::size_t i = 0; i < faults_.size(); ++i)
    if (SpecificStatus(i)) status |= kMoreStatusAvailable;
  Measurement m = Measure(ProcessLevel(), numbers_, simulation_source_);
  if (m.saturated) status |= kLoopCurrentSaturated;
  if (m.fixed) status |= kLoopCurrentFixed;
  if (m.level < 0 || m.level > numbers_.at("vh01_empty_calibration")) status |= kPrimaryOutOfLimits;
  return status;
}

// ---- frames ----

std::optional<Bytes> SimulatedTransmitter::HandleFrame(ByteView request) { return Frame(request, false); }

std::optional<Bytes> SimulatedTransmitter::HandleFrameReadOnly(ByteView request) { return Frame(request, true); }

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
    f = comm::ParseFrame(request);
  } catch (const comm::FrameError&) {
    return std::nullopt;  // a garbled frame gets no answer; the master retries
  }
  if (f.type != comm::FrameType::Request) return std::nullopt;
  if (f.long_address) {
    auto own = UniqueAddress();
    bool mine = (f.address[0] & 0x3F) == own[0] && std::equal(own.begin() + 1, own.end(), f.address.begin() + 1);
    bool broadcast = (f.address[0] & 0x3F) == 0 && std::all_of(f.address.begin() + 1, f.address.end(),
                                                               [](std::uint8_t b) { return b == 0; });
    if (!mine && !(broadcast && f.command == 11)) return std::nullopt;
  } else {
    // HART 5: only command 0 is answered at a polling address.
    if ((f.address[0] & 0x3F) != numbers_.at("polling_address") || f.command != 0) return std::nullopt;
  }
  Answer a;
  if (read_only && !OnlyReads(f.command)) {
    a.response_code = kWriteProtected;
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
  reply.data = {a.response_code, a.device_status};
  reply.data.insert(reply.data.end(), a.data.begin(), a.data.end());
  reply.preambles = static_cast<std::size_t>(numbers_.at("response_preambles"));
  return comm::EncodeFrame(reply);
}

// ---- commands ----

// The device's values as they travel on the wire, at one moment.
class SimulatedTransmitter::Wire {
 public:
  Wire(const SimulatedTransmitter& device, const std::map<std::string, double, std::less<>>& numbers,
       const std::map<std::string, std::string, std::less<>>& texts, std::optional<double> recording_started,
       double now)
      : device_(device), numbers_(numbers), texts_(texts), recording_started_(recording_started), now_(now) {}

  bool Feet() const { return numbers_.at("vh85_select_distance_unit") == kUnitFeet; }

  // The value as it travels: distances in the selected unit; the suppression range shows the
  // recording countdown while one runs.
  double Number(const Parameter& p) const {
    if (p.name == "vh31_auto_suppr_range" && recording_started_) {
      double elapsed = now_ - *recording_started_;
      if (elapsed < SimulatedTransmitter::kRecordingSeconds)
        return 100 * (1 - elapsed / SimulatedTransmitter::kRecordingSeconds);
      if (elapsed < SimulatedTransmitter::kRecordingSeconds + SimulatedTransmitter::kRecordingDoneSeconds) return 0;
    }
    double v = device_.Number(p.name);
    return p.unit == Unit::Distance && Feet() ? v / kMetersPerFoot : v;
  }

  void Put(const Parameter& p, Bytes& out) const {
    switch (p.kind) {
      case Kind::Float: comm::PutFloat(out, static_cast<float>(Number(p))); return;
      case Kind::Ascii: {
        auto packed = comm::PackAscii(texts_.at(std::string(p.name)), p.size);
        out.insert(out.end(), packed.begin(), packed.end());
        return;
      }
      case Kind::Date: {
        auto d = comm::ParseDate(texts_.at(std::string(p.name)));
        out.insert(out.end(), {static_cast<std::uint8_t>(d.day), static_cast<std::uint8_t>(d.month),
                               static_cast<std::uint8_t>(d.year - 1900)});
        return;
      }
      default:
        comm::PutUnsigned(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(std::lround(Number(p)))),
                          WireBytes(p));
    }
  }

  // Takes the parameter's bytes from the front of `in`; false when too few remain.
  static bool Take(const Parameter& p, ByteView& in, Incoming& out) {
    std::size_t n = WireBytes(p);
    if (in.size() < n) return false;
    ByteView bytes = in.first(n);
    in = in.subspan(n);
    switch (p.kind) {
      case Kind::Float: out.number = comm::GetFloat(bytes); break;
      case Kind::Signed: out.number = comm::GetSigned(bytes); break;
      case Kind::Ascii: out.text = comm::UnpackAscii(bytes); break;
      case Kind::Date:
        out.text = comm::DateText({bytes[0], bytes[1], 1900 + bytes[2]});
        break;
      default: out.number = comm::GetUnsigned(bytes);
    }
    return true;
  }

  // The response code the device gives a value for this parameter.
  std::uint8_t Check(const Parameter& p, const Incoming& in) const {
    int op_mode = static_cast<int>(numbers_.at("vh80_operating_mode"));
    int eval_mode = static_cast<int>(numbers_.at("vh30_evaluation_mode"));
    if (p.access == Access::ReadOnly) return kWriteProtected;
    if (p.rule == WriteRule::RecordingModes && (eval_mode < 4 || eval_mode > 6)) return kWriteProtected;
    if (p.rule == WriteRule::LevelSimOptModes && op_mode != 0 && op_mode != 7 && op_mode != 8) return kWriteProtected;
    if (p.kind == Kind::Date) {
      try {
        comm::ParseDate(in.text);
      } catch (const comm::CodecError&) {
        return kDeviceSpecificError;
      }
      return kSuccess;
    }
    if (p.kind == Kind::Ascii) return kSuccess;
    if (!std::isfinite(in.number)) return kInvalidSelection;
    if (!p.choices.empty()) {
      int v = static_cast<int>(in.number);
      if (std::find(p.choices.begin(), p.choices.end(), v) == p.choices.end()) return kInvalidSelection;
      if (p.name == "vh86_within_safety_dist" && op_mode == 1 && v < 2) return kInvalidSelection;
      return kSuccess;
    }
    bool feet = p.unit == Unit::Distance && Feet();
    double min = feet ? p.min_feet : p.min, max = feet ? p.max_feet : p.max;
    if (!std::isnan(max) && in.number > max) return kTooHigh;
    if (!std::isnan(min) && in.number < min) return kTooLow;
    return kSuccess;
  }

  int UnitCode(const Parameter& p) const {
    switch (p.unit) {
      case Unit::Distance: return static_cast<int>(numbers_.at("vh85_select_distance_unit"));
      case Unit::Customer: return static_cast<int>(numbers_.at("vha3_unit_after_lin"));
      case Unit::Seconds: return kUnitSeconds;
      case Unit::MilliAmps: return kUnitMilliAmps;
      default: return kUnitNone;
    }
  }

 private:
  const SimulatedTransmitter& device_;
  const std::map<std::string, double, std::less<>>& numbers_;
  const std::map<std::string, std::string, std::less<>>& texts_;
  std::optional<double> recording_started_;
  double now_;
};

SimulatedTransmitter::Wire SimulatedTransmitter::WireNow() const {
  return Wire(*this, numbers_, texts_, recording_started_, Now());
}

SimulatedTransmitter::Answer SimulatedTransmitter::Execute(std::uint8_t command, ByteView request) {
  Answer a;
  switch (command) {
    case 0: a = Identity(); break;
    case 11: {
      if (request.size() < 6) {
        a.response_code = kTooFewBytes;
        break;
      }
      if (comm::UnpackAscii(request.first(6)) != texts_.at("tag")) return Silent();
      a = Identity();
      break;
    }
    case 35: a = RangeValues(request); break;
    case 38:
      if (numbers_.at("write_protect") != 0) {
        a.response_code = kWriteProtected;
        break;
      }
      configuration_changed_ = false;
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
  a.device_status = StatusByte();
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::Identity() const {
  Answer a;
  auto n = [&](const char* name) { return static_cast<std::uint8_t>(numbers_.at(name)); };
  a.data = {kExpansion,
            n("manufacturer_id"),
            n("device_type"),
            n("request_preambles"),
            n("universal_revision"),
            n("transmitter_revision"),
            n("software_revision"),
            static_cast<std::uint8_t>(n("hardware_revision") << 3 | (n("physical_signaling_code") & 0x07)),
            n("device_flags")};
  comm::PutUnsigned(a.data, static_cast<std::uint32_t>(numbers_.at("device_id")), 3);
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::ReadFields(std::initializer_list<std::string_view> names) const {
  Answer a;
  auto wire = WireNow();
  for (auto name : names) wire.Put(Param(name), a.data);
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::WriteFields(std::initializer_list<std::string_view> names,
                                                              ByteView request) {
  auto wire = WireNow();
  std::vector<std::pair<const Parameter*, Incoming>> values;
  for (auto name : names) {
    Incoming in;
    if (!Wire::Take(Param(name), request, in)) return Refused(kTooFewBytes);
    values.emplace_back(&Param(name), std::move(in));
  }
  if (numbers_.at("write_protect") != 0) return Refused(kWriteProtected);
  for (const auto& [p, in] : values)
    if (auto rc = wire.Check(*p, in); rc != kSuccess) return Refused(rc);
  for (const auto& [p, in] : values) {
    if (IsText(*p)) {
      texts_[std::string(p->name)] = in.text;
    } else {
      numbers_[std::string(p->name)] = in.number;
    }
  }
  configuration_changed_ = true;
  return ReadFields(names);
}

SimulatedTransmitter::Answer SimulatedTransmitter::RangeValues(ByteView request) {
  if (request.size() < 9) return Refused(kTooFewBytes);
  if (numbers_.at("write_protect") != 0) return Refused(kWriteProtected);
  int unit = request[0];
  double upper = comm::GetFloat(request.subspan(1, 4)), lower = comm::GetFloat(request.subspan(5, 4));
  if (unit != static_cast<int>(numbers_.at("vha3_unit_after_lin"))) return Refused(kInvalidSelection);
  const Parameter& urv = Param("vh06_scaling_20ma");
  bool upper_high = !(upper <= urv.max), upper_low = upper < urv.min;
  bool lower_high = !(lower <= urv.max), lower_low = lower < urv.min;
  if ((upper_high || upper_low) && (lower_high || lower_low)) return Refused(kBothRangeValuesOut);
  if (lower_high) return Refused(kLowerRangeTooHigh);
  if (lower_low) return Refused(kLowerRangeTooLow);
  if (upper_high) return Refused(kUpperRangeTooHigh);
  if (upper_low) return Refused(kUpperRangeTooLow);
  numbers_["vh06_scaling_20ma"] = upper;
  numbers_["vh05_scaling_4ma"] = lower;
  configuration_changed_ = true;
  Answer a = ReadFields({"vha3_unit_after_lin", "vh06_scaling_20ma", "vh05_scaling_4ma"});
  if (std::fabs(upper - lower) < kMinimumSpan) a.response_code = kSpanTooSmall;  // a warning: the values stand
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::XyPoint(ByteView request, bool write) {
  if (request.empty()) return Refused(kTooFewBytes);
  int point = request[0];
  if (point < 1 || point > kLinearizationPoints) return Refused(kInvalidSelection);
  const Parameter& x = Param(PointName('x', point));
  const Parameter& y = Param(PointName('y', point));
  if (write) {
    ByteView rest = request.subspan(1);
    Incoming in_x, in_y;
    if (!Wire::Take(x, rest, in_x) || !Wire::Take(y, rest, in_y)) return Refused(kTooFewBytes);
    if (numbers_.at("write_protect") != 0) return Refused(kWriteProtected);
    auto wire = WireNow();
    for (auto [p, in] : {std::pair<const Parameter*, const Incoming*>{&x, &in_x}, {&y, &in_y}})
      if (auto rc = wire.Check(*p, *in); rc != kSuccess) return Refused(rc);
    bool automatic = static_cast<int>(numbers_.at("vh20_type_of_lin")) == 3;
    // In automatic linearization the point's level is the one measured now.
    numbers_[std::string(x.name)] = automatic ? Number("vh21_x_value_for_automatic")
                                              : (wire.Feet() ? in_x.number * kMetersPerFoot : in_x.number);
    numbers_[std::string(y.name)] = in_y.number;
    configuration_changed_ = true;
  }
  Answer a;
  a.data.push_back(static_cast<std::uint8_t>(point));
  auto wire = WireNow();
  wire.Put(x, a.data);
  wire.Put(y, a.data);
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::MatrixElement(ByteView request, bool write, bool service) {
  std::size_t index_size = service ? 2 : 1;
  if (request.size() < index_size) return Refused(kTooFewBytes);
  int index = static_cast<int>(comm::GetUnsigned(request.first(index_size)));
  const Parameter* p = MatrixParameter(index, service);
  if (!p || (service && !ServiceAccessOpen())) return Refused(kInvalidSelection);
  if (write) {
    ByteView rest = request.subspan(index_size);
    if (!service) {
      if (rest.empty()) return Refused(kTooFewBytes);
      rest = rest.subspan(1);  // the unit travels for information only
    }
    Incoming in;
    if (!Wire::Take(*p, rest, in)) return Refused(kTooFewBytes);
    if (numbers_.at("write_protect") != 0) return Refused(kWriteProtected);
    auto wire = WireNow();
    if (auto rc = wire.Check(*p, in); rc != kSuccess) return Refused(rc);
    std::string name(p->name);
    if (IsText(*p)) {
      texts_[name] = in.text;
    } else {
      numbers_[name] = p->unit == Unit::Distance && wire.Feet() ? in.number * kMetersPerFoot : in.number;
    }
    configuration_changed_ = true;
    if (name == "vh01_empty_calibration") numbers_["vh743_max_meas_distance"] = numbers_[name];
    if (name == "vh20_type_of_lin" && in.number == 4) {  // RESET clears the table
      for (int i = 1; i <= kLinearizationPoints; ++i) numbers_[PointName('x', i)] = numbers_[PointName('y', i)] = 0;
      numbers_[name] = 0;
    }
    if (name == "vh31_auto_suppr_range") recording_started_ = Now();
    if (name == "vh97_simulation_level") simulation_source_ = "level";
    if (name == "vh98_simulation_measured_parameter") simulation_source_ = "volume";
    if (name == "vh99_simulation_current") simulation_source_ = "current";
  }
  Answer a;
  auto wire = WireNow();
  comm::PutUnsigned(a.data, static_cast<std::uint32_t>(index), index_size);
  if (!service) a.data.push_back(static_cast<std::uint8_t>(wire.UnitCode(*p)));
  wire.Put(*p, a.data);
  return a;
}

SimulatedTransmitter::Answer SimulatedTransmitter::Sort(ByteView request) {
  if (request.size() < 2) return Refused(kTooFewBytes);
  if (request[0] != 0 || (request[1] != 0 && request[1] != 1)) return Refused(kInvalidSelection);
  if (request[1] == 0) {  // START: points in use by rising level, unused ones last
    std::vector<std::pair<double, double>> used, unused;
    for (int i = 1; i <= kLinearizationPoints; ++i) {
      std::pair<double, double> point{numbers_[PointName('x', i)], numbers_[PointName('y', i)]};
      (point.first != 0 || point.second != 0 ? used : unused).push_back(point);
    }
    std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    used.insert(used.end(), unused.begin(), unused.end());
    for (int i = 1; i <= kLinearizationPoints; ++i) {
      numbers_[PointName('x', i)] = used[static_cast<std::size_t>(i - 1)].first;
      numbers_[PointName('y', i)] = used[static_cast<std::size_t>(i - 1)].second;
    }
    configuration_changed_ = true;
  }
  Answer a;
  a.data = {request[0], request[1]};
  return a;
}

// ---- state ----

Json SimulatedTransmitter::SaveState() const {
  // Each stored value found in one walk of the maps beside the rows in name order (the same
  // order), where a lookup per row would compare names several times over.
  const auto table = Parameters();
  std::vector<const double*> numbers(table.size());
  std::vector<const std::string*> texts(table.size());
  auto number = numbers_.begin();
  auto text = texts_.begin();
  for (const Parameter* p : ParametersByName()) {
    if (p->measured) continue;
    const auto row = static_cast<std::size_t>(p - table.data());
    if (IsText(*p)) {
      while (text != texts_.end() && text->first < p->name) ++text;
      texts[row] = text != texts_.end() && text->first == p->name ? &text->second : &texts_.at(std::string(p->name));
    } else {
      while (number != numbers_.end() && number->first < p->name) ++number;
      numbers[row] = number != numbers_.end() && number->first == p->name ? &number->second
                                                                          : &numbers_.at(std::string(p->name));
    }
  }
  Json parameters = Json::object();
  // The table's names are unique: each is appended in the table's order, without the search by
  // name that makes operator[] on an ordered object linear in its size.
  auto& ordered = parameters.get_ref<Json::object_t&>();
  ordered.reserve(table.size());
  for (std::size_t row = 0; row < table.size(); ++row) {
    const Parameter& p = table[row];
    if (p.measured) continue;
    std::string name(p.name);
    if (IsText(p)) {
      ordered.emplace_back(name, *texts[row]);
    } else if (p.kind == Kind::Float) {
      ordered.emplace_back(name, *numbers[row]);
    } else {
      ordered.emplace_back(name, static_cast<std::int64_t>(*numbers[row]));
    }
  }
  Json state;
  state["device"] = kDeviceText;
  state["format"] = kStateFormat;
  state["configuration_changed"] = configuration_changed_;
  state["simulation_source"] = simulation_source_;
  state["process"] = {{"mean_level_m", mean_level_}, {"swing_m", swing_}, {"period_s", period_}};
  state["recording_started"] = recording_started_ ? Json(*recording_started_) : Json(nullptr);
  state["parameters"] = std::move(parameters);
  return state;
}

void SimulatedTransmitter::LoadState(const nlohmann::json& state, const std::string& origin) {
  auto fail = [&](const std::string& what) { return StateError(origin + ": " + what); };
  if (!state.is_object()) throw fail("the state must be a JSON object");
  for (const auto& [key, value] : state.items()) {
    static constexpr std::string_view kKeys[] = {"device", "format", "configuration_changed", "simulation_source",
                                                 "process", "recording_started", "parameters"};
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
      throw fail("unknown key '" + Excerpt(key) + "'");
  }
  if (state.contains("format") && state["format"] != kStateFormat)
    throw fail("state format " + Excerpt(state["format"].dump()) + " is not " + std::to_string(kStateFormat));
  if (state.contains("device") && state["device"] != kDeviceText)
    throw fail("'device' is " + Excerpt(state["device"].dump()) + ", not \"" + std::string(kDeviceText) + "\"");
  auto numbers = numbers_;
  auto texts = texts_;
  bool changed = configuration_changed_;
  std::string source = simulation_source_;
  double mean = mean_level_, swing = swing_, period = period_;
  std::optional<double> recording = recording_started_;

  if (state.contains("configuration_changed")) {
    if (!state["configuration_changed"].is_boolean()) throw fail("'configuration_changed' must be true or false");
    changed = state["configuration_changed"].get<bool>();
  }
  if (state.contains("simulation_source")) {
    const auto& s = state["simulation_source"];
    if (!s.is_string() || (s != "level" && s != "volume" && s != "current"))
      throw fail("'simulation_source' must be \"level\", \"volume\" or \"current\"");
    source = s.get<std::string>();
  }
  if (state.contains("recording_started")) {
    const auto& r = state["recording_started"];
    if (r.is_null()) {
      recording.reset();
    } else if (r.is_number()) {
      recording = r.get<double>();
      if (!(*recording >= 0 && *recording <= kLatestTime))
        throw fail("'recording_started' = " + r.dump() + " is no time the device can count from (0 to " +
                   Num(kLatestTime) + " s)");
    } else {
      throw fail("'recording_started' must be a time in seconds or null");
    }
  }
  if (state.contains("process")) {
    const auto& pr = state["process"];
    if (!pr.is_object()) throw fail("'process' must be an object");
    for (const auto& [key, value] : pr.items()) {
      if (key != "mean_level_m" && key != "swing_m" && key != "period_s")
        throw fail("unknown key 'process." + Excerpt(key) + "'");
    }
    auto number = [&](const char* key, double& out, double low, double high) {
      if (!pr.contains(key)) return;
      if (!pr[key].is_number()) throw fail(std::string("process '") + key + "' must be a number");
      double v = pr[key].get<double>();
      if (!(v >= low && v <= high))
        throw fail(std::string("process '") + key + "' = " + pr[key].dump() + " is outside " + Num(low) + " to " +
                   Num(high));
      out = v;
    };
    number("mean_level_m", mean, 0, 37);
    number("swing_m", swing, 0, 10);
    number("period_s", period, 1, 1e6);
  }
  if (state.contains("parameters")) {
    const auto& params = state["parameters"];
    if (!params.is_object()) throw fail("'parameters' must be an object");
    for (const auto& [name, value] : params.items()) {
      const Parameter* p = FindParameter(name);
      if (!p) throw fail("unknown parameter '" + Excerpt(name) + "'");
      if (p->measured) throw fail("parameter '" + name + "' is measured by the device and cannot be set");
      std::string where = "parameter '" + name + "'";
      if (p->kind == Kind::Ascii || p->kind == Kind::Date) {
        if (!value.is_string()) throw fail(where + " must be a text");
        try {
          texts[name] = p->kind == Kind::Date ? (comm::ParseDate(value.get<std::string>()), value.get<std::string>())
                                              : comm::NormalizeAscii(value.get<std::string>(), p->size);
        } catch (const comm::CodecError& e) {
          throw fail(where + ": " + e.what());
        }
        continue;
      }
      if (!value.is_number()) throw fail(where + " must be a number");
      double v = value.get<double>();
      if (p->kind == Kind::Float && !(std::fabs(v) <= std::numeric_limits<float>::max()))
        throw fail(where + " = " + value.dump() + " does not fit the device's 4-byte float");
      if (p->kind != Kind::Float) {
        auto [low, high] = SizeRange(*p);
        if (v != std::floor(v) || v < low || v > high)
          throw fail(where + " = " + value.dump() + " is not a whole number that fits " + std::to_string(p->size) +
                     (p->size == 1 ? " byte" : " bytes"));
      }
      if (!p->choices.empty() && std::find(p->choices.begin(), p->choices.end(), static_cast<int>(v)) == p->choices.end())
        throw fail(where + " = " + value.dump() + " is not one of the values the device knows");
      if ((!std::isnan(p->max) && v > p->max) || (!std::isnan(p->min) && v < p->min)) {
        std::string range = (std::isnan(p->min) ? std::string("-") : Num(p->min)) + " to " +
                            (std::isnan(p->max) ? std::string("-") : Num(p->max));
        throw fail(where + " = " + value.dump() + " is outside " + range +
                   (p->unit == Unit::Distance ? " (meters)" : ""));
      }
      numbers[name] = v;
    }
  }
  numbers_ = std::move(numbers);
  texts_ = std::move(texts);
  configuration_changed_ = changed;
  simulation_source_ = source;
  mean_level_ = mean;
  swing_ = swing;
  period_ = period;
  recording_started_ = recording;
}

}  // namespace hostkit::device
