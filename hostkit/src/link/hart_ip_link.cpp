/*
 * Carries HART-IP messages between host and server over TCP or UDP and runs a session on top.
 * HartIpFramer cuts a TCP byte stream into messages by the byte count in header bytes 6 and 7, the
 * stream and datagram links send and receive whole messages, and ConnectHartIp builds the right
 * one for the resolved address. HartIpSession initiates the session in its constructor, optionally
 * moves the stream into TLS, then serves Transact and a keep-alive thread through Request under
 * one mutex until Close sends the session close.
 */
#include "hostkit/link/hart_ip_link.hpp"

#include "hostkit/wire/tls_psk.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hostkit::link {

using comm::Frame;
using comm::FrameType;
using enum comm::HartIpStatus;

namespace {

constexpr std::size_t kReadChunk = 4096;

std::string Status(std::uint8_t status) {
  return "status " + std::to_string(status) + " (" + std::string(comm::HartIpStatusText(status)) + ")";
}

}  // namespace

// Validates the byte count as soon as eight bytes are buffered, so a bad header throws before its
// body is awaited; a count below eight would make Next cut messages that never advance past the
// header.
void HartIpFramer::Check() const {
  if (buffer_.size() < 8) return;
  std::size_t length = comm::GetUnsigned(ByteView(buffer_).subspan(6, 2));
  if (length < 8) throw LinkError("HART-IP message with a byte count of " + std::to_string(length) + " (below its header)");
  if (length > limit_)
    throw LinkError("HART-IP message with a byte count of " + std::to_string(length) + " (more than the " +
                    std::to_string(limit_) + " accepted)");
}

void HartIpFramer::Feed(ByteView bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  Check();
}

std::optional<Bytes> HartIpFramer::Next() {
  if (buffer_.size() < 8) return std::nullopt;
  Check();
  std::size_t length = comm::GetUnsigned(ByteView(buffer_).subspan(6, 2));
  if (buffer_.size() < length) return std::nullopt;
  Bytes message(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
  // Checks the next buffered message's header too, if it has already arrived.
  Check();
  return message;
}

void StreamMessageLink::Send(ByteView message, Millis timeout) {
  try {
    // Open throws once a failed upgrade has given up the stream; a LinkError passes through as it
    // is, and any other StreamError is rethrown as a LinkError with the same text.
    Open().Write(message, timeout);
  } catch (const LinkError&) {
    throw;
  } catch (const StreamError& e) {
    throw LinkError(e.what());
  }
}

void MessageLink::Upgrade(const StreamWrap&) {
  throw LinkError("secure HART-IP runs over TCP only (" + Peer() + ")");
}

ByteStream& StreamMessageLink::Open() {
  if (!stream_) throw LinkError("the connection to " + peer_ + " is closed");
  return *stream_;
}

void StreamMessageLink::Upgrade(const StreamWrap& wrap) {
  // Bytes the framer already holds go to the wrapper, which decides what to do with them; the
  // session's wrapper refuses any.
  Bytes pending = framer_.TakePending();
  stream_ = wrap(std::move(stream_), pending);  // on failure the stream is gone: the link stays closed
}

std::optional<Bytes> StreamMessageLink::Receive(Millis timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Complete buffered messages are returned before any read, so one read that brought two
    // messages serves two calls.
    if (auto message = framer_.Next()) return message;
    if (StopRequested()) throw LinkError("interrupted");
    auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    // At the deadline a partial message in the buffer is an error, not a quiet timeout.
    if (left.count() <= 0) {
      if (framer_.Pending() > 0)
        throw LinkError("the HART-IP stream from " + Peer() + " stopped in the middle of a message");
      return std::nullopt;
    }
    std::uint8_t chunk[kReadChunk];
    std::size_t n = 0;
    try {
      n = Open().Read(chunk, std::min(left, Millis{100}));  // in slices, to notice a stop
    } catch (const LinkError&) {
      throw;
    } catch (const StreamError& e) {
      throw LinkError(e.what());
    }
    // A read that timed out feeds zero bytes, which changes nothing, and the loop checks the
    // deadline again.
    framer_.Feed(ByteView(chunk, n));
  }
}

DatagramMessageLink::~DatagramMessageLink() { ::close(fd_); }

void DatagramMessageLink::Send(ByteView message, Millis timeout) {
  if (!WaitFor(fd_, true, timeout)) throw LinkError("cannot send to " + peer_ + ": timed out");
  if (::send(fd_, message.data(), message.size(), 0) < 0)
    throw LinkError("cannot send to " + peer_ + ": " + std::strerror(errno));
}

std::optional<Bytes> DatagramMessageLink::Receive(Millis timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    if (!WaitFor(fd_, false, std::max(left, Millis{0}))) return std::nullopt;
    // One byte more than the largest message, with MSG_TRUNC making recv return the datagram's
    // full length, lets an oversized datagram be recognised and skipped rather than cut.
    Bytes datagram(kMaxHartIpMessage + 1);
    ssize_t n = ::recv(fd_, datagram.data(), datagram.size(), MSG_TRUNC);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // A refused port shows up here on a connected UDP socket.
      throw LinkError("cannot receive from " + peer_ + ": " + std::strerror(errno));
    }
    if (static_cast<std::size_t>(n) > kMaxHartIpMessage) continue;  // not a message of the protocol
    datagram.resize(static_cast<std::size_t>(n));
    return datagram;
  }
}

std::unique_ptr<MessageLink> ConnectHartIp(const HartIpAddress& address, Millis timeout) {
  // A host containing a colon is an IPv6 literal and is bracketed, so host ::1 with port p reads
  // "[::1]:p".
  std::string name = (address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host) + ":" +
                     std::to_string(address.port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = address.tcp ? SOCK_STREAM : SOCK_DGRAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(address.host.c_str(), std::to_string(address.port).c_str(), &hints, &found);
  if (rc != 0) throw LinkError("cannot resolve HART-IP server " + address.host + ": " + ::gai_strerror(rc));
  // Holds the reason of the last failed address, reported if none connects.
  std::string why = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      why = std::strerror(errno);
      continue;
    }
    // The socket is non-blocking, so a TCP connect usually reports EINPROGRESS and is finished by
    // waiting for writability and reading SO_ERROR; for UDP any error moves on to the next
    // address.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || (errno == EINPROGRESS && address.tcp)) {
      if (address.tcp && errno == EINPROGRESS) {
        int error = 0;
        socklen_t size = sizeof error;
        bool ready = WaitFor(fd, true, timeout);
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (!ready || error != 0) {
          why = ready ? std::strerror(error) : "timed out";
          ::close(fd);
          continue;
        }
      }
      ::freeaddrinfo(found);
      // The fd now belongs to the returned link; the datagram link closes it in its destructor.
      if (address.tcp) return std::make_unique<StreamMessageLink>(std::make_unique<SocketStream>(fd, name));
      return std::make_unique<DatagramMessageLink>(fd, name);
    }
    why = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  throw LinkError("cannot connect to HART-IP server " + name + (address.tcp ? " (TCP): " : " (UDP): ") + why);
}

HartIpSession::HartIpSession(std::unique_ptr<MessageLink> link, HartIpOptions options)
    : link_(std::move(link)), options_(std::move(options)), version_(options_.secure ? 2 : 1) {
  // The initiate body is one byte, 1 for a primary host and 0 otherwise, then the requested
  // inactivity time in four bytes.
  Bytes body{static_cast<std::uint8_t>(options_.primary ? 1 : 0)};
  comm::PutUnsigned(body, options_.inactivity_ms, 4);
  std::lock_guard lock(mutex_);
  // Checked before anything is sent, since only a stream link can move into TLS.
  if (options_.secure && !link_->Stream()) throw LinkError("secure HART-IP runs over TCP only (" + Peer() + ")");
  // For the initiate, Request either returns the reply or throws; it yields no value only for a
  // NAK to a token-passing PDU.
  Bytes reply = *Request(HartIpId::SessionInitiate, body, true);
  if (reply.size() < 8 + 5) throw LinkError("HART-IP server " + Peer() + " answered the session initiate without its data");
  // The granted timer sits in the four bytes after the eight-byte header and one more byte; a
  // status of kTimerAdjusted means it may differ from the one asked for.
  granted_ms_ = static_cast<std::uint32_t>(comm::GetUnsigned(ByteView(reply).subspan(9, 4)));
  if (options_.secure) {
    // The initiate was answered in plaintext; everything after it runs inside TLS.
    const auto& secure = *options_.secure;
    const Millis timeout = options_.timeout;
    link_->Upgrade([&secure, timeout](std::unique_ptr<ByteStream> plain, ByteView pending) -> std::unique_ptr<ByteStream> {
      // Bytes already read past the initiate response would be lost before the handshake, so any
      // are refused.
      if (!pending.empty())
        throw LinkError("HART-IP server " + plain->Peer() + " sent " + std::to_string(pending.size()) +
                        " bytes after its session initiate response, before the TLS handshake");
      try {
        return comm::TlsPskStream::Connect(std::move(plain), secure.identity, secure.key, timeout);
      } catch (const comm::TlsError& e) {
        throw LinkError(e.what());  // the device's side: reported as every link failure is
      }
    });
  }
  // Set only after the initiate and any TLS handshake succeed; a throw before this leaves no
  // thread to join.
  open_ = true;
  // A granted timer of zero starts no keep-alive thread.
  if (granted_ms_ > 0) keep_alive_ = std::thread([this] { KeepAliveLoop(); });
}

HartIpSession::~HartIpSession() {
  try {
    Close();
  } catch (const std::exception&) {
    // Close() reports to callers that ask; here the session simply ends.
  }
}

void HartIpSession::Tap(bool to_server, ByteView message) {
  if (options_.tap) options_.tap(to_server, message);
}

std::optional<Bytes> HartIpSession::Request(HartIpId id, ByteView body, bool retry) {
  // Each try gets a fresh sequence number and a full timeout; negative retries count as none, and
  // retries 2 gives three tries.
  int attempts = retry ? 1 + std::max(options_.retries, 0) : 1;
  // Sequence number of the first try, used to recognise late answers to earlier tries.
  std::uint16_t first = static_cast<std::uint16_t>(sequence_ + 1);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::uint16_t sequence = ++sequence_;
    Bytes message =
        comm::HartIpMessage({.version = version_, .type = HartIpType::Request, .id = id, .sequence = sequence}, body);
    Tap(true, message);
    link_->Send(message, options_.timeout);
    // Every request moves last_sent_, which keeps the keep-alive loop quiet while other traffic
    // flows.
    last_sent_ = std::chrono::steady_clock::now();
    auto deadline = last_sent_ + options_.timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      auto got = link_->Receive(left);
      // No message within the remaining time ends this try; the next try, if any, sends again.
      if (!got) break;
      Tap(false, *got);
      auto header = comm::ParseHartIpHeader(*got);
      if (!header) {
        if (got->size() >= 8)
          throw LinkError("HART-IP message from " + Peer() + " says " + std::to_string(comm::GetUnsigned(ByteView(*got).subspan(6, 2))) +
                          " bytes but " + std::to_string(got->size()) + " arrived");
        throw LinkError("HART-IP message from " + Peer() + " is shorter than its header");
      }
      // A server refuses a version it does not speak in that version's place: say why first.
      if (id == HartIpId::SessionInitiate && header->type == HartIpType::Response && header->sequence == sequence &&
          header->status != 0 && header->status != kTimerAdjusted)
        throw LinkError("HART-IP server " + Peer() + " refused the session" +
                        (version_ == 2 ? " with version 2 (secure HART-IP)" : "") + ": " + Status(header->status));
      // Every other reply must carry this session's version: 2 with TLS, 1 without.
      if (header->version != version_)
        throw LinkError("HART-IP server " + Peer() + " answered with version " + std::to_string(header->version) +
                        (version_ == 2 ? " where secure HART-IP (version 2) was asked for" : ""));
      if (header->type == HartIpType::Request && header->id == HartIpId::SessionClose) {
        open_ = false;
        throw LinkError("HART-IP server " + Peer() + " closed the session");
      }
      if (header->type == HartIpType::Publish) continue;  // burst data: not an answer
      // Distances from first are taken modulo 65536, so the check survives wraparound: with first
      // 65535 and the current try at 0, sequence 65535 has distance 0, below 1, and counts as
      // earlier.
      std::uint16_t distance = static_cast<std::uint16_t>(header->sequence - first);
      bool earlier = distance < static_cast<std::uint16_t>(sequence - first);
      if (header->sequence != sequence) {
        if (earlier) continue;  // a late answer to a try that timed out
        if (!link_->Stream()) continue;  // stale or foreign datagram
        // On a stream an unexpected later number means replies are out of step, so it is fatal.
        throw LinkError("HART-IP reply from " + Peer() + " carries sequence number " + std::to_string(header->sequence) +
                        " where " + std::to_string(sequence) + " was expected");
      }
      // A server that forwards to a device which does not answer says so with a NAK.
      if (header->type == HartIpType::Nak && id == HartIpId::TokenPassingPdu) return std::nullopt;
      if (header->type == HartIpType::Nak || header->type == HartIpType::Error) {
        throw LinkError("HART-IP server " + Peer() + " refused message " + std::to_string(static_cast<int>(id)) +
                        " with " + std::string(header->type == HartIpType::Nak ? "NAK" : "error") + " " +
                        Status(header->status));
      }
      if (header->type != HartIpType::Response || header->id != id)
        throw LinkError("HART-IP reply from " + Peer() + " is of type " + std::to_string(static_cast<int>(header->type)) +
                        ", message id " + std::to_string(static_cast<int>(header->id)) + ", not a response to message " +
                        std::to_string(static_cast<int>(id)));
      // kTimerAdjusted is the only non-zero status accepted, and only for the session initiate.
      if (header->status != 0 && !(id == HartIpId::SessionInitiate && header->status == kTimerAdjusted)) {
        if (id == HartIpId::SessionInitiate)
          throw LinkError("HART-IP server " + Peer() + " refused the session: " + Status(header->status));
        throw LinkError("HART-IP server " + Peer() + " answered with " + Status(header->status));
      }
      return *got;
    }
  }
  throw LinkError("no reply from HART-IP server " + Peer() + " within " + std::to_string(options_.timeout.count()) +
                  " ms" + (attempts > 1 ? " (" + std::to_string(attempts) + " tries)" : ""));
}

std::optional<Bytes> HartIpSession::Transact(ByteView frame) {
  // The mutex keeps a transaction and a keep-alive request from interleaving on the link.
  std::lock_guard lock(mutex_);
  if (!open_) throw LinkError("the HART-IP session with " + Peer() + " is closed");
  // Parsed first so the reply can be matched against the request afterwards.
  Frame request = comm::ParseFrame(frame);
  auto reply = Request(HartIpId::TokenPassingPdu, frame, true);
  if (!reply) return std::nullopt;
  // The reply body after the eight-byte header is the frame itself.
  ByteView body = ByteView(*reply).subspan(8);
  Frame got;
  try {
    got = comm::ParseFrame(body);
  } catch (const comm::FrameError& e) {
    throw LinkError("HART-IP reply from " + Peer() + " carries an unreadable frame: " + e.what());
  }
  if (got.preambles != 0) throw LinkError("HART-IP reply from " + Peer() + " carries preambles");
  // Counts one byte before the address, two between address and data, and one after the data: a
  // 5-byte address with 3 data bytes needs a 12-byte body, and extra or missing bytes are refused.
  std::size_t frame_size = 1 + got.address.size() + 2 + got.data.size() + 1;
  if (frame_size != body.size())
    throw LinkError("HART-IP reply from " + Peer() + " carries " + std::to_string(body.size()) +
                    " bytes where its frame has " + std::to_string(frame_size));
  if (auto why = comm::ReplyMismatch(request, got); !why.empty())
    throw LinkError("HART-IP reply from " + Peer() + " does not answer the request: " + why);
  return Bytes(body.begin(), body.end());
}

void HartIpSession::KeepAlive() {
  std::lock_guard lock(mutex_);
  if (open_) Request(HartIpId::KeepAlive, {}, true);
}

void HartIpSession::KeepAliveLoop() {
  // Keeps the session alive at a third of the timer while the host has nothing to send (a method
  // waiting for its user).
  auto period = Millis(std::max<std::uint32_t>(granted_ms_ / 3, 50));
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto due = last_sent_ + period;
    // wait_until releases the mutex while waiting, so Transact can run; it returns true only once
    // Close has set stopping_.
    if (wake_.wait_until(lock, due, [this] { return stopping_; })) break;
    // A request sent meanwhile moved last_sent_, so the wait restarts from it instead of sending a
    // keep-alive early.
    if (std::chrono::steady_clock::now() < last_sent_ + period || !open_) continue;
    try {
      // The mutex stays held for the whole request, so Transact waits until it finishes.
      Request(HartIpId::KeepAlive, {}, true);
    } catch (const LinkError&) {
      open_ = false;  // the next transaction reports it
    }
  }
}

void HartIpSession::Close() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, which is released before joining, because the keep-alive thread needs
    // the mutex to see the flag and exit.
    stopping_ = true;
  }
  wake_.notify_all();
  if (keep_alive_.joinable()) keep_alive_.join();
  std::lock_guard lock(mutex_);
  // A second Close, or one after the server closed the session or a keep-alive failed, sends
  // nothing.
  if (!open_) return;
  open_ = false;
  bool stop = StopRequested().exchange(false);  // the close must still go out after Ctrl-C
  try {
    // Sent once without retries, so closing waits at most one timeout.
    Request(HartIpId::SessionClose, {}, false);
  } catch (const LinkError&) {
    // The session ends either way; the server's timer closes it on its side.
  }
  StopRequested() = stop;
}

std::optional<Bytes> HartIpTransport::Exchange(ByteView request) {
  std::size_t i = 0;
  while (i < request.size() && request[i] == 0xFF) ++i;  // no preambles inside HART-IP
  return session_->Transact(request.subspan(i));
}

}  // namespace hostkit::link
