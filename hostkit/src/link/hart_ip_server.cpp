/*
 * Serves HART-IP on one port over both UDP and TCP. Every datagram and every framed TCP message
 * goes through a single HartIpSessions object, which keeps per-peer session state under a mutex.
 * Run polls both sockets in 100 ms steps and answers datagrams inline. Each accepted TCP
 * connection gets its own thread running ServeConnection, and after every step Run expires idle
 * sessions and joins finished threads. A version-2 initiate over TCP makes ServeConnection swap
 * its stream for a TLS-PSK stream. Drop must follow the end of every connection so its peer key
 * leaves both the session map and the TLS set.
 */
#include "hostkit/link/hart_ip_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostkit/wire/tls_psk.hpp"
#include "hostkit/link/hart_ip_link.hpp"

namespace hostkit::link {

using comm::HartIpHeader;
using comm::HartIpId;
using comm::HartIpType;
using enum comm::HartIpStatus;

namespace {

// Poll and read timeout for both the accept loop and each connection loop; it bounds how late a
// stop request or an expired session is noticed.
constexpr Millis kPoll{100};
// A TCP connection must initiate a session this soon, or it is closed.
constexpr std::int64_t kInitiateWithinMs = 10000;
// A secure session's TLS handshake must be done this soon.
constexpr Millis kHandshakeWithin{10000};

// Monotonic milliseconds, so inactivity is measured regardless of wall-clock changes; only
// differences of these values mean anything.
std::int64_t NowMs() {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Renders a peer as host:port for logs and for UDP peer keys; a family other than IPv4 or IPv6
// gives "?:0", as host and port keep their initial values.
std::string AddressText(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = "?";
  std::uint16_t port = 0;
  if (address.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
    port = ntohs(a->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

HartIpSessions::HartIpSessions(FrameHandler device, SessionLimits limits, LogLine log, Security security)
    : device_(std::move(device)), limits_(limits), log_(std::move(log)), security_(std::move(security)) {}

// Echoes the request's id and sequence number so the client can match the answer; callers that
// omit the version get the header's default.
Bytes HartIpSessions::Answer(const HartIpHeader& request, HartIpType type, std::uint8_t status, ByteView body,
                             std::uint8_t version) const {
  return comm::HartIpMessage({.version = version, .type = type, .id = request.id, .status = status, .sequence = request.sequence},
                             body);
}

// Logs the refusal and returns a default Outcome, which ServeDatagram and ServeConnection treat as
// nothing to send.
HartIpSessions::Outcome HartIpSessions::Refuse(const std::string& peer, const std::string& why) {
  if (log_) log_(peer + ": refused " + why);
  return {};
}

// Answers one whole message from peer at time now; stream is true for TCP. The whole call holds
// the mutex because the Run thread (UDP) and every connection thread share the maps. The order
// matters: structural checks that drop the message, then the TLS rules, then SessionInitiate
// (which needs no session), then the version and session checks for all other ids.
HartIpSessions::Outcome HartIpSessions::Handle(const std::string& peer, ByteView message, std::int64_t now, bool stream) {
  std::lock_guard lock(mutex_);
  // Eight bytes is the HART-IP header; without one there is no id or sequence to echo, so nothing
  // is answered.
  if (message.size() < 8) return Refuse(peer, "a message of " + std::to_string(message.size()) + " bytes (shorter than a header)");
  auto header = comm::ParseHartIpHeader(message);
  // A failed parse is reported as a byte-count mismatch, with the count read raw from offsets 6
  // and 7.
  if (!header)
    return Refuse(peer, "a message whose byte count " + std::to_string(comm::GetUnsigned(message.subspan(6, 2))) +
                            " does not match the " + std::to_string(message.size()) + " bytes that came");
  // Only requests are answered; anything else from a peer is logged and dropped.
  if (header->type != HartIpType::Request)
    return Refuse(peer, "a message of type " + std::to_string(static_cast<int>(header->type)) + " (not a request)");
  ByteView body = message.subspan(8);
  auto session = sessions_.find(peer);
  // Any well-formed request from a peer with a session refreshes its inactivity timer, even one
  // that is refused further down.
  if (session != sessions_.end()) session->second.last = now;
  // Once a connection runs through TLS, every message on it is of version 2, and so is every
  // answer, even after its session has ended (a message that followed the close in one read).
  const bool in_tls = secure_.count(peer) != 0;
  if (in_tls && header->version != 2)
    return Refuse(peer, "a message of version " + std::to_string(header->version) + " inside TLS");
  // The NAK carries close=true, so ServeConnection stops reading this connection.
  if (in_tls && session == sessions_.end()) {
    Refuse(peer, "message " + std::to_string(static_cast<int>(header->id)) + " inside TLS after its session ended");
    return {Answer(*header, HartIpType::Nak, 0, {}, 2), true};
  }

  if (header->id == HartIpId::SessionInitiate) {
    // Every refused initiate gets a Response with an error status. Inside an existing session it
    // carries that session's version, so a duplicate initiate in a secure session is answered in
    // version 2.
    auto status = [&](std::uint8_t code, const std::string& why) {
      Refuse(peer, "a session initiate: " + why);
      // Inside a session, in the session's version (a secure session's answers all carry 2).
      return Outcome{Answer(*header, HartIpType::Response, code, {}, session != sessions_.end() ? session->second.version : 1),
                     false};
    };
    // secure holds only for version 2 with keys configured; version 2 without keys falls through
    // to the unsupported-version refusal two checks below.
    const bool secure = header->version == 2 && security_.keys;
    if (header->version == 2 && secure && !stream)
      return status(kVersionNotSupported, "version 2 over UDP (secure HART-IP runs over TCP only)");
    if (header->version != 1 && !secure) return status(kVersionNotSupported, "version " + std::to_string(header->version));
    if (header->version == 1 && security_.keys && security_.v1 == V1Policy::Refuse)
      return status(kVersionNotSupported, "version 1 (only secure HART-IP is accepted)");
    // A peer key holds at most one session; a second initiate is refused rather than replacing the
    // first.
    if (session != sessions_.end()) return status(kSessionExists, "this client has a session already");
    // The body must hold the master-type byte and a four-byte inactivity timer.
    if (body.size() < 5) return status(kTooFewDataBytes, "too few data bytes");
    if (body[0] > 1) return status(kInvalidMasterType, "master type " + std::to_string(body[0]));
    // UDP and TCP sessions share this map, so the limit counts them together.
    if (sessions_.size() >= limits_.max_sessions)
      return status(kNoSessionAvailable, "all " + std::to_string(limits_.max_sessions) + " sessions in use");
    auto asked = static_cast<std::uint32_t>(comm::GetUnsigned(body.subspan(1, 4)));
    // The requested timeout is clamped into the configured range. For example, with limits
    // 1000..60000 ms, asking for 500 grants 1000, and the answer's status becomes kTimerAdjusted
    // instead of 0.
    auto granted = std::clamp(asked, limits_.min_inactivity_ms, limits_.max_inactivity_ms);
    // Stores version, whether the client is the primary master (type 1), the granted timeout and
    // the time of last activity.
    sessions_[peer] = {header->version, body[0] == 1, granted, now};
    // Log text only: version 1 is called read only when keys are set and the v1 policy is not
    // Allow (Refuse was turned away above).
    std::string kind = secure ? ", secure: TLS follows"
                       : !security_.keys || security_.v1 == V1Policy::Allow ? ""
                                                                             : ", version 1: read only";
    if (log_)
      log_(peer + ": session opened (" + (body[0] == 1 ? "primary" : "secondary") + " master, inactivity " +
           std::to_string(granted) + " ms" + kind + "; " + std::to_string(sessions_.size()) + " open)");
    // The answer body echoes the master type and then the granted timeout in four bytes.
    Bytes reply{body[0]};
    comm::PutUnsigned(reply, granted, 4);
    // The peer joins the TLS set before the answer is returned, so everything after it on this
    // connection is held to version 2. start_tls makes ServeConnection start the handshake after
    // writing the answer.
    if (secure) secure_.insert(peer);
    return {Answer(*header, HartIpType::Response, granted == asked ? 0 : kTimerAdjusted, reply, header->version), false,
            secure};
  }
  // Outside a session version 1 is expected; inside one, the version it was opened with.
  const std::uint8_t version = session == sessions_.end() ? 1 : session->second.version;
  // A mismatched version is dropped without an answer. So a version-2 message with no session gets
  // nothing, while a version-1 one gets the NAK below.
  if (header->version != version) return Refuse(peer, "a message of version " + std::to_string(header->version));
  if (session == sessions_.end()) {
    Refuse(peer, "message " + std::to_string(static_cast<int>(header->id)) + " outside a session");
    return {Answer(*header, HartIpType::Nak, 0, {}), false};
  }
  switch (header->id) {
    case HartIpId::SessionClose:
      // The peer stays in the TLS set, so later messages from the same read on a secure connection
      // reach the version-2 NAK path above.
      sessions_.erase(session);
      if (log_) log_(peer + ": session closed by the client");
      return {Answer(*header, HartIpType::Response, 0, {}, version), true};
    case HartIpId::KeepAlive: return {Answer(*header, HartIpType::Response, 0, {}, version), false};
    case HartIpId::SessionInitiate: break;  // answered above
    case HartIpId::TokenPassingPdu: {
      if (body.empty()) {
        Refuse(peer, "a token-passing PDU without a frame");
        return {Answer(*header, HartIpType::Response, kTooFewDataBytes, {}, version), false};
      }
      // Only a version-1 session under keys with the ReadOnly policy uses the read-only device
      // handler.
      const bool read_only = version == 1 && security_.keys && security_.v1 == V1Policy::ReadOnly;
      auto reply = read_only ? security_.read_only_device(body) : device_(body);
      // An empty reply means no device answered, which is reported as a NAK.
      if (!reply) return {Answer(*header, HartIpType::Nak, 0, {}, version), false};  // no device answered
      std::size_t i = 0;
      while (i < reply->size() && (*reply)[i] == 0xFF) ++i;  // no preambles inside HART-IP
      return {Answer(*header, HartIpType::Response, 0, ByteView(*reply).subspan(i), version), false};
    }
  }
  // Ids the switch does not answer fall through to a logged NAK.
  Refuse(peer, "unknown message id " + std::to_string(static_cast<int>(header->id)));
  return {Answer(*header, HartIpType::Nak, 0, {}, version), false};
}

// Removes every session idle longer than its granted timeout and returns their keys. The test is
// strict: with 30000 ms granted and last activity at 1000, the session survives at 31000 and goes
// at 31001. TCP threads notice the loss through Has.
std::vector<std::string> HartIpSessions::Expire(std::int64_t now) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> gone;
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (now - it->second.last > it->second.inactivity_ms) {
      if (log_) log_(it->first + ": session closed (inactive for " + std::to_string(it->second.inactivity_ms) + " ms)");
      gone.push_back(it->first);
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
  return gone;
}

// Always clears the TLS mark. It logs only when a session was still open and log is set, so a
// session that was closed or expired earlier is not reported twice.
void HartIpSessions::Drop(const std::string& peer, bool log) {
  std::lock_guard lock(mutex_);
  secure_.erase(peer);
  if (sessions_.erase(peer) && log && log_) log_(peer + ": session closed (connection closed)");
}

bool HartIpSessions::Has(const std::string& peer) {
  std::lock_guard lock(mutex_);
  return sessions_.count(peer) != 0;
}

std::size_t HartIpSessions::Count() {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

// Binds TCP first, then UDP to the same address and port. For port 0 the kernel picks the TCP
// port, getsockname reads it back, and UDP reuses it. If UDP cannot take that port, both sockets
// are closed and a new pair is tried.
HartIpServer::HartIpServer(ServerOptions options, FrameHandler device, LogLine log)
    : options_(std::move(options)), log_(log), sessions_(std::move(device), options_.limits, log, options_.security) {
  sockaddr_storage address{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // The address must be a numeric IPv4 or IPv6 literal; host names are not resolved.
  if (::inet_pton(AF_INET, options_.address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    size = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, options_.address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    size = sizeof(sockaddr_in6);
  } else {
    throw LinkError("'" + options_.address + "' is not an IP address to serve on");
  }
  std::string where = options_.address + ":" + std::to_string(options_.port);
  // With port 0, TCP picks a free port and UDP takes the same one (tried again if UDP has it).
  for (int attempt = 0;; ++attempt) {
    // options_.port stays as configured, so with port 0 each retry asks the kernel for a fresh
    // port.
    auto port = htons(options_.port);
    if (address.ss_family == AF_INET) v4->sin_port = port; else v6->sin6_port = port;
    tcp_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(tcp_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(tcp_, 16) != 0)
      throw LinkError("cannot serve HART-IP on TCP " + where + ": " + std::strerror(errno));
    socklen_t got = size;
    ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&address), &got);
    // port_ holds the port actually bound, which differs from options_.port only when that was 0.
    port_ = ntohs(address.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    udp_ = ::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (::bind(udp_, reinterpret_cast<sockaddr*>(&address), size) == 0) break;
    int error = errno;
    ::close(udp_);
    ::close(tcp_);
    udp_ = tcp_ = -1;
    // A fixed port fails on the first UDP error; port 0 gives up after attempt 20, that is after
    // 21 pairs.
    if (options_.port != 0 || attempt == 20)
      throw LinkError("cannot serve HART-IP on UDP " + where + ": " + std::strerror(error));
  }
}

// Sets stop_ first so connection threads leave their loops within one read timeout, then joins
// them all before the sockets close.
HartIpServer::~HartIpServer() {
  stop_ = true;
  Reap(true);
  if (udp_ >= 0) ::close(udp_);
  if (tcp_ >= 0) ::close(tcp_);
}

void HartIpServer::Run() {
  while (!stop_ && !StopRequested()) {
    pollfd fds[2] = {{udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
    int n = ::poll(fds, 2, static_cast<int>(kPoll.count()));
    // An interrupted poll just starts the next step; any other poll failure ends Run with an
    // exception.
    if (n < 0 && errno != EINTR) throw LinkError(std::string("HART-IP server: ") + std::strerror(errno));
    if (n > 0 && (fds[0].revents & POLLIN)) ServeDatagram();
    if (n > 0 && (fds[1].revents & POLLIN)) {
      sockaddr_storage from{};
      socklen_t size = sizeof from;
      // Accepted sockets are non-blocking, and the stream waits through its own read and write
      // timeouts.
      int fd = ::accept4(tcp_, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        // Finished threads are joined before counting, so closed connections free their slots.
        Reap(false);
        // A counter makes every connection's key unique, so two connections from one address never
        // share a session.
        std::string peer = "tcp#" + std::to_string(++next_connection_) + " " + AddressText(from);
        // Connections are capped at max_sessions even before they initiate a session.
        if (connections_.size() >= options_.limits.max_sessions) {
          if (log_) log_(peer + ": refused a connection (all " + std::to_string(options_.limits.max_sessions) + " sessions in use)");
          ::close(fd);
        } else {
          // Shared with the thread, which sets it as its last step; Reap(false) joins only threads
          // whose flag is set.
          auto done = std::make_shared<std::atomic<bool>>(false);
          std::unique_ptr<ByteStream> stream = std::make_unique<SocketStream>(fd, peer);
          connections_.push_back({std::thread([this, s = std::move(stream), peer, done]() mutable {
                                    try {
                                      // Wrapping runs on the connection's thread, so a slow
                                      // wrapper does not hold up accepting; its StreamError is
                                      // logged like one from serving.
                                      if (options_.wrap_stream) s = options_.wrap_stream(std::move(s));
                                      ServeConnection(std::move(s), peer);
                                    } catch (const StreamError& e) {
                                      if (log_) log_(peer + ": " + e.what());
                                    }
                                    *done = true;
                                  }),
                                  done});
        }
      }
    }
    sessions_.Expire(NowMs());  // stream connections notice and close themselves
    Reap(false);
  }
  // stop_ is set before joining so every connection thread leaves its loop; Reap(true) then blocks
  // until they have.
  stop_ = true;
  Reap(true);
  // UDP sessions have no connection thread to end them, so they are only reported.
  if (auto open = sessions_.Count(); open > 0 && log_)
    log_("stopping with " + std::to_string(open) + " UDP session(s) open: they end with the server");
}

// Reads one datagram into a buffer one byte larger than the largest message. With MSG_TRUNC,
// recvfrom returns the datagram's real length, so any length above kMaxHartIpMessage marks an
// oversized datagram, which is dropped unanswered.
void HartIpServer::ServeDatagram() {
  Bytes datagram(kMaxHartIpMessage + 1);
  sockaddr_storage from{};
  socklen_t size = sizeof from;
  ssize_t n = ::recvfrom(udp_, datagram.data(), datagram.size(), MSG_TRUNC | MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&from), &size);
  // A failed or would-block read is ignored; poll reports the next datagram.
  if (n < 0) return;
  std::string peer = "udp " + AddressText(from);
  if (static_cast<std::size_t>(n) > kMaxHartIpMessage) {
    if (log_) log_(peer + ": refused a datagram of " + std::to_string(n) + " bytes (larger than a message)");
    return;
  }
  datagram.resize(static_cast<std::size_t>(n));
  // Each datagram is one whole message, so no framer is involved.
  auto outcome = sessions_.Handle(peer, datagram, NowMs());
  if (outcome.reply)
    ::sendto(udp_, outcome.reply->data(), outcome.reply->size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), size);
}

// Serves one TCP connection until it closes, its session ends or times out, no session is
// initiated in time, or the server stops. The framer turns the byte stream into messages for
// Handle, and the stream may be replaced by a TLS stream partway through.
void HartIpServer::ServeConnection(std::unique_ptr<ByteStream> stream, std::string peer) {
  HartIpFramer framer;
  auto opened = NowMs();
  bool had_session = false;
  try {
    while (!stop_ && !StopRequested()) {
      std::uint8_t chunk[4096];
      // Read returns after at most kPoll, possibly with nothing, so the stop and timeout checks
      // below run about every 100 ms even on a silent connection.
      std::size_t n = stream->Read(chunk, kPoll);
      framer.Feed(ByteView(chunk, n));
      bool close = false;
      while (auto message = framer.Next()) {
        auto outcome = sessions_.Handle(peer, *message, NowMs(), true);
        // Each answer is written before the next message is handled, with a one-second write
        // timeout.
        if (outcome.reply) stream->Write(*outcome.reply, Millis{1000});
        if (outcome.close) {
          close = true;  // what followed the close in this read is not answered
          break;
        }
        if (outcome.start_tls) {
          // What follows the answered initiate is the client's TLS handshake, not messages.
          try {
            // TakePending hands bytes already read past the initiate to the handshake. The inner
            // loop then breaks, because those bytes were TLS rather than messages.
            stream = comm::TlsPskStream::Accept(std::move(stream), *options_.security.keys, kHandshakeWithin,
                                                framer.TakePending());
          } catch (const comm::TlsError& e) {
            if (log_) log_(peer + ": secure session refused: " + e.what());
            // Dropped without a second log line, as the refusal above already says why.
            sessions_.Drop(peer, false);
            return;
          }
          if (log_) {
            // The cast holds because stream was just replaced by Accept's result.
            const auto& tls = static_cast<const comm::TlsPskStream&>(*stream);
            log_(peer + ": secure session for identity '" + tls.Identity() + "' (" + tls.Cipher() + ")");
          }
          break;
        }
      }
      if (close) break;
      // had_session tells a session that ended (it was there and is gone: expiry) from one never
      // opened. The first closes the connection at once; the second only after kInitiateWithinMs
      // (10 s) from accept.
      bool has = sessions_.Has(peer);
      had_session = had_session || has;
      if (had_session && !has) break;  // timed out
      if (!had_session && NowMs() - opened > kInitiateWithinMs) {
        if (log_) log_(peer + ": closed a connection without a session");
        break;
      }
    }
  } catch (const StreamError& e) {
    // Stream errors caused by shutting down are not logged.
    if (log_ && !stop_ && !StopRequested()) log_(peer + ": " + e.what());
  }
  // Drops with logging, so a session still open at this point is reported as closed by the
  // connection.
  sessions_.Drop(peer);
}

// Joins finished connection threads, or every thread when all is true, and removes their entries;
// with all set it blocks until each thread has returned.
void HartIpServer::Reap(bool all) {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (all || *it->done) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace hostkit::link
