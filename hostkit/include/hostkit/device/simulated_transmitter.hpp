// A simulated Raduvex I / KZT 13x level transmitter. It answers the 31 HART commands of the
// device from its own parameter table and command layouts (not from the driver's descriptions,
// so the two check each other), measures a slowly moving level in a 20 m tank, checks written
// values against its limits, and keeps its configuration in a TransmitterState. This class is
// the protocol (frames, command dispatch, wire encoding: simulated_transmitter.cpp); the
// parameter table is src/device/parameters.def, the level and the measured values are
// src/device/physics.cpp, and the state's JSON form is the state-file module (state_file.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostkit/base/failure.hpp"
#include "hostkit/wire/codec.hpp"
#include "hostkit/wire/frame.hpp"

namespace hostkit::device {

using comm::ByteView;
using comm::Bytes;

// The values of vh89_security_locking that open the service level.
inline constexpr std::array<std::uint32_t, 2> kServiceAccessCodes{863, 6839};

// Seconds since the epoch; tests pass their own to run device time without waiting.
using Clock = std::function<double()>;
Clock SystemClock();

// Response codes the device gives.
enum ResponseCode : std::uint8_t {
  kSuccess = 0,
  kInvalidSelection = 2,
  kTooHigh = 3,
  kTooLow = 4,
  kTooFewBytes = 5,
  kDeviceSpecificError = 6,
  kWriteProtected = 7,
  kLowerRangeTooHigh = 9,
  kLowerRangeTooLow = 10,
  kUpperRangeTooHigh = 11,
  kUpperRangeTooLow = 12,
  kBothRangeValuesOut = 13,
  kSpanTooSmall = 14,
  kCommandNotImplemented = 64,
};

// Field device status bits.
enum DeviceStatusBit : std::uint8_t {
  kPrimaryOutOfLimits = 0x01,
  kLoopCurrentSaturated = 0x04,
  kLoopCurrentFixed = 0x08,
  kMoreStatusAvailable = 0x10,
  kConfigurationChanged = 0x40,
};

// A parameter of the device's own table (src/device/parameters.def), and its row.
enum class ParameterId : std::uint16_t;
struct Parameter;

// Which simulation value drives the outputs while the operating mode is SIMULATION: the last one
// written.
enum class SimulationSource : std::uint8_t { Level, Volume, Current };

// What the device keeps: its configuration and the process it measures. The state file holds it.
struct TransmitterState {
  std::vector<double> numbers;     // by parameter row; rows of texts and measured values unused
  std::vector<std::string> texts;  // by parameter row; texts and dates only
  bool configuration_changed = false;
  SimulationSource simulation_source = SimulationSource::Level;
  double mean_level = 10.0;  // meters
  double swing = 0.25;       // meters
  double period = 600;       // seconds
  std::optional<double> recording_started;
};

// A bad state file: the message names the file and what is wrong.
class StateError : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

class SimulatedTransmitter {
 public:
  // How long the echo-suppression recording counts down, and how long it shows 0 when done.
  static constexpr double kRecordingSeconds = 20;
  static constexpr double kRecordingDoneSeconds = 5;

  explicit SimulatedTransmitter(Clock clock = SystemClock());

  // Frame level: the reply frame (with the device's response preambles), or nothing when the
  // frame is not addressed to this device.
  std::optional<Bytes> HandleFrame(ByteView request);
  // The same for a client that may only read: a command that would change the device is answered
  // with write protect and does nothing.
  std::optional<Bytes> HandleFrameReadOnly(ByteView request);
  // Whether the device's command `number` only reads (changes no value, flag or state).
  static bool OnlyReads(std::uint8_t number);

  struct Answer {
    bool silent = false;  // the device does not answer (command 11 with another tag)
    std::uint8_t response_code = kSuccess;
    std::uint8_t device_status = 0;
    Bytes data;  // after response code and status
  };
  // Command level: what the device answers to a command with these request data bytes.
  Answer Execute(std::uint8_t command, ByteView request);

  // The state as JSON, and back: device::SaveState and device::LoadState of the state-file
  // module (state_file.hpp), for callers that hold the device only.
  nlohmann::ordered_json SaveState() const;
  void LoadState(const nlohmann::json& state, const std::string& origin);
  const TransmitterState& State() const { return state_; }
  // Replaces the state as a whole; the state-file module checks it first.
  void SetState(TransmitterState state) { state_ = std::move(state); }

  // The device's own view of a parameter, in its internal units (meters for distances);
  // computed values included. HostFailure for a name the device does not know.
  double Number(std::string_view name) const;
  std::string Text(std::string_view name) const;
  void SetNumber(std::string_view name, double value);  // no checks: for tests and set-up
  bool ConfigurationChanged() const { return state_.configuration_changed; }
  // Device-specific status bits (command 48) set as a fault would set them, on top of those the
  // device sets itself (613 while the operating mode is SIMULATION). Not kept in the state.
  void SetFault(std::size_t status_byte, std::uint8_t bits) { faults_.at(status_byte) = bits; }
  std::uint8_t SpecificStatus(std::size_t status_byte) const;
  bool ServiceAccessOpen() const;
  comm::LongAddress UniqueAddress() const;
  // The level the process would have now, in meters (simulation aside).
  double ProcessLevel() const;

 private:
  class Wire;
  double Now() const { return clock_(); }
  Wire WireNow() const;
  std::optional<Bytes> Frame(ByteView request, bool read_only);
  double Number(ParameterId id) const;
  double& Stored(ParameterId id);
  double Stored(ParameterId id) const;
  bool WriteProtected() const;
  Answer Identity() const;
  Answer ReadFields(std::initializer_list<ParameterId> fields) const;
  Answer WriteFields(std::initializer_list<ParameterId> fields, ByteView request);
  Answer RangeValues(ByteView request);
  Answer XyPoint(ByteView request, bool write);
  Answer MatrixElement(ByteView request, bool write, bool service);
  // What writing `p` does beside storing the value (the row's effect).
  void Apply(const Parameter& p, double written);
  Answer Sort(ByteView request);
  std::uint8_t StatusByte() const;

  Clock clock_;
  TransmitterState state_;
  std::array<std::uint8_t, 5> faults_{};
};

}  // namespace hostkit::device
