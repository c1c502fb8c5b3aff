// The HART-IP server against malformed and hostile input: every message is answered or dropped
// as the protocol says, sessions stay bounded, and the real sockets survive what they are sent.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/link/hart_ip_link.hpp"
#include "hostkit/link/hart_ip_server.hpp"

namespace hostkit::link {
namespace {

using comm::HartIpMessage;

// Builds a session-initiate message whose 5-byte body is the master type followed by the
// inactivity timer as four bytes. Its sequence number defaults to 1, so a reply can be told apart
// from those to `Message`, which default to 2.
Bytes Initiate(std::uint8_t master = 1, std::uint32_t timer = 60000, std::uint16_t sequence = 1) {
  Bytes body{master};
  comm::PutUnsigned(body, timer, 4);
  return HartIpMessage({.id = HartIpId::SessionInitiate, .sequence = sequence}, body);
}

Bytes Message(HartIpId id, ByteView body = {}, std::uint16_t sequence = 2) {
  return HartIpMessage({.id = id, .sequence = sequence}, body);
}

// The default means no reply at all; `type` and `status` are checked only when `answered` is true.
struct Expected {
  bool answered = false;
  HartIpType type = HartIpType::Response;
  std::uint8_t status = 0;
};

// The session table sits in front of the simulated transmitter and admits at most two sessions.
// Every line it logs lands in `log`, so tests can count the refusals.
class HartIpSessionsTest : public ::testing::Test {
 protected:
  std::shared_ptr<device::SimulatedTransmitter> device = std::make_shared<device::SimulatedTransmitter>([] { return 1.7e9; });
  std::vector<std::string> log;
  HartIpSessions sessions{[this](ByteView frame) { return device->HandleFrame(frame); }, SessionLimits{.max_sessions = 2},
                          [this](const std::string& line) { log.push_back(line); }};

  // Every message is handled at time 0. An ASSERT failing here leaves only `Check`, not the test,
  // so the loop that calls it runs on through the remaining cases.
  void Check(const std::string& peer, const Bytes& message, Expected expected) {
    auto outcome = sessions.Handle(peer, message, 0);
    ASSERT_EQ(outcome.reply.has_value(), expected.answered);
    if (!expected.answered) return;
    auto header = comm::ParseHartIpHeader(*outcome.reply);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, expected.type);
    EXPECT_EQ(header->status, expected.status);
    // The sequence number is bytes 4 and 5 of the 8-byte header. Each reply must echo it, whatever
    // its type or status.
    EXPECT_EQ(header->sequence, comm::GetUnsigned(ByteView(message).subspan(4, 2))) << "the reply carries the request's number";
  }
};

TEST_F(HartIpSessionsTest, MalformedMessagesAreDroppedOrRefusedAndNeverOpenASession) {
  Bytes pdu_frame{0x02, 0x80, 0x00, 0x00, 0x82};  // command 0 at polling address 0
  // Byte 7 is the low byte of the header's byte count, which spans bytes 6 and 7. Adding 3 claims
  // more bytes than the datagram holds.
  Bytes wrong_count = Initiate();
  wrong_count[7] += 3;
  // Byte 1 is the message type; the value 1 marks a response.
  Bytes response = Initiate();
  response[1] = 1;
  Bytes version_two = Initiate();
  version_two[0] = 2;
  struct Case {
    const char* name;
    Bytes message;
    Expected expected;
  } cases[] = {
      {"empty datagram", {}, {}},
      {"shorter than a header", Bytes{1, 0, 0, 0, 0, 1}, {}},
      {"byte count beyond the datagram", wrong_count, {}},
      {"a response, not a request", response, {}},
      {"initiate of version 2", version_two, {true, HartIpType::Response, 14}},
      {"initiate without its timer", Message(HartIpId::SessionInitiate, Bytes{1, 0}), {true, HartIpType::Response, 5}},
      {"initiate with master type 7", Initiate(7), {true, HartIpType::Response, 2}},
      {"PDU outside a session", Message(HartIpId::TokenPassingPdu, pdu_frame), {true, HartIpType::Nak, 0}},
      {"keep-alive outside a session", Message(HartIpId::KeepAlive), {true, HartIpType::Nak, 0}},
      {"unknown message id outside a session", Message(static_cast<HartIpId>(77)), {true, HartIpType::Nak, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Check("udp 1", c.message, c.expected);
  }
  // No case opens a session, not even the answered ones.
  EXPECT_EQ(sessions.Count(), 0u);
  // Up to three of the ten cases may pass without a log line.
  EXPECT_GE(log.size(), std::size(cases) - 3) << "refused messages are logged";
}

TEST_F(HartIpSessionsTest, WithinASessionMessagesAreAnsweredAsTheProtocolSays) {
  Check("udp 1", Initiate(), {true, HartIpType::Response, 0});
  // The same peer initiating again is refused with status 16, and its open session stays.
  Check("udp 1", Initiate(), {true, HartIpType::Response, 16});  // this client has one
  Check("udp 1", Message(HartIpId::KeepAlive), {true, HartIpType::Response, 0});
  Check("udp 1", Message(HartIpId::TokenPassingPdu, Bytes{0x02, 0x80, 0x00, 0x00, 0x82}), {true, HartIpType::Response, 0});
  // A PDU with no frame at all gets status 5, the same status as an initiate without its timer.
  Check("udp 1", Message(HartIpId::TokenPassingPdu), {true, HartIpType::Response, 5});
  // No device answers at polling address 5.
  Check("udp 1", Message(HartIpId::TokenPassingPdu, Bytes{0x02, 0x85, 0x00, 0x00, 0x87}), {true, HartIpType::Nak, 0});
  Check("udp 1", Message(static_cast<HartIpId>(9)), {true, HartIpType::Nak, 0});
  // Closing is checked through `close` rather than a reply, and it frees the place in the table.
  auto closed = sessions.Handle("udp 1", Message(HartIpId::SessionClose), 0);
  EXPECT_TRUE(closed.close);
  EXPECT_EQ(sessions.Count(), 0u);
}

TEST_F(HartIpSessionsTest, ReplyFramesCarryNoPreambles) {
  sessions.Handle("udp 1", Initiate(), 0);
  auto outcome = sessions.Handle("udp 1", Message(HartIpId::TokenPassingPdu, Bytes{0x02, 0x80, 0x00, 0x00, 0x82}), 0);
  ASSERT_TRUE(outcome.reply);
  // Byte 8 is the first byte after the header. 0x06 is a short-address reply delimiter, not a 0xFF
  // preamble.
  EXPECT_EQ((*outcome.reply)[8], 0x06);
}

TEST_F(HartIpSessionsTest, SessionsAreBoundedTimersAdjustedAndIdleSessionsExpire) {
  // A 10 ms timer is below the least the server grants, so it is raised and the reply carries
  // status 8.
  Check("a", Initiate(1, 10), {true, HartIpType::Response, 8});  // below the least timer: adjusted
  Check("b", Initiate(0, 5000), {true, HartIpType::Response, 0});
  // With 'a' and 'b' holding both places, each of the 50 new peers is refused with status 15. None
  // of them takes a place.
  for (int flood = 0; flood < 50; ++flood) Check("c" + std::to_string(flood), Initiate(), {true, HartIpType::Response, 15});
  EXPECT_EQ(sessions.Count(), 2u);
  // The keep-alive at 4000 moves b's deadline from 5000 to 4000 + 5000 = 9000. So b survives
  // `Expire(6000)` and is gone at 9500, while a, never refreshed, expires at 6000.
  sessions.Handle("b", Message(HartIpId::KeepAlive), 4000);
  auto gone = sessions.Expire(6000);
  EXPECT_EQ(gone, std::vector<std::string>{"a"}) << "'b' was kept alive";
  EXPECT_EQ(sessions.Expire(9500), std::vector<std::string>{"b"});
}

// The real server on a free loopback port, in a thread of this test.
class HartIpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerOptions options;
    // Port 0 lets the system pick a free port, which `Port()` reads back. The null log callback
    // means nothing is logged.
    options.port = 0;
    options.limits.max_sessions = 2;
    server = std::make_unique<HartIpServer>(options, [this](ByteView frame) { return device->HandleFrame(frame); }, nullptr);
    thread = std::thread([this] { server->Run(); });
  }
  void TearDown() override {
    // `Stop` must come before `join`, or the join would wait on a `Run` that never returns.
    server->Stop();
    thread.join();
  }
  HartIpSession Connect(bool tcp) {
    HartIpOptions options;
    options.timeout = Millis{2000};
    // Building the session initiates it. A refused initiate throws `LinkError`, as the bound test
    // relies on.
    return HartIpSession(ConnectHartIp({"127.0.0.1", server->Port(), tcp}, Millis{2000}), options);
  }
  // A raw TCP connection to the server.
  int Raw() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server->Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect is only reported, and the descriptor is returned anyway.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
  }
  // True when the server closed the connection within two seconds.
  static bool ClosedByServer(int fd) {
    // A receive timeout of two seconds bounds the wait. `recv` returns 0 only on an orderly close,
    // while a timeout or error yields -1 and so false.
    timeval two{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &two, sizeof two);
    std::uint8_t buffer[64];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
    }
    return n == 0;
  }

  std::shared_ptr<device::SimulatedTransmitter> device = std::make_shared<device::SimulatedTransmitter>([] { return 1.7e9; });
  std::unique_ptr<HartIpServer> server;
  std::thread thread;
};

TEST_F(HartIpServerTest, AHugeByteCountClosesThatConnectionAndNothingElse) {
  int fd = Raw();
  Bytes huge = Initiate();
  huge[6] = 0xFF;
  // Byte count 0xFFFF: the server must drop only this connection, and a new session right after
  // must still work.
  huge[7] = 0xFF;  // 65535 bytes announced, far beyond a message
  ASSERT_EQ(::send(fd, huge.data(), huge.size(), 0), static_cast<ssize_t>(huge.size()));
  EXPECT_TRUE(ClosedByServer(fd));
  ::close(fd);
  auto session = Connect(true);
  Bytes identify{0x02, 0x80, 0x00, 0x00, 0x82};
  EXPECT_TRUE(session.Transact(identify));
}

TEST_F(HartIpServerTest, SeveralMessagesInOneWriteAreEachAnswered) {
  int fd = Raw();
  Bytes both = Initiate();
  Bytes keep_alive = Message(HartIpId::KeepAlive);
  both.insert(both.end(), keep_alive.begin(), keep_alive.end());
  // Both messages go out in one write, so the server has to split them by their byte counts.
  ASSERT_EQ(::send(fd, both.data(), both.size(), 0), static_cast<ssize_t>(both.size()));
  HartIpFramer framer;
  std::vector<Bytes> replies;
  timeval two{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &two, sizeof two);
  while (replies.size() < 2) {
    std::uint8_t buffer[64];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // A timeout makes `recv` return -1 and ends the test here, instead of letting it loop forever.
    ASSERT_GT(n, 0);
    framer.Feed(ByteView(buffer, static_cast<std::size_t>(n)));
    while (auto m = framer.Next()) replies.push_back(*m);
  }
  // Byte 2 is the message id: 0 is session initiate and 2 is keep-alive. The replies come back in
  // the order the requests went out.
  EXPECT_EQ(replies[0][2], 0);  // session initiate
  EXPECT_EQ(replies[1][2], 2);  // keep-alive
  ::close(fd);
}

TEST_F(HartIpServerTest, SessionsAreBoundedAcrossUdpAndTcp) {
  auto udp = Connect(false);
  auto tcp = Connect(true);
  try {
    // UDP and TCP share the two places, so a third session on either transport is refused with
    // status 15.
    Connect(false);
    FAIL() << "a third session was granted";
  } catch (const LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("status 15"), std::string::npos) << e.what();
  }
  tcp.Close();
  auto again = Connect(false);  // a closed session frees its place
  EXPECT_TRUE(again.Transact(Bytes{0x02, 0x80, 0x00, 0x00, 0x82}));
}

TEST_F(HartIpServerTest, AnIdleClientKeepsItsSessionAliveBeyondTheTimer) {
  HartIpOptions options;
  // 1000 ms is the least the server grants, so the session gets exactly the timer it asked for.
  options.inactivity_ms = 1000;  // the least the server grants
  HartIpSession session(ConnectHartIp({"127.0.0.1", server->Port(), false}, Millis{2000}), options);
  EXPECT_EQ(session.GrantedInactivityMs(), 1000u);
  // 1700 ms of silence outlasts the granted 1000 ms. The transaction after it succeeds only if the
  // session was still open on the server.
  std::this_thread::sleep_for(Millis{1700});  // a method waiting for its user
  EXPECT_TRUE(session.Transact(Bytes{0x02, 0x80, 0x00, 0x00, 0x82})) << "the session timed out";
}

}  // namespace
}  // namespace hostkit::link
