// A host that stays up for days (a monitor, a web page): its error log keeps
// its bound over many builds of the whole model, and its memory stays flat over builds and over
// a long run of device reads. Memory is measured as resident size growth against a generous
// bound, after a warm-up, never as a timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/host.hpp"
#include "hostkit/session/monitor.hpp"
#include "resident.hpp"

namespace {

namespace hart = qvs::hart;
using hostkit::Host;
using host_test::GrowthKiB;
using host_test::kGenerousGrowthKiB;
using host_test::kSanitized;

// The lines one build logs on a host that has built everything once before.
std::vector<std::string> LinesOfOneBuild() {
  auto host = Host::OpenDefault();
  host->BuildEveryItem();
  auto before = host->ErrorLog()->Lines().size();
  host->BuildEveryItem();
  auto lines = host->ErrorLog()->Lines();
  return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
}

TEST(ErrorLogBoundTest, ManyBuildsKeepTheBoundAndTheNewestBuildWhole) {
  const auto one_build = LinesOfOneBuild();
  ASSERT_FALSE(one_build.empty());
  ASSERT_LT(one_build.size(), hart::kErrorLogCapacity);
  // One build logs some lines twice; the log keeps the repeats.
  EXPECT_LT(std::set<std::string>(one_build.begin(), one_build.end()).size(), one_build.size());

  auto host = Host::OpenDefault();
  host->BuildEveryItem();
  const std::uint64_t first = host->ErrorLog()->Lines().size();
  const std::size_t more = hart::kErrorLogCapacity / one_build.size() + 3;
  for (std::size_t i = 0; i < more; ++i) host->BuildEveryItem();

  auto log = host->ErrorLog();
  auto lines = log->Lines();
  EXPECT_EQ(lines.size(), hart::kErrorLogCapacity);
  EXPECT_EQ(log->Dropped(), first + more * one_build.size() - hart::kErrorLogCapacity);
  EXPECT_TRUE(std::equal(one_build.rbegin(), one_build.rend(), lines.rbegin())) << "the newest build is not whole";
}

// A link to a simulated transmitter in this process, on a fixed clock.
std::shared_ptr<hostkit::comm::DeviceLink> SimulatedLink(const std::shared_ptr<Host>& host) {
  auto device = std::make_shared<hostkit::device::SimulatedTransmitter>([] { return 1'700'000'000.0; });
  auto transport = std::make_shared<hostkit::device::InProcessTransport>(device);
  auto channel = std::make_shared<hostkit::comm::HartChannel>(host, transport);
  return hostkit::comm::DeviceLink::Attach(host, channel);
}

TEST(LongRunMemoryTest, ThousandFullBuildsStayFlat) {
  if (kSanitized) GTEST_SKIP() << "the address sanitizer holds freed memory back on purpose";
  auto host = Host::OpenDefault();
  EXPECT_LT(GrowthKiB(50, 1000, [&] { host->BuildEveryItem(); }), kGenerousGrowthKiB);
}

// A page's loop: the same few variables read again and again (about an hour of a real loop at a
// third of a second per transaction), each read also rebuilding the variable as a page that
// shows it does.
TEST(LongRunMemoryTest, AnHourOfDeviceReadsStaysFlat) {
  if (kSanitized) GTEST_SKIP() << "the address sanitizer holds freed memory back on purpose";
  auto host = Host::OpenDefault();
  auto link = SimulatedLink(host);
  auto readable = link->ReadableVariables();
  ASSERT_GE(readable.size(), 5u);
  const std::vector<std::string> watched(readable.begin(), readable.begin() + 5);
  auto round = [&] {
    for (const auto& name : watched) {
      link->Read(name);
      host->Rebuild(hostkit::Kind::Variable, name);
    }
  };
  EXPECT_LT(GrowthKiB(200, 2000, round), kGenerousGrowthKiB);  // 10,000 transactions
}

// ddhost monitor's loop: an hour of samples at about one a second (a few reads a sample on a real
// loop), the device status with its texts included.
TEST(LongRunMemoryTest, AnHourOfMonitorSamplesStaysFlat) {
  if (kSanitized) GTEST_SKIP() << "the address sanitizer holds freed memory back on purpose";
  auto host = Host::OpenDefault();
  auto link = SimulatedLink(host);
  hostkit::Monitor monitor(*link, {"vh85_select_distance_unit"}, hostkit::Language::English);
  double time = 1'700'000'000.0;
  std::size_t failed = 0;
  auto sample = [&] {
    auto taken = monitor.Take(time += 1);
    if (!taken.error.empty() || taken.values.size() != monitor.Variables().size()) ++failed;
  };
  EXPECT_LT(GrowthKiB(200, 3600, sample), kGenerousGrowthKiB);
  EXPECT_EQ(failed, 0u) << "samples without every value";
}

}  // namespace
