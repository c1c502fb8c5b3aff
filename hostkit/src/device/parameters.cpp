/*
 * Builds the constant table of the transmitter's parameters from parameters.def at compile time.
 * Small constructors fill the fields that belong to each kind, and wrappers add measurement,
 * service, write rule, effect and finally name and id. Rows stand in ParameterId order, so an id
 * indexes its row directly. A name-sorted index serves lookups by name, and static_asserts check
 * that names are unique and that the linearization points and status bytes stand in the
 * consecutive rows that PointX, PointY and SpecificStatusByte compute.
 */
#include "parameters.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace hostkit::device {

namespace {

constexpr int kOffOn[] = {0, 1};
constexpr int kPollingAddresses[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kManufacturer[] = {17};
constexpr int kDeviceType[] = {6};
constexpr int kSignaling[] = {0, 1, 2};
constexpr int kWriteProtect[] = {0, 1};
constexpr int kBurstCommands[] = {1, 2, 3};
constexpr int kApplications[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr int kLinearizations[] = {0, 1, 2, 3, 4};
constexpr int kDownloads[] = {0, 1, 2};
constexpr int kEvaluationModes[] = {0, 1, 2, 3, 4, 5, 6};
constexpr int kOperatingModes[] = {0, 1, 6, 7, 8, 9, 10};
constexpr int kSafetyAlarms[] = {1, 0, 239};
constexpr int kEchoLossReactions[] = {0, 1, 240, 30};
constexpr int kDistanceUnits[] = {kUnitMeters, kUnitFeet};
constexpr int kCustomerUnits[] = {kUnitPercent,    kUnitLiters,      kUnitHectoliters, kUnitCubicMeters, kUnitMeters,
                                  kUnitDecimeters, kUnitCentimeters, kUnitCubicFeet,   kUnitKilograms,   kUnitTonnes,
                                  kUnitFeet,       kUnitGallons,     kUnitBlank};
constexpr int kTestModes[] = {0, 1, 2, 3};
constexpr int kFormatsDistance[] = {0, 1, 2, 3};
constexpr int kFormatsVolume[] = {0, 1, 2, 3, 4};
constexpr int kTransferFunctions[] = {0};

constexpr Access RW = Access::ReadWrite;
constexpr Access RO = Access::ReadOnly;

// A 4-byte float whose limits are in the parameter's own unit; distances use Distance to carry
// feet limits as well.
constexpr Parameter Real(double initial, double min, double max, int matrix, Access access = RW, Unit unit = Unit::None) {
  return {.name = {}, .kind = Kind::Float, .size = 4, .initial = initial, .min = min, .max = max, .access = access, .unit = unit,
          .matrix = matrix};
}

// A distance with its limits in meters and in feet.
constexpr Parameter Distance(double initial, double min, double max, double min_feet, double max_feet, int matrix,
                             Access access = RW) {
  return {.name = {}, .kind = Kind::Float, .size = 4, .initial = initial, .min = min, .max = max, .min_feet = min_feet,
          .max_feet = max_feet, .access = access, .unit = Unit::Distance, .matrix = matrix};
}

constexpr Parameter Integer(Kind kind, std::uint8_t size, double initial, double min, double max, int matrix,
                            Access access = RW, Unit unit = Unit::None) {
  return {.name = {}, .kind = kind, .size = size, .initial = initial, .min = min, .max = max, .access = access, .unit = unit,
          .matrix = matrix};
}

// An enumeration of 1 byte with no min or max; the accepted values are the span, which refers to
// one of the constant arrays above, so they live for the whole program.
constexpr Parameter Choice(double initial, std::span<const int> choices, int matrix, Access access = RW) {
  return {.name = {}, .kind = Kind::Enum, .size = 1, .initial = initial, .access = access, .choices = choices, .matrix = matrix};
}

constexpr Parameter Text(std::uint8_t chars, std::string_view initial, int matrix = -1) {
  return {.name = {}, .kind = Kind::Ascii, .size = chars, .text = initial, .matrix = matrix};
}

// Forces read-only access and sets how, so Measured() is true for any How other than Stored.
constexpr Parameter Measured(How how, Parameter p) {
  p.access = Access::ReadOnly;
  p.how = how;
  return p;
}

constexpr Parameter Service(Parameter p) {
  p.service = true;
  return p;
}

constexpr Parameter WithRule(Parameter p, WriteRule rule) {
  p.rule = rule;
  return p;
}

constexpr Parameter OnWrite(Effect effect, Parameter p) {
  p.effect = effect;
  return p;
}

// Applied last to every row, so name and id come from the macro and not from the inner
// constructor.
constexpr Parameter Named(std::string_view name, ParameterId id, Parameter p) {
  p.name = name;
  p.id = id;
  return p;
}

constexpr Kind S = Kind::Signed;
constexpr Kind U = Kind::Unsigned;
constexpr Kind B = Kind::Bits;

// Each HOSTKIT_PARAMETER(name, expr) line becomes Named("name", ParameterId::name, expr), in the
// same order as the enum, which is what lets Row(id) index this array.
constexpr Parameter kTable[] = {
#define HOSTKIT_PARAMETER(name, ...) Named(#name, ParameterId::name, __VA_ARGS__),
#include "parameters.def"
#undef HOSTKIT_PARAMETER
};
static_assert(std::size(kTable) == kParameterCount);

// The rows in name order, for lookup by name. Names are unique (the state file holds one value
// per name, written without a search).
constexpr auto kByName = [] {
  std::array<const Parameter*, std::size(kTable)> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = &kTable[i];
  std::sort(order.begin(), order.end(), [](const Parameter* a, const Parameter* b) { return a->name < b->name; });
  return order;
}();
// After sorting, two equal neighbours mean a repeated name, and the build fails.
static_assert(std::adjacent_find(kByName.begin(), kByName.end(), [](const Parameter* a, const Parameter* b) {
                return a->name == b->name;
              }) == kByName.end(),
              "every parameter has its own name");

// `prefix` followed by `number` in decimal.
constexpr bool NumberedName(std::string_view name, std::string_view prefix, std::size_t number) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  std::size_t n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return !name.empty() && n == number;
}
// Both checks hold the PointX and SpecificStatusByte arithmetic in the header to the real row
// order, so reordering parameters.def breaks the build instead of the lookups.
static_assert([] {
  for (int i = 1; i <= kLinearizationPoints; ++i)
    if (!NumberedName(kTable[Row(PointX(i))].name, "x_", static_cast<std::size_t>(i)) ||
        !NumberedName(kTable[Row(PointY(i))].name, "y_", static_cast<std::size_t>(i)))
      return false;
  return true;
}(), "the linearization points stand in pairs x_1, y_1 .. x_32, y_32");
static_assert([] {
  for (std::size_t i = 0; i < kSpecificStatusBytes; ++i)
    if (!NumberedName(kTable[Row(SpecificStatusByte(i))].name, "xmtr_specific_status_", i)) return false;
  return true;
}(), "the device-specific status bytes stand in order");

}  // namespace

std::span<const Parameter> Parameters() { return kTable; }

const Parameter& Param(ParameterId id) { return kTable[Row(id)]; }

// lower_bound finds the first name not less than the one asked for, and the equality test turns a
// near miss into nullptr.
const Parameter* FindParameter(std::string_view name) {
  auto it = std::lower_bound(kByName.begin(), kByName.end(), name,
                             [](const Parameter* p, std::string_view n) { return p->name < n; });
  return it != kByName.end() && (*it)->name == name ? *it : nullptr;
}

// A linear scan that returns the first row in table order. Rows outside both matrices carry -1,
// and the p.matrix >= 0 test keeps a negative index from ever matching them.
const Parameter* MatrixParameter(int index, bool service) {
  for (const auto& p : Parameters())
    if (p.matrix == index && p.service == service && p.matrix >= 0) return &p;
  return nullptr;
}

}  // namespace hostkit::device
