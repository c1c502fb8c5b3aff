// The HART-IP server's hostile-input table again, inside a secure session: what comes through TLS
// is answered or dropped as in plaintext (in version 2), and a byte count beyond a message closes
// that connection only.
#include <gtest/gtest.h>

#include <thread>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/wire/tls_psk.hpp"
#include "hostkit/link/hart_ip_link.hpp"
#include "hostkit/link/hart_ip_server.hpp"
#include "loopback.hpp"

namespace hostkit::link {
namespace {

using namespace std::chrono_literals;
using comm::HartIpMessage;

// One 16-byte key, given both to the server's table under plant-a and to the client in Open.
const comm::SecretKey kKey = comm::ParseKeyHex("009e604a6e419cd6a010ed980eea3d8a");

// The sequence and version default to 2, so a call that passes only an id builds a version 2
// message.
Bytes Message(HartIpId id, ByteView body = {}, std::uint16_t sequence = 2, std::uint8_t version = 2) {
  return HartIpMessage({.version = version, .id = id, .sequence = sequence}, body);
}

class SecureServerTest : public ::testing::Test {
 protected:
  // Port 0 leaves the choice of port to the system, and Open reads it back through server->Port().
  // The server gets two handlers, the device's normal one and its read-only one. The log callback
  // runs on the server thread, so it appends under log_mutex.
  void SetUp() override {
    ServerOptions options;
    options.port = 0;
    auto keys = std::make_shared<comm::PskTable>();
    keys->Add("plant-a", kKey);
    options.security.keys = keys;
    options.security.read_only_device = [this](ByteView f) { return device->HandleFrameReadOnly(f); };
    server = std::make_unique<HartIpServer>(options, [this](ByteView f) { return device->HandleFrame(f); },
                                            [this](const std::string& line) {
                                              std::lock_guard lock(log_mutex);
                                              log += line + "\n";
                                            });
    thread = std::thread([this] { server->Run(); });
  }
  // Stop comes first, and join then waits for Run to return on the server thread.
  void TearDown() override {
    server->Stop();
    thread.join();
  }
  // A secure session opened by hand: the plaintext initiate, then TLS.
  std::unique_ptr<comm::TlsPskStream> Open() {
    auto link = ConnectHartIp({"127.0.0.1", server->Port(), true}, 2000ms);
    Bytes body{1, 0, 0, 0xEA, 0x60};
    link->Send(Message(HartIpId::SessionInitiate, body, 1), 2000ms);
    auto answer = link->Receive(2000ms);
    EXPECT_TRUE(answer && (*answer)[0] == 2 && (*answer)[4] == 0);
    std::unique_ptr<comm::TlsPskStream> tls;
    // The TLS stream stays with the test, while the link gets a Borrowed stream that forwards to
    // it, so the test and the link read and write the same session.
    link->Upgrade([&](std::unique_ptr<ByteStream> plain, ByteView) -> std::unique_ptr<ByteStream> {
      auto s = comm::TlsPskStream::Connect(std::move(plain), "plant-a", kKey, 2000ms);
      tls.reset(s.release());
      return std::make_unique<Borrowed>(*tls);
    });
    // The link is kept in the fixture, so the connection outlives this call.
    links.push_back(std::move(link));
    return tls;
  }
  // The next message in the session, or nothing within `timeout`.
  static std::optional<Bytes> Next(ByteStream& tls, HartIpFramer& framer, Millis timeout = 1000ms) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto m = framer.Next()) return m;
      std::uint8_t buffer[2048];
      framer.Feed(ByteView(buffer, tls.Read(buffer, 100ms)));
    }
    return framer.Next();
  }
  // A stream that forwards to one the test keeps.
  struct Borrowed : ByteStream {
    explicit Borrowed(ByteStream& s) : s(s) {}
    void Write(ByteView b, Millis t) override { s.Write(b, t); }
    std::size_t Read(std::span<std::uint8_t> o, Millis t) override { return s.Read(o, t); }
    std::string Peer() const override { return s.Peer(); }
    ByteStream& s;
  };

  // A fixed clock, so every reply the device gives does not depend on the time.
  std::shared_ptr<device::SimulatedTransmitter> device = std::make_shared<device::SimulatedTransmitter>([] { return 1.7e9; });
  std::unique_ptr<HartIpServer> server;
  std::thread thread;
  std::mutex log_mutex;
  std::string log;
  std::vector<std::unique_ptr<MessageLink>> links;
};

TEST_F(SecureServerTest, HostileMessagesInsideTlsAreAnsweredOrDroppedAsInPlaintext) {
  auto tls = Open();
  HartIpFramer framer;
  const Bytes pdu{0x02, 0x80, 0x00, 0x00, 0x82};
  Bytes response = Message(HartIpId::KeepAlive);
  // Setting byte 1 turns the keep-alive request into a response, which the server drops.
  response[1] = 1;
  struct Case {
    const char* name;
    Bytes message;
    bool answered;
    HartIpType type;
    std::uint8_t status;
  } cases[] = {
      {"a response, not a request", response, false, {}, 0},
      {"version 1 inside a secure session", Message(HartIpId::KeepAlive, {}, 3, 1), false, {}, 0},
      {"a second initiate", Message(HartIpId::SessionInitiate, Bytes{1, 0, 0, 0xEA, 0x60}, 4), true, HartIpType::Response, 16},
      {"PDU without a frame", Message(HartIpId::TokenPassingPdu, {}, 5), true, HartIpType::Response, 5},
      {"unknown message id", Message(static_cast<HartIpId>(77), {}, 6), true, HartIpType::Nak, 0},
      {"keep-alive", Message(HartIpId::KeepAlive, {}, 7), true, HartIpType::Response, 0},
      {"a PDU for the device", Message(HartIpId::TokenPassingPdu, pdu, 8), true, HartIpType::Response, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tls->Write(c.message, 1000ms);
    // A message that should be dropped gets only 300 ms of waiting, since the whole wait passes
    // when nothing comes back.
    auto answer = Next(*tls, framer, c.answered ? 2000ms : 300ms);
    ASSERT_EQ(answer.has_value(), c.answered);
    if (!answer) continue;
    auto header = comm::ParseHartIpHeader(*answer);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->version, 2);
    EXPECT_EQ(header->type, c.type);
    EXPECT_EQ(header->status, c.status);
    // The answer must echo the request's sequence number, taken from bytes 4 and 5.
    EXPECT_EQ(header->sequence, comm::GetUnsigned(ByteView(c.message).subspan(4, 2)));
  }

  // A byte count far beyond a message ends this connection, and only this one.
  Bytes huge = Message(HartIpId::KeepAlive, {}, 9);
  // Bytes 6 and 7 set to 0xFF claim 65535 bytes, far more than the message carries.
  huge[6] = huge[7] = 0xFF;
  tls->Write(huge, 1000ms);
  std::uint8_t buffer[64];
  bool closed = false;
  // Up to 30 reads of 100 ms, about three seconds, for the server's close to show up as a
  // StreamError.
  for (int i = 0; i < 30 && !closed; ++i) {
    try {
      tls->Read(buffer, 100ms);
    } catch (const comm::StreamError&) {
      closed = true;
    }
  }
  EXPECT_TRUE(closed);
  // A fresh session still gets its PDU answered, so only the first connection was closed.
  auto other = Open();
  HartIpFramer other_framer;
  other->Write(Message(HartIpId::TokenPassingPdu, pdu, 2), 1000ms);
  EXPECT_TRUE(Next(*other, other_framer, 2000ms));
}

TEST_F(SecureServerTest, NothingThatFollowsTheCloseInOneReadIsAnswered) {
  auto tls = Open();
  // A close, then a plaintext client's messages sent on in the same TLS record: before the
  // connection closes they must not open a version 1 session or be answered in version 1.
  Bytes burst = Message(HartIpId::SessionClose, {}, 3);
  // These follow the close in the same write: a version 1 initiate, a version 1 PDU and a version
  // 2 keep-alive.
  for (const Bytes& m : {Message(HartIpId::SessionInitiate, Bytes{1, 0, 0, 0xEA, 0x60}, 4, 1),
                         Message(HartIpId::TokenPassingPdu, Bytes{0x02, 0x80, 0x00, 0x00, 0x82}, 5, 1),
                         Message(HartIpId::KeepAlive, {}, 6)})
    burst.insert(burst.end(), m.begin(), m.end());
  tls->Write(burst, 1000ms);
  HartIpFramer framer;
  std::vector<Bytes> answers;
  // The loop ends when nothing arrives within a second or when the closed connection throws.
  try {
    while (auto answer = Next(*tls, framer, 1000ms)) answers.push_back(*answer);
  } catch (const comm::StreamError&) {
    // the server closed the connection
  }
  // Only the close itself is answered, with its sequence 3 and in version 2.
  ASSERT_EQ(answers.size(), 1u);
  auto header = comm::ParseHartIpHeader(answers[0]);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->version, 2);
  EXPECT_EQ(header->id, HartIpId::SessionClose);
  EXPECT_EQ(header->sequence, 3);
}

}  // namespace
}  // namespace hostkit::link
