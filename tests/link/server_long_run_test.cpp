// A HART-IP device server that stays up (ddhost simulate --hart-ip): an hour's worth of clients,
// each a session of its own over UDP or TCP with reads and a write, leaves its memory flat.
// Memory is resident size growth against a generous bound, never a timing.
#include <gtest/gtest.h>

#include <thread>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/link/hart_ip_server.hpp"
#include "hostkit/session/connection.hpp"
#include "resident.hpp"

namespace hostkit::link {
namespace {

TEST(ServerLongRunTest, AnHourOfClientSessionsLeavesTheServerFlat) {
  if (host_test::kSanitized) GTEST_SKIP() << "the address sanitizer holds freed memory back on purpose";
  auto device = std::make_shared<device::SimulatedTransmitter>([] { return 1.7e9; });
  ServerOptions options;
  options.port = 0;
  options.limits.max_sessions = 4;
  std::size_t opened = 0;  // the server's log, counted (kept, it would grow by itself)
  HartIpServer server(options, [&](ByteView frame) { return device->HandleFrame(frame); },
                      [&](const std::string& line) { opened += line.find("session opened") != std::string::npos; });
  std::thread serving([&] { server.Run(); });

  // One client polling: a few values (the primary value, the damping, the tag: three
  // transactions) and a write, then its session closes; sessions take turns over UDP and TCP.
  auto host = Host::OpenDefault();
  const std::vector<std::string> polled = {"vh00_measured_parameter", "vh04_output_damping", "tag"};
  const std::string port = std::to_string(server.Port());
  int session = 0;
  std::size_t failed = 0;
  auto client = [&] {
    device::ConnectOptions connect;
    connect.device = (session % 2 ? "hart-ip+tcp:127.0.0.1:" : "hart-ip:127.0.0.1:") + port;
    connect.timeout_ms = 2000;
    try {
      auto connection = device::Connection::Open(host, connect);
      auto report = connection->Link().ReadMany(polled);
      connection->Link().Write("tag", hart::Variant::Str(session % 2 ? "TANK1" : "TANK2"));
      failed += !report.unavailable.empty();
      connection->Close();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "session " << session << ": " << e.what();
      ++failed;
    }
    ++session;
  };
  // 3,000 sessions of five transactions each (command 0 included): at a third of a second a
  // transaction on a real loop, over an hour of polling.
  const long growth = host_test::GrowthKiB(200, 3000, client);
  server.Stop();
  serving.join();
  RecordProperty("growth_kib", std::to_string(growth));
  // A few dozen KiB of allocator slack; a session leaking a hundred bytes would pass this.
  EXPECT_LT(growth, 384);
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(opened, 3200u) << "every client had a session of its own";
  EXPECT_TRUE(device->Text("tag").starts_with("TANK1")) << "the last write reached the device";
}

}  // namespace
}  // namespace hostkit::link
