// TLS with a pre-shared key between our client and server ends, over loopback sockets.
#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <optional>
#include <string>
#include <thread>

#include "hostkit/wire/tls_psk.hpp"
#include "loopback.hpp"

namespace {

using namespace hostkit::comm;
using namespace std::chrono_literals;

// Two keys of the same length with different bytes. Only kKey is registered with the server.
// kOtherKey drives the wrong-key case, and the hex of both keys is searched for in failure
// messages.
const SecretKey kKey = ParseKeyHex("00112233445566778899aabbccddeeff");
const SecretKey kOtherKey = ParseKeyHex("ffeeddccbbaa99887766554433221100");

// Builds a fresh table that holds one identity, "gateway-7", bound to kKey. A client that offers
// any other identity, or this identity with a different key, fails the handshake.
PskTable Keys() {
  PskTable keys;
  keys.Add("gateway-7", kKey);
  return keys;
}

// What one side of a handshake ended with.
struct Outcome {
  // Empty when this side's handshake succeeded; otherwise it holds the category carried by the
  // caught TlsError.
  std::optional<TlsFailure> failure;
  // The TlsError's what() text, kept so a test can look for its wording and check that no key hex
  // appears in it.
  std::string message;
  // Filled only on success, and only the server side sets identity.
  std::string cipher, identity;
};

// The client's handshake and the server's, one in a thread, over a loopback socket pair.
struct Handshake {
  // Each side is filled on its own, so one failed handshake can be checked from both ends.
  Outcome client, server;
};

// Runs both ends of one handshake, with the server on an async thread and the client on the
// calling thread. Each side's outcome is recorded instead of being thrown. The server always uses
// Keys(), while the identity, key and client cipher list vary per call.
Handshake RunHandshake(const std::string& identity, const SecretKey& key,
                       std::string_view client_ciphers = kHartIpPskCiphers) {
  auto [client_fd, server_fd] = loopback::ConnectedPair();
  auto client_socket = std::make_unique<SocketStream>(client_fd, "server");
  auto server_socket = std::make_unique<SocketStream>(server_fd, "client");
  const PskTable keys = Keys();
  // The server socket is moved into the lambda, so the server thread owns it. keys is captured by
  // reference, which works because served.get() below waits for the thread before keys leaves
  // scope.
  auto served = std::async(std::launch::async, [&keys, socket = std::move(server_socket)]() mutable {
    Outcome o;
    // The descriptor is saved before the socket is moved into Accept, so it can still be shut down
    // after Accept has taken ownership or thrown.
    const int fd = socket->Descriptor();
    try {
      auto tls = TlsPskStream::Accept(std::move(socket), keys, 5s);
      o.cipher = tls->Cipher();
      o.identity = tls->Identity();
      // On success the server sends the TLS close, so the client sees an orderly end.
      tls->Shutdown(1s);
    } catch (const TlsError& e) {
      o.failure = e.failure();
      o.message = e.what();
    }
    ::shutdown(fd, SHUT_RDWR);
    return o;
  });
  Handshake h;
  try {
    auto tls = TlsPskStream::Connect(std::move(client_socket), identity, key, 5s, client_ciphers);
    h.client.cipher = tls->Cipher();
  } catch (const TlsError& e) {
    h.client.failure = e.failure();
    h.client.message = e.what();
  }
  ::shutdown(client_fd, SHUT_RDWR);
  // Joins the server thread. It has to come after the client-side shutdown above so the server
  // cannot be left blocked.
  h.server = served.get();
  return h;
}

// Reads exactly `size` bytes.
std::vector<std::uint8_t> ReadAll(ByteStream& stream, std::size_t size) {
  std::vector<std::uint8_t> got;
  std::uint8_t buffer[4096];
  while (got.size() < size) {
    const std::size_t n = stream.Read(buffer, 5s);
    if (n == 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

// Each of the three suites is forced by passing its name alone as the client's cipher list, so
// both ends must report exactly that suite from Cipher().
TEST(TlsPsk, EachHartIpCipherSuiteCarriesDataBothWaysAndEndsWithTheTlsClose) {
  for (const char* suite : {"PSK-AES128-GCM-SHA256", "PSK-AES128-CBC-SHA256", "PSK-AES128-CCM"}) {
    SCOPED_TRACE(suite);
    auto [client_fd, server_fd] = loopback::ConnectedPair();
    const PskTable keys = Keys();
    // More than one TLS record each way.
    std::vector<std::uint8_t> request(40000);
    // Fills the bytes 0, 1, …, 255, 0, 1, … with wrap-around, so a lost, repeated or reordered
    // record shows up as a mismatch.
    std::iota(request.begin(), request.end(), std::uint8_t{0});
    auto served = std::async(std::launch::async, [&keys, &request, fd = server_fd] {
      // The first bytes of the client's hello were read already, as a message reader may have.
      auto socket = std::make_unique<SocketStream>(fd, "client");
      // Reads up to five bytes as plain socket data before TLS starts. Accept receives them
      // through the span, so it has to use them as the start of the client's hello rather than
      // wait for them on the socket.
      std::uint8_t early[5];
      const std::size_t n = socket->Read(early, 5s);
      auto tls = TlsPskStream::Accept(std::move(socket), keys, 5s, std::span(early, n));
      auto got = ReadAll(*tls, request.size());
      // Answers with the request reversed, so the client's check proves the data crossed in both
      // directions and was not simply reflected.
      tls->Write(std::vector<std::uint8_t>(got.rbegin(), got.rend()), 5s);
      std::uint8_t more[16];
      bool closed = false;
      // After the client's Shutdown, one more Read is expected to throw StreamError, and closed
      // records that it did.
      try {
        tls->Read(more, 5s);
      } catch (const StreamError&) {
        closed = true;
      }
      return std::make_tuple(got, tls->Identity(), tls->Cipher(), closed);
    });
    // The client's cipher list is the single suite under test.
    auto tls = TlsPskStream::Connect(std::make_unique<SocketStream>(client_fd, "server"), "gateway-7", kKey, 5s, suite);
    EXPECT_EQ(tls->Cipher(), suite);
    tls->Write(request, 5s);
    EXPECT_EQ(ReadAll(*tls, request.size()), std::vector<std::uint8_t>(request.rbegin(), request.rend()));
    // Sends the TLS close that the server's last Read must see. It has to happen before
    // served.get(), or the server would block on that Read until its 5 s limit.
    tls->Shutdown(1s);
    auto [got, identity, cipher, closed] = served.get();
    EXPECT_EQ(got, request);
    EXPECT_EQ(identity, "gateway-7");
    EXPECT_EQ(cipher, suite);
    EXPECT_TRUE(closed) << "the server sees the client's TLS close as the end of the stream";
  }
}

TEST(TlsPsk, FailedHandshakesSayWhyOnBothSidesWithoutKeyBytes) {
  struct Case {
    const char* name;
    std::string identity;
    const SecretKey* key;
    std::string_view ciphers;
    TlsFailure client, server;
    const char* client_words;
    const char* server_words;
  };
  // Each case changes one input from a good handshake: the key, the identity, or a client cipher
  // list holding only a suite on which the test expects no agreement. Both sides must name the
  // same failure category, in wording of their own.
  const Case cases[] = {
      {"wrong key", "gateway-7", &kOtherKey, kHartIpPskCiphers, TlsFailure::WrongKey, TlsFailure::WrongKey,
       "the server rejected the key for identity 'gateway-7'", "client with identity 'gateway-7' used a wrong key"},
      {"unknown identity", "gateway-8", &kKey, kHartIpPskCiphers, TlsFailure::UnknownIdentity,
       TlsFailure::UnknownIdentity, "the server does not know the PSK identity 'gateway-8'",
       "the client offered the unknown identity 'gateway-8'"},
      {"no common cipher", "gateway-7", &kKey, "PSK-AES256-GCM-SHA384", TlsFailure::NoCommonCipher,
       TlsFailure::NoCommonCipher, "no cipher suite or TLS version in common with the server",
       "no cipher suite or TLS version in common with the client"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Handshake h = RunHandshake(c.identity, *c.key, c.ciphers);
    // ASSERT leaves the whole test, so the failures are never dereferenced when one is empty.
    ASSERT_TRUE(h.client.failure);
    ASSERT_TRUE(h.server.failure);
    EXPECT_EQ(*h.client.failure, c.client) << h.client.message;
    EXPECT_EQ(*h.server.failure, c.server) << h.server.message;
    EXPECT_NE(h.client.message.find(c.client_words), std::string::npos) << h.client.message;
    EXPECT_NE(h.server.message.find(c.server_words), std::string::npos) << h.server.message;
    // Searches every message from both sides for the hex of both keys, the registered one and the
    // other one.
    for (const SecretKey* key : {&kKey, &kOtherKey})
      for (const std::string& message : {h.client.message, h.server.message})
        EXPECT_EQ(message.find(KeyHex(*key)), std::string::npos) << message;
  }
}

// A peer that is not TLS: a plaintext HART-IP keep-alive where a handshake message belongs.
TEST(TlsPsk, PlaintextWhereTlsBelongsIsNotATlsPeerOnEitherSide) {
  // Eight plain bytes placed where a TLS record would start. Each end must classify them as a peer
  // that does not speak TLS.
  const std::vector<std::uint8_t> keep_alive{2, 0, 2, 0, 0, 1, 0, 8};
  {
    auto [client_fd, server_fd] = loopback::ConnectedPair();
    SocketStream client_socket(client_fd, "server");
    const PskTable keys = Keys();
    // Written before Accept is called, so the server's first read finds the plaintext already
    // waiting in the socket buffer.
    client_socket.Write(keep_alive, 1s);
    try {
      TlsPskStream::Accept(std::make_unique<SocketStream>(server_fd, "client"), keys, 5s);
      ADD_FAILURE() << "the server accepted plaintext";
    } catch (const TlsError& e) {
      EXPECT_EQ(e.failure(), TlsFailure::NotTlsPeer) << e.what();
      EXPECT_NE(std::string(e.what()).find("the client does not speak TLS"), std::string::npos) << e.what();
    }
  }
  {
    auto [client_fd, server_fd] = loopback::ConnectedPair();
    // Acts as a plaintext server: it reads the client's hello, answers with the plain bytes, then
    // blocks reading until the client stops.
    auto server = std::async(std::launch::async, [&keep_alive, fd = server_fd] {
      SocketStream server_socket(fd, "client");
      std::uint8_t hello[512];
      server_socket.Read(hello, 5s);
      server_socket.Write(keep_alive, 1s);
      server_socket.Read(hello, 5s);  // until the client gives up
    });
    try {
      TlsPskStream::Connect(std::make_unique<SocketStream>(client_fd, "server"), "gateway-7", kKey, 5s);
      ADD_FAILURE() << "the client accepted plaintext";
    } catch (const TlsError& e) {
      EXPECT_EQ(e.failure(), TlsFailure::NotTlsPeer) << e.what();
      EXPECT_NE(std::string(e.what()).find("the server does not speak TLS"), std::string::npos) << e.what();
    }
    // Once the client gives up and its stream is closed, the fake server's last Read is expected
    // to throw StreamError, which get() rethrows here.
    EXPECT_THROW(server.get(), StreamError);
  }
}

TEST(TlsPsk, APeerThatStaysSilentOrHangsUpEndsTheHandshake) {
  {
    auto [client_fd, server_fd] = loopback::ConnectedPair();
    // The server end stays open but is never read or written, so the client waits for a reply
    // until its 100 ms limit passes. It must report Timeout, not Closed.
    SocketStream silent(server_fd, "client");
    try {
      TlsPskStream::Connect(std::make_unique<SocketStream>(client_fd, "server"), "gateway-7", kKey, 100ms);
      ADD_FAILURE() << "no handshake without a server";
    } catch (const TlsError& e) {
      EXPECT_EQ(e.failure(), TlsFailure::Timeout) << e.what();
    }
  }
  // Second case: the server end is closed before the client starts, so the client's first read
  // meets end of stream. That is reported as Closed, with the peer named.
  auto [client_fd, server_fd] = loopback::ConnectedPair();
  ::close(server_fd);
  try {
    TlsPskStream::Connect(std::make_unique<SocketStream>(client_fd, "server"), "gateway-7", kKey, 5s);
    ADD_FAILURE() << "no handshake on a closed connection";
  } catch (const TlsError& e) {
    EXPECT_EQ(e.failure(), TlsFailure::Closed) << e.what();
    EXPECT_NE(std::string(e.what()).find("the server closed the connection"), std::string::npos) << e.what();
  }
}

// Two engines wired together in memory: a record changed on the way is refused, never delivered.
TEST(TlsPsk, ARecordChangedOnTheWayIsRefused) {
  const PskTable keys = Keys();
  // The engines have no sockets. Bytes move only through TakeOutgoing and Receive, which lets the
  // test alter any record in transit.
  auto client = TlsPskEngine::Client("gateway-7", kKey);
  auto server = TlsPskEngine::Server(keys);
  // Each round passes the client's output to the server and the server's reply back. The ten-round
  // cap makes a handshake that never completes end in the assertion below instead of looping
  // forever.
  for (int round = 0; round < 10 && !(client->Established() && server->Established()); ++round) {
    client->Handshake();
    server->Receive(client->TakeOutgoing());
    server->Handshake();
    client->Receive(server->TakeOutgoing());
  }
  ASSERT_TRUE(client->Established() && server->Established());
  const std::vector<std::uint8_t> message{1, 0, 3, 0, 0, 1, 0, 8};
  client->Write(message);
  // Once both sides are established, TakeOutgoing returns the protected record that carries the
  // message.
  auto record = client->TakeOutgoing();
  // Flips the lowest bit of the record's last byte. The server must refuse the record when it is
  // read and throw, rather than return altered data.
  record.back() ^= 0x01;
  server->Receive(record);
  std::uint8_t out[64];
  EXPECT_THROW(server->Read(out), TlsError);
}

}  // namespace
