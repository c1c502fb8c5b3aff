// One HART transaction (command 1, read PV, to the simulated transmitter) over each link the
// host has, all on this machine: in process, HART-IP over UDP and over TCP on loopback, and a
// pseudo-terminal pair at full speed (no modem timing).
#include <benchmark/benchmark.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/link/hart_ip_link.hpp"
#include "hostkit/link/hart_ip_server.hpp"
#include "hostkit/link/serial_link.hpp"

namespace {

using namespace hostkit;

// Each benchmark builds its own transmitter, handing it a callable that returns one fixed value on
// every call.
std::shared_ptr<device::SimulatedTransmitter> Device() {
  return std::make_shared<device::SimulatedTransmitter>([] { return 1.7e9; });
}

// The request is encoded once, before timing, so every iteration sends identical bytes: the long
// address (the device's unique address passed through WithMaster) and five preambles.
comm::Bytes ReadPv(const device::SimulatedTransmitter& device) {
  comm::Frame f;
  f.long_address = true;
  f.address = comm::WithMaster(device.UniqueAddress());
  f.command = 1;
  f.preambles = 5;
  return comm::EncodeFrame(f);
}

// This is the timed loop shared by every link: one Exchange per iteration over whatever transport
// is given. An empty reply marks the run as failed instead of timing a missing answer, and
// DoNotOptimize keeps the reply from being discarded.
void Transactions(benchmark::State& state, device::Transport& transport, const comm::Bytes& request) {
  for (auto _ : state) {
    auto reply = transport.Exchange(request);
    if (!reply) state.SkipWithError("no reply");
    benchmark::DoNotOptimize(reply);
  }
}

void BM_LinkTransaction_InProcess(benchmark::State& state) {
  auto device = Device();
  device::InProcessTransport transport(device);
  Transactions(state, transport, ReadPv(*device));
}
BENCHMARK(BM_LinkTransaction_InProcess)->Unit(benchmark::kMicrosecond);

// `secure`: version 2, TLS with a pre-shared key, over TCP.
void HartIp(benchmark::State& state, bool tcp, bool secure = false) {
  auto device = Device();
  link::ServerOptions options;
  // Port 0 lets the system pick a free port, and the client reads the chosen port back from
  // server.Port().
  options.port = 0;
  const comm::SecretKey key = comm::ParseKeyHex("009e604a6e419cd6a010ed980eea3d8a");
  link::HartIpOptions client;
  // Only the secure variant gives the server a key table and the client an identity, and both
  // sides use the identity "bench" with the same key.
  if (secure) {
    auto keys = std::make_shared<comm::PskTable>();
    keys->Add("bench", key);
    options.security.keys = keys;
    client.secure = link::HartIpOptions::Secure{"bench", key};
  }
  link::HartIpServer server(options, [device](comm::ByteView frame) { return device->HandleFrame(frame); }, nullptr);
  // Run serves from its own thread until Stop below, and join then waits for that thread to
  // return.
  std::thread serving([&] { server.Run(); });
  {
    // The inner scope closes the session and destroys the transport and session before the server
    // is stopped.
    auto session = std::make_shared<link::HartIpSession>(
        link::ConnectHartIp({"127.0.0.1", server.Port(), tcp}, link::Millis{2000}), client);
    link::HartIpTransport transport(session, "bench");
    Transactions(state, transport, ReadPv(*device));
    session->Close();
  }
  server.Stop();
  serving.join();
}
void BM_LinkTransaction_HartIpUdp(benchmark::State& state) { HartIp(state, false); }
void BM_LinkTransaction_HartIpTcp(benchmark::State& state) { HartIp(state, true); }
BENCHMARK(BM_LinkTransaction_HartIpUdp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkTransaction_HartIpTcp)->Unit(benchmark::kMicrosecond);
void BM_LinkTransaction_HartIpSecureTls(benchmark::State& state) { HartIp(state, true, true); }
BENCHMARK(BM_LinkTransaction_HartIpSecureTls)->Unit(benchmark::kMicrosecond);

void BM_LinkTransaction_PseudoTerminal(benchmark::State& state) {
  auto device = Device();
  int master = -1, slave = -1;
  char name[128];
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  // Raw mode on the device end stops the terminal driver from echoing or translating bytes, so
  // binary frames pass unchanged.
  termios t{};
  ::tcgetattr(master, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(master, TCSANOW, &t);
  link::FileStream far_end(master, "device end");
  std::thread serving([&] { link::ServeSerial(far_end, [device](comm::ByteView f) { return device->HandleFrame(f); }); });
  {
    // The host side opens the slave end by its name, and with zero retries a lost reply is
    // reported rather than resent.
    link::SerialTransport transport({.path = name, .timeout = link::Millis{1000}, .retries = 0});
    Transactions(state, transport, ReadPv(*device));
  }
  // The serving loop watches this shared flag: it is set to end the loop, then cleared after join
  // so that a later serial benchmark starts unstopped.
  link::StopRequested() = true;
  serving.join();
  link::StopRequested() = false;
  ::close(slave);
}
BENCHMARK(BM_LinkTransaction_PseudoTerminal)->Unit(benchmark::kMicrosecond);

}  // namespace
