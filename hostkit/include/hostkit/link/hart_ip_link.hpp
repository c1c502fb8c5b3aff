// HART-IP version 1 on the client side: messages over UDP (one datagram each) or over a byte
// stream (TCP, or an encrypted session on top of it), a session as primary or secondary master,
// token-passing PDUs with checked replies, keep-alive and session close.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "hostkit/link/transport.hpp"
#include "hostkit/wire/frame.hpp"
#include "hostkit/wire/hart_ip.hpp"
#include "hostkit/wire/psk.hpp"
#include "hostkit/link/byte_stream.hpp"

namespace hostkit::link {

using comm::HartIpHeader;
using comm::HartIpId;
using comm::HartIpType;

// The largest message a peer of the reference design accepts: header and 1034 bytes of body.
inline constexpr std::size_t kMaxHartIpMessage = 8 + 1034;

// Cuts a byte stream into HART-IP messages by the headers' byte counts. Bytes may come in any
// pieces: part of a message, or several at once. Holds at most one message and one read.
class HartIpFramer {
 public:
  explicit HartIpFramer(std::size_t limit = kMaxHartIpMessage) : limit_(limit) {}
  // LinkError for a byte count below the header's 8 bytes or above the limit: the stream cannot
  // be followed any further then.
  void Feed(ByteView bytes);
  std::optional<Bytes> Next();
  // Bytes of an unfinished message held now.
  std::size_t Pending() const { return buffer_.size(); }
  // Hands over the bytes held (when the stream below changes hands).
  Bytes TakePending() { return std::exchange(buffer_, {}); }

 private:
  void Check() const;
  std::size_t limit_;
  Bytes buffer_;
};

// Whole HART-IP messages in both directions.
class MessageLink {
 public:
  virtual ~MessageLink() = default;
  virtual void Send(ByteView message, Millis timeout) = 0;
  // The next message, or nothing within `timeout`. LinkError when the link is broken.
  virtual std::optional<Bytes> Receive(Millis timeout) = 0;
  virtual std::string Peer() const = 0;
  virtual bool Stream() const = 0;  // messages cannot be lost or reordered
  // From now on the connection runs through wrap(stream, bytes already read but not yet framed):
  // a TLS session for secure HART-IP. LinkError on a link that is not a stream.
  using StreamWrap = std::function<std::unique_ptr<ByteStream>(std::unique_ptr<ByteStream>, ByteView)>;
  virtual void Upgrade(const StreamWrap& wrap);
};

// Over a byte stream (TCP, or an encrypted session on it); stream failures become LinkErrors.
class StreamMessageLink final : public MessageLink {
 public:
  explicit StreamMessageLink(std::unique_ptr<ByteStream> stream) : peer_(stream->Peer()), stream_(std::move(stream)) {}
  void Send(ByteView message, Millis timeout) override;
  std::optional<Bytes> Receive(Millis timeout) override;
  std::string Peer() const override { return peer_; }
  bool Stream() const override { return true; }
  void Upgrade(const StreamWrap& wrap) override;

 private:
  ByteStream& Open();
  std::string peer_;
  std::unique_ptr<ByteStream> stream_;
  HartIpFramer framer_;
};

// Over a connected UDP socket it owns; datagrams larger than a message are dropped.
class DatagramMessageLink final : public MessageLink {
 public:
  DatagramMessageLink(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
  ~DatagramMessageLink() override;
  void Send(ByteView message, Millis timeout) override;
  std::optional<Bytes> Receive(Millis timeout) override;
  std::string Peer() const override { return peer_; }
  bool Stream() const override { return false; }

 private:
  int fd_;
  std::string peer_;
};

// Where a HART-IP server is: host name or address, port, and UDP or TCP.
struct HartIpAddress {
  std::string host;
  std::uint16_t port = comm::kHartIpPort;
  bool tcp = false;
};
// A connected socket to the server (UDP or TCP, IPv4 or IPv6). LinkError naming the address
// when it cannot be resolved or reached.
std::unique_ptr<MessageLink> ConnectHartIp(const HartIpAddress& address, Millis timeout);

struct HartIpOptions {
  bool primary = true;
  std::uint32_t inactivity_ms = 60000;  // the session's inactivity close timer asked for
  Millis timeout{2000};                  // for each reply
  int retries = 2;                       // further tries after a timeout
  // Secure HART-IP (version 2; a stream link only): the session initiate in plaintext with
  // version 2, then TLS with this identity and key on the same connection, every later message
  // inside it with version 2.
  struct Secure {
    std::string identity;
    comm::SecretKey key;
  };
  std::optional<Secure> secure;
  // Every message as it leaves (to_server) or arrives, before encryption, for capture files.
  std::function<void(bool to_server, ByteView message)> tap;
};

// One HART-IP session. Thread-safe: a keep-alive thread shares the link with the transactions.
class HartIpSession {
 public:
  // Sends the session initiate. LinkError with the server's status number when it refuses.
  HartIpSession(std::unique_ptr<MessageLink> link, HartIpOptions options);
  ~HartIpSession();
  HartIpSession(const HartIpSession&) = delete;
  HartIpSession& operator=(const HartIpSession&) = delete;

  // One token-passing frame (without preambles) and its checked reply frame; nothing when the
  // server reports that no device answered. LinkError for a reply that fails any check, after
  // the retries when nothing came.
  std::optional<Bytes> Transact(ByteView frame);
  void KeepAlive();
  // Session close, answered or not; the link is closed. Safe to call twice.
  void Close();

  std::uint32_t GrantedInactivityMs() const { return granted_ms_; }
  std::string Peer() const { return link_->Peer(); }

 private:
  // Sends a request and returns the response to it, checked up to the body; nothing for a NAK
  // to a token-passing PDU (no device answered).
  std::optional<Bytes> Request(HartIpId id, ByteView body, bool retry);
  void Tap(bool to_server, ByteView message);
  void KeepAliveLoop();

  std::unique_ptr<MessageLink> link_;
  HartIpOptions options_;
  std::uint8_t version_ = 1;
  std::mutex mutex_;
  std::uint16_t sequence_ = 0;
  std::uint32_t granted_ms_ = 0;
  bool open_ = false;
  std::chrono::steady_clock::time_point last_sent_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread keep_alive_;
};

// The transport of a host over a HART-IP session.
class HartIpTransport final : public link::Transport {
 public:
  HartIpTransport(std::shared_ptr<HartIpSession> session, std::string name)
      : session_(std::move(session)), name_(std::move(name)) {}
  std::optional<Bytes> Exchange(ByteView request) override;
  std::string Describe() const override { return name_; }
  void Close() override { session_->Close(); }

 private:
  std::shared_ptr<HartIpSession> session_;
  std::string name_;
};

}  // namespace hostkit::link
