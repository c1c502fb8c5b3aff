// One full-model build or one dump, for instruction counts under callgrind and for allocation
// counts, which Google Benchmark does not give:
//   qvs_model_profile build|dump [ROUNDS]
// prints the host objects created and the heap allocations of the last round (the first one also
// builds the items that requests resolve, once). Under callgrind, count only the rounds:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredRound*' build/bench/qvs_model_profile build 1
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

#include "hostkit/host.hpp"
#include "hostkit/model_json.hpp"
#include "qvs/hart/object.hpp"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

[[gnu::noinline]] void MeasuredRoundBuild(hostkit::Host& host) { host.BuildEveryItem(); }

[[gnu::noinline]] std::size_t MeasuredRoundDump(hostkit::Host& host) {
  std::ostringstream out;
  hostkit::WriteModel(host, hostkit::Json::object(), out);
  return out.str().size();
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view what = argc > 1 ? argv[1] : "build";
  int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
  if ((what != "build" && what != "dump") || rounds < 1) {
    std::fprintf(stderr, "usage: qvs_model_profile build|dump [ROUNDS]\n");
    return 2;
  }
  auto host = hostkit::Host::OpenDefault();
  std::uint64_t objects = 0, allocations = 0;
  for (int round = 0; round < rounds; ++round) {
    std::uint64_t objects_before = qvs::hart::ObjectsCreated();
    std::uint64_t allocations_before = g_allocations.load();
    if (what == "build") {
      MeasuredRoundBuild(*host);
    } else {
      MeasuredRoundDump(*host);
    }
    objects = qvs::hart::ObjectsCreated() - objects_before;
    allocations = g_allocations.load() - allocations_before;
  }
  std::printf("%s: %llu host objects, %llu allocations, %.2f allocations per object\n", std::string(what).c_str(),
              static_cast<unsigned long long>(objects), static_cast<unsigned long long>(allocations),
              objects ? static_cast<double>(allocations) / static_cast<double>(objects) : 0.0);
  return 0;
}
