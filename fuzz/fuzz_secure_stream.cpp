// Secure HART-IP's server on the decrypted message stream: whatever a client with a valid key
// sends inside its TLS session, in pieces the first byte picks, is decrypted exactly and then read
// by the server's message framing and sessions as a version 2 session. Nothing may crash, what TLS
// delivers must be what was sent, every answer must be a version 2 message carrying the request's
// sequence number, and the framer must never hold more than one message and one read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_pieces.hpp"
#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/wire/tls_psk.hpp"
#include "hostkit/link/hart_ip_link.hpp"
#include "hostkit/link/hart_ip_server.hpp"

using namespace hostkit;
using fuzz::Check;

namespace {

// One TLS session for every input (a handshake per input would make the fuzzer crawl).
struct Session {
  std::shared_ptr<comm::PskTable> keys = std::make_shared<comm::PskTable>();
  std::unique_ptr<comm::TlsPskEngine> client, server;
  Session() {
    const comm::SecretKey key = comm::ParseKeyHex("000102030405060708090a0b0c0d0e0f");
    keys->Add("fuzz", key);
    client = comm::TlsPskEngine::Client("fuzz", key);
    server = comm::TlsPskEngine::Server(*keys);
    for (int round = 0; round < 10 && !(client->Established() && server->Established()); ++round) {
      client->Handshake();
      server->Receive(client->TakeOutgoing());
      server->Handshake();
      client->Receive(server->TakeOutgoing());
    }
    if (!client->Established() || !server->Established()) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieced = fuzz::Pieced(data, size, 64);
  if (!pieced) return 0;
  const std::string_view input = pieced->input;
  static Session tls;
  static auto device = std::make_shared<device::SimulatedTransmitter>([] { return 1.7e9; });

  // Through TLS, piece by piece.
  comm::Bytes decrypted;
  fuzz::ForEachPiece(pieced->rest, pieced->piece, [&](comm::ByteView bytes, std::size_t) {
    tls.client->Write(bytes);
    tls.server->Receive(tls.client->TakeOutgoing());
    std::uint8_t buffer[4096];
    while (const std::size_t n = tls.server->Read(buffer)) decrypted.insert(decrypted.end(), buffer, buffer + n);
  });
  Check(std::ranges::equal(decrypted, pieced->rest), "TLS delivered other bytes than were sent", input);

  // The server's side of a secure session: initiated with version 2, then the decrypted stream.
  link::Security security;
  security.keys = tls.keys;
  security.read_only_device = [](comm::ByteView frame) { return device->HandleFrameReadOnly(frame); };
  link::HartIpSessions sessions([](comm::ByteView frame) { return device->HandleFrame(frame); }, link::SessionLimits{},
                                nullptr, security);
  const comm::Bytes initiate = comm::HartIpMessage(
      {.version = 2, .id = link::HartIpId::SessionInitiate, .sequence = 0}, comm::Bytes{1, 0, 0, 0xEA, 0x60});
  Check(sessions.Handle("tcp", initiate, 0, true).start_tls, "a version 2 initiate does not start TLS", input);
  link::HartIpFramer framer;
  try {
    fuzz::ForEachPiece(decrypted, pieced->piece, [&](comm::ByteView bytes, std::size_t) {
      framer.Feed(bytes);
      while (auto message = framer.Next()) {
        const auto outcome = sessions.Handle("tcp", *message, 1, true);
        Check(!outcome.start_tls, "TLS started twice", input);
        if (!outcome.reply) continue;
        const auto header = comm::ParseHartIpHeader(*outcome.reply);
        Check(header.has_value(), "an answer that is not a well-formed message", input);
        Check(header->version == 2, "an answer in a secure session without version 2", input);
        Check(header->sequence == comm::GetUnsigned(comm::ByteView(*message).subspan(4, 2)),
              "an answer without the request's sequence number", input);
      }
      Check(framer.Pending() < link::kMaxHartIpMessage + pieced->piece, "the framer holds too much", input);
    });
  } catch (const link::LinkError&) {
    // A byte count the stream cannot be followed past: the connection is closed.
  }
  return 0;
}
