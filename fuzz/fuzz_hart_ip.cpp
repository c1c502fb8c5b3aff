// The HART-IP server's message handling on any bytes, as datagrams and as a TCP stream: the
// first byte picks how the rest is cut into pieces. Nothing may crash, a session count must stay
// within its bound, every answer must be a well-formed message carrying the request's sequence
// number, and the stream framer must never hold more than one message and one read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_pieces.hpp"
#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/link/hart_ip_link.hpp"
#include "hostkit/link/hart_ip_server.hpp"

using namespace hostkit;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieced = fuzz::Pieced(data, size, 64);
  if (!pieced) return 0;
  const std::string_view input = pieced->input;
  static auto device = std::make_shared<device::SimulatedTransmitter>([] { return 1.7e9; });
  link::HartIpSessions sessions([](comm::ByteView frame) { return device->HandleFrame(frame); },
                                link::SessionLimits{.max_sessions = 2}, nullptr);
  auto check_reply = [&](comm::ByteView request, const link::HartIpSessions::Outcome& outcome) {
    if (!outcome.reply) return;
    auto header = comm::ParseHartIpHeader(*outcome.reply);
    Check(header.has_value(), "an answer that is not a well-formed message", input);
    Check(header->type != link::HartIpType::Request, "an answer that is a request", input);
    Check(request.size() >= 8 && header->sequence == comm::GetUnsigned(request.subspan(4, 2)),
          "an answer without the request's sequence number", input);
    Check(outcome.reply->size() <= link::kMaxHartIpMessage, "an answer larger than a message", input);
  };

  // Datagrams: pieces of the chosen size, each from its own or the same peer.
  fuzz::ForEachPiece(pieced->rest, pieced->piece, [&](comm::ByteView datagram, std::size_t at) {
    std::string peer = "udp " + std::to_string(datagram[0] % 3);
    check_reply(datagram, sessions.Handle(peer, datagram, static_cast<std::int64_t>(at)));
    Check(sessions.Count() <= 2, "more sessions than allowed", input);
  });
  sessions.Expire(1 << 30);
  Check(sessions.Count() == 0, "a session outlived its timer", input);

  // One stream, in pieces of the chosen size.
  link::HartIpFramer framer;
  try {
    fuzz::ForEachPiece(pieced->rest, pieced->piece, [&](comm::ByteView bytes, std::size_t) {
      framer.Feed(bytes);
      while (auto message = framer.Next()) {
        Check(message->size() >= 8 && message->size() <= link::kMaxHartIpMessage, "a framed message of a bad size", input);
        check_reply(*message, sessions.Handle("tcp", *message, 0));
      }
      Check(framer.Pending() < link::kMaxHartIpMessage + pieced->piece, "the framer holds too much", input);
    });
  } catch (const link::LinkError&) {
    // A byte count the stream cannot be followed past: the connection is closed.
  }
  return 0;
}
