// What a host pays for the driver's data model: registering the items, building them, single
// requests of interest, and the name dispatch on its own. Every benchmark that goes through host
// objects reports `objects`: host objects created per iteration (one request, unless said).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/session/hart_channel.hpp"
#include "hostkit/host.hpp"
#include "hostkit/model_json.hpp"
#include "hostkit/session/transfer.hpp"
#include "qvs/hart/object.hpp"
#include "shell/catalog.hpp"

namespace {

namespace hart = qvs::hart;
using hostkit::Host;
using hostkit::Kind;
using VariableNames = qvsmrw::catalog::Variables;

// One driver library and one registered model for the whole run, as a host keeps them.
std::shared_ptr<hostkit::DriverLibrary> Library() {
  static auto library = hostkit::DriverLibrary::Load(hostkit::DefaultDriverPath());
  return library;
}
Host& TheHost() {
  static std::shared_ptr<Host> host = Host::Open(Library());
  return *host;
}

// Counts host objects created from construction to Report().
class ObjectCount {
 public:
  ObjectCount() : start_(hart::ObjectsCreated()) {}
  void Report(benchmark::State& state) const {
    state.counters["objects"] =
        benchmark::Counter(static_cast<double>(hart::ObjectsCreated() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  std::uint64_t start_;
};

// ---- registration and the whole model ---------------------------------------------------------

void BM_RegisterAllItems(benchmark::State& state) {
  auto library = Library();
  ObjectCount count;
  for (auto _ : state) {
    auto host = Host::Open(library);
    benchmark::DoNotOptimize(host.get());
  }
  count.Report(state);
}
BENCHMARK(BM_RegisterAllItems)->Unit(benchmark::kMicrosecond);

// Every item of every kind built once on a fresh object, validity included (Host::BuildEveryItem):
// one iteration is the whole model.
void BM_BuildEveryItem(benchmark::State& state) {
  Host& host = TheHost();
  ObjectCount count;
  for (auto _ : state) host.BuildEveryItem();
  count.Report(state);
}
BENCHMARK(BM_BuildEveryItem)->Unit(benchmark::kMillisecond);

// The same through the host's JSON dump (ddhost dump), serialisation included.
void BM_DumpModel(benchmark::State& state) {
  Host& host = TheHost();
  ObjectCount count;
  for (auto _ : state) {
    auto json = hostkit::DumpModel(host, hostkit::Json::object());
    benchmark::DoNotOptimize(json);
  }
  count.Report(state);
}
BENCHMARK(BM_DumpModel)->Unit(benchmark::kMillisecond);

// What ddhost dump does: the document written item by item as it is built.
void BM_WriteModel(benchmark::State& state) {
  Host& host = TheHost();
  ObjectCount count;
  for (auto _ : state) {
    std::ostringstream text;
    hostkit::WriteModel(host, hostkit::Json::object(), text);
    benchmark::DoNotOptimize(text.view().size());
  }
  count.Report(state);
}
BENCHMARK(BM_WriteModel)->Unit(benchmark::kMillisecond);

// ---- single requests ---------------------------------------------------------------------------

// One Compute request for `name` on its registered item, as a host refreshes an item.
void Request(benchmark::State& state, Kind kind, const std::string& name) {
  Host& host = TheHost();
  auto item = host.FindOfKind(kind, name);
  if (!item) {
    state.SkipWithError(("no item " + name).c_str());
    return;
  }
  hart::Object obj(item.shared());
  host.Compute(kind, name, obj);  // references it resolves are built once, outside the timing
  ObjectCount count;
  for (auto _ : state) {
    hart::Object result = host.Compute(kind, name, obj);
    benchmark::DoNotOptimize(result.get());
  }
  count.Report(state);
}

void BM_ComputeVarAttrs(benchmark::State& state, const char* name) { Request(state, Kind::Variable, name); }
BENCHMARK_CAPTURE(BM_ComputeVarAttrs, tag, "tag");
BENCHMARK_CAPTURE(BM_ComputeVarAttrs, vh01_empty_calibration, "vh01_empty_calibration");
BENCHMARK_CAPTURE(BM_ComputeVarAttrs, private_label_distributor, "private_label_distributor");

void BM_ComputeCmdAttrs(benchmark::State& state, const char* name) { Request(state, Kind::Command, name); }
BENCHMARK_CAPTURE(BM_ComputeCmdAttrs, write_member_of_variable_array_with_unit,
                  "write_member_of_variable_array_with_unit");

void BM_ComputeMenuAttrs(benchmark::State& state, const char* name) { Request(state, Kind::Menu, name); }
BENCHMARK_CAPTURE(BM_ComputeMenuAttrs, upload_variables, "upload_variables");

// ---- the name dispatch alone -------------------------------------------------------------------

// The variable names as the host passes them: strings of its own, not the catalog's views.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names(VariableNames::kNames.begin(), VariableNames::kNames.end());
  return names;
}

// The earlier dispatch: exact comparisons one after another, in catalog order.
int LinearFind(std::string_view name) {
  for (std::size_t i = 0; i < VariableNames::kCount; ++i)
    if (VariableNames::kNames[i] == name) return static_cast<int>(i);
  return -1;
}

// The dispatch in use: the compile-time open-addressing table.
int TableFind(std::string_view name) { return VariableNames::kIndex.Find(name); }

enum class Which { First, Last, All };

template <int (*Find)(std::string_view)>
void Dispatch(benchmark::State& state, Which which) {
  const auto& all = Names();
  std::vector<std::string> names;
  if (which == Which::First) names = {all.front()};
  if (which == Which::Last) names = {all.back()};
  if (which == Which::All) names = all;
  for (const auto& name : names)
    if (Find(name) < 0) state.SkipWithError(("not found: " + name).c_str());
  for (auto _ : state) {
    for (const auto& name : names) {
      std::string_view view = name;
      benchmark::DoNotOptimize(view);
      int position = Find(view);
      benchmark::DoNotOptimize(position);
    }
  }
  state.counters["names"] = static_cast<double>(names.size());
  // Time per name looked up (for "all" the iteration covers every name).
  state.counters["per_name"] = benchmark::Counter(static_cast<double>(names.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

void BM_DispatchLinear(benchmark::State& state, Which which) { Dispatch<LinearFind>(state, which); }
void BM_DispatchTable(benchmark::State& state, Which which) { Dispatch<TableFind>(state, which); }
BENCHMARK_CAPTURE(BM_DispatchLinear, first, Which::First);
BENCHMARK_CAPTURE(BM_DispatchLinear, last, Which::Last);
BENCHMARK_CAPTURE(BM_DispatchLinear, all, Which::All);
BENCHMARK_CAPTURE(BM_DispatchTable, first, Which::First);
BENCHMARK_CAPTURE(BM_DispatchTable, last, Which::Last);
BENCHMARK_CAPTURE(BM_DispatchTable, all, Which::All);

// ---- HART communication with the simulated transmitter ------------------------------------------

// The simulated transmitter in this process, on a fixed clock; counts the exchanges.
class CountingTransport final : public hostkit::device::Transport {
 public:
  std::optional<hostkit::comm::Bytes> Exchange(hostkit::comm::ByteView request) override {
    ++exchanges;
    return device_.HandleFrame(request);
  }
  std::string Describe() const override { return "simulated transmitter"; }
  std::uint64_t exchanges = 0;

 private:
  hostkit::device::SimulatedTransmitter device_{[] { return 1'700'000'000.0; }};
};

// One transaction: the command built through the driver with the current values, its request
// encoded and framed, the device's reply read, decoded and stored.
void BM_HartTransaction(benchmark::State& state, std::int16_t command) {
  auto host = Host::Open(Library());
  auto transport = std::make_shared<CountingTransport>();
  hostkit::comm::HartChannel channel(host, transport);
  if (!channel.Send(command).answered) {  // also identifies the device (command 0) once
    state.SkipWithError("the device does not answer");
    return;
  }
  std::uint64_t before = transport->exchanges;
  ObjectCount count;
  for (auto _ : state) {
    auto outcome = channel.Send(command);
    benchmark::DoNotOptimize(outcome.response_code);
  }
  count.Report(state);
  state.counters["exchanges"] = benchmark::Counter(static_cast<double>(transport->exchanges - before),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_HartTransaction, read_pv, 1);
BENCHMARK_CAPTURE(BM_HartTransaction, read_member_of_variable_array_with_unit, 144);

// ddhost upload (and upload --all): the configuration read from the device as ddhost reads it, on
// a newly opened host (opening it is not timed), with what it costs on the wire.
void BM_FullUpload(benchmark::State& state, bool all) {
  auto transport = std::make_shared<CountingTransport>();
  std::uint64_t exchanges = 0, objects = 0, values = 0, transactions = 0, bytes = 0;
  double wire_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = Host::Open(Library());
    auto channel = std::make_shared<hostkit::comm::HartChannel>(host, transport);
    std::uint64_t sent_before = transport->exchanges;
    std::uint64_t created_before = hart::ObjectsCreated();
    state.ResumeTiming();

    auto link = hostkit::comm::DeviceLink::Attach(host, channel);
    hostkit::transfer::UploadOptions options;
    options.all = all;
    options.now = [] { return std::string("2026-01-01T00:00:00Z"); };
    auto document = hostkit::transfer::UploadConfiguration(*link, options);

    state.PauseTiming();
    exchanges += transport->exchanges - sent_before;
    transactions += channel->Tally().transactions;
    bytes += channel->Tally().bytes;
    wire_seconds += channel->Tally().Seconds();
    objects += hart::ObjectsCreated() - created_before;
    values = document["values"].size();
    link.reset();
    state.ResumeTiming();
  }
  state.counters["exchanges"] = benchmark::Counter(static_cast<double>(exchanges), benchmark::Counter::kAvgIterations);
  state.counters["objects"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kAvgIterations);
  state.counters["values"] = static_cast<double>(values);
  // What a real loop waits for: the frames of one upload at 1200 bit/s, 20 ms turnaround.
  state.counters["transactions"] =
      benchmark::Counter(static_cast<double>(transactions), benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["wire_s"] = benchmark::Counter(wire_seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_FullUpload, configuration, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullUpload, all, true)->Unit(benchmark::kMillisecond);

}  // namespace
