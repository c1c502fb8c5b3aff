// The HART-IP client's checks: every broken reply is a communication error that stores nothing,
// over a stream (TCP) and over datagrams (UDP). The server here is scripted in memory so that
// each case can break exactly one thing of a correct reply.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <thread>

#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/session/device_link.hpp"
#include "hostkit/link/hart_ip_link.hpp"
#include "qvs/hart/trace.hpp"

namespace hostkit::link {
namespace {

using comm::HartIpMessage;
using device::SimulatedTransmitter;

// Sets the frame's checksum again after a change (the frame is the message body).
void Rechecksum(Bytes& message) {
  message.back() = comm::Checksum(ByteView(message).subspan(8, message.size() - 9));
}

// Answers as a HART-IP server in front of the simulated transmitter; `tamper` breaks the replies
// to token-passing PDUs from the second one on (the first is command 0).
struct ScriptedServer {
  std::shared_ptr<SimulatedTransmitter> device = std::make_shared<SimulatedTransmitter>([] { return 1.7e9; });
  std::function<void(Bytes&)> tamper;
  int pdus = 0;

  Bytes Answer(ByteView request) {
    auto h = *comm::ParseHartIpHeader(request);
    Bytes body(request.begin() + 8, request.end());
    if (h.id != HartIpId::TokenPassingPdu)
      return HartIpMessage({.type = HartIpType::Response, .id = h.id, .sequence = h.sequence}, body);
    Bytes frame = *device->HandleFrame(body);
    frame.erase(frame.begin(), std::find_if(frame.begin(), frame.end(), [](std::uint8_t b) { return b != 0xFF; }));
    Bytes reply = HartIpMessage({.type = HartIpType::Response, .id = h.id, .sequence = h.sequence}, frame);
    if (tamper && pdus++ > 0) tamper(reply);
    return reply;
  }
};

// A byte stream that hands the server's bytes out a few at a time, as TCP may.
class ScriptedStream final : public ByteStream {
 public:
  ScriptedStream(ScriptedServer& server, std::size_t piece) : server_(server), piece_(piece) {}
  void Write(ByteView bytes, Millis) override {
    Bytes reply = server_.Answer(bytes);
    if (cut_after && server_.pdus > 1) reply.resize(*cut_after);
    inbound_.insert(inbound_.end(), reply.begin(), reply.end());
  }
  std::size_t Read(std::span<std::uint8_t> out, Millis timeout) override {
    if (inbound_.empty()) {
      std::this_thread::sleep_for(std::min(timeout, Millis{5}));
      return 0;
    }
    std::size_t n = std::min({out.size(), piece_, inbound_.size()});
    std::copy_n(inbound_.begin(), n, out.begin());
    inbound_.erase(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  std::string Peer() const override { return "scripted stream"; }
  std::optional<std::size_t> cut_after;  // replies to later PDUs stop after this many bytes

 private:
  ScriptedServer& server_;
  std::size_t piece_;
  std::deque<std::uint8_t> inbound_;
};

class ScriptedDatagrams final : public MessageLink {
 public:
  explicit ScriptedDatagrams(ScriptedServer& server) : server_(server) {}
  void Send(ByteView message, Millis) override { queue_.push_back(server_.Answer(message)); }
  std::optional<Bytes> Receive(Millis timeout) override {
    if (queue_.empty()) {
      std::this_thread::sleep_for(timeout);
      return std::nullopt;
    }
    Bytes m = queue_.front();
    queue_.pop_front();
    return m;
  }
  std::string Peer() const override { return "scripted datagrams"; }
  bool Stream() const override { return false; }

 private:
  ScriptedServer& server_;
  std::deque<Bytes> queue_;
};

struct Broken {
  const char* name;
  std::function<void(Bytes&)> tamper;
  const char* over_stream;     // what the error says over TCP
  const char* over_datagrams;  // and over UDP (a foreign sequence number is only ignored there)
};

const Broken kBroken[] = {
    {"wrong sequence number", [](Bytes& m) { m[5] ^= 0x40; }, "sequence number", "no reply"},
    {"header byte count above what came", [](Bytes& m) { m[7] += 1; }, "stopped in the middle", "bytes but"},
    {"frame byte count above its data",
     [](Bytes& m) {
       m[8 + 7] += 1;
       Rechecksum(m);
     },
     "unreadable frame", "unreadable frame"},
    {"frame byte count below its data",
     [](Bytes& m) {
       m[8 + 7] -= 1;
       Rechecksum(m);
     },
     "checksum", "checksum"},
    {"bad checksum", [](Bytes& m) { m.back() ^= 0x01; }, "checksum", "checksum"},
    {"wrong address",
     [](Bytes& m) {
       m[8 + 3] ^= 0x01;
       Rechecksum(m);
     },
     "address", "address"},
    {"wrong command",
     [](Bytes& m) {
       m[8 + 6] = 14;
       Rechecksum(m);
     },
     "command 14 where 13", "command 14 where 13"},
    {"a request's delimiter",
     [](Bytes& m) {
       m[8] = 0x82;
       Rechecksum(m);
     },
     "not a reply frame", "not a reply frame"},
    {"frame with preambles",
     [](Bytes& m) {
       m.insert(m.begin() + 8, 0xFF);
       m[7] += 1;
     },
     "preambles", "preambles"},
    {"version 2", [](Bytes& m) { m[0] = 2; }, "version 2", "version 2"},
    {"keep-alive response", [](Bytes& m) { m[2] = 2; }, "message id 2", "message id 2"},
    {"error status", [](Bytes& m) { m[3] = 5; }, "status 5", "status 5"},
    {"server closes the session",
     [](Bytes& m) { m = HartIpMessage({.type = HartIpType::Request, .id = HartIpId::SessionClose, .sequence = 9}, {}); },
     "closed the session", "closed the session"},
};

class HartIpClientTest : public ::testing::TestWithParam<bool> {
 protected:
  // The host reading the tag over a session with the scripted server; the DeviceError's text.
  std::string ReadTagError(const std::function<void(Bytes&)>& tamper) {
    server.tamper = tamper;
    std::unique_ptr<MessageLink> messages;
    if (GetParam()) {
      messages = std::make_unique<StreamMessageLink>(std::make_unique<ScriptedStream>(server, 3));
    } else {
      messages = std::make_unique<ScriptedDatagrams>(server);
    }
    HartIpOptions options;
    options.timeout = Millis{60};
    options.retries = 1;
    auto session = std::make_shared<HartIpSession>(std::move(messages), options);
    auto channel = std::make_shared<comm::HartChannel>(host, std::make_shared<HartIpTransport>(session, "scripted"));
    auto link = comm::DeviceLink::Attach(host, channel);
    std::string error;
    try {
      link->Read("tag");
    } catch (const comm::DeviceError& e) {
      error = e.what();
    }
    return error;
  }
  void ExpectNothingStored() {
    hart::Trace::Pause quiet;
    for (const char* name : {"tag", "descriptor", "date"})
      EXPECT_FALSE(host->Variable(name)->HoldsValue()) << name << " was stored from a broken reply";
  }

  ScriptedServer server;
  std::shared_ptr<Host> host = Host::OpenDefault();
};

TEST_P(HartIpClientTest, ACorrectReplyIsTaken) {
  EXPECT_EQ(ReadTagError({}), "");
  EXPECT_TRUE(host->Variable("tag")->HoldsValue());
}

TEST_P(HartIpClientTest, EveryBrokenReplyIsACommunicationErrorAndStoresNothing) {
  for (const auto& c : kBroken) {
    SCOPED_TRACE(c.name);
    host = Host::OpenDefault();
    server.pdus = 0;
    std::string error = ReadTagError(c.tamper);
    EXPECT_NE(error.find(GetParam() ? c.over_stream : c.over_datagrams), std::string::npos) << error;
    ExpectNothingStored();
  }
}

INSTANTIATE_TEST_SUITE_P(Links, HartIpClientTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tcp" : "Udp"; });

TEST(HartIpStream, AStreamThatStopsInsideAMessageIsAnError) {
  ScriptedServer server;
  server.tamper = [](Bytes&) {};  // counts the replies; the stream cuts the second
  auto stream = std::make_unique<ScriptedStream>(server, 3);
  stream->cut_after = 12;  // the second reply stops after its header and four bytes
  HartIpOptions options;
  options.timeout = Millis{60};
  HartIpSession session(std::make_unique<StreamMessageLink>(std::move(stream)), options);
  Bytes identify{0x02, 0x80, 0x00, 0x00, 0x82};
  ASSERT_TRUE(session.Transact(identify));
  try {
    session.Transact(identify);
    FAIL() << "a cut reply was taken";
  } catch (const LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("stopped in the middle of a message"), std::string::npos) << e.what();
  }
}

TEST(HartIpFramer, CutsMessagesOutOfAnyPiecesAndRefusesHugeByteCounts) {
  Bytes one = HartIpMessage({.id = HartIpId::KeepAlive, .sequence = 1}, {});
  Bytes two = HartIpMessage({.id = HartIpId::TokenPassingPdu, .sequence = 2}, Bytes{0x82, 1, 2, 3, 4, 5, 0, 0, 0});
  Bytes both = one;
  both.insert(both.end(), two.begin(), two.end());
  HartIpFramer framer;
  framer.Feed(ByteView(both).first(5));
  EXPECT_FALSE(framer.Next());
  framer.Feed(ByteView(both).subspan(5));
  EXPECT_EQ(framer.Next(), one);
  EXPECT_EQ(framer.Next(), two);
  EXPECT_FALSE(framer.Next());

  Bytes huge = one;
  huge[6] = 0xFF;
  huge[7] = 0xFF;
  EXPECT_THROW(HartIpFramer().Feed(huge), LinkError);
  Bytes tiny = one;
  tiny[7] = 7;
  EXPECT_THROW(HartIpFramer().Feed(tiny), LinkError);
}

}  // namespace
}  // namespace hostkit::link
