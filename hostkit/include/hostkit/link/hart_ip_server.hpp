// HART-IP version 1 on the server side: the sessions of a device behind HART-IP (the protocol,
// free of sockets), and a server that offers them over UDP and TCP on one port.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/wire/hart_ip.hpp"
#include "hostkit/wire/psk.hpp"
#include "hostkit/link/byte_stream.hpp"

namespace hostkit::link {

// The device behind the server: a request frame (without preambles) in, its reply frame out, or
// nothing when no device answers.
using FrameHandler = std::function<std::optional<Bytes>(ByteView request)>;
// One line for the log (a session opened or closed, a message refused).
using LogLine = std::function<void(const std::string& line)>;

struct SessionLimits {
  std::size_t max_sessions = 8;
  std::uint32_t min_inactivity_ms = 1000;     // timers asked for outside these are adjusted
  std::uint32_t max_inactivity_ms = 3600000;
};

// What a server that holds pre-shared keys allows clients of version 1 (plaintext HART-IP).
enum class V1Policy {
  Allow,     // everything
  ReadOnly,  // commands that change the device are answered with write protect
  Refuse,    // the session initiate is answered with status 14 (version not supported)
};
// Secure HART-IP (version 2, TCP only): a version 2 session initiate is answered in plaintext,
// then the connection runs through TLS with a key of `keys`.
struct Security {
  std::shared_ptr<const comm::PskTable> keys;  // none: version 1 only, everything allowed
  V1Policy v1 = V1Policy::ReadOnly;
  FrameHandler read_only_device;  // the device as version 1 clients see it under ReadOnly
};

// The sessions of one server and what it answers to each message. Peers are named by the
// caller ("udp 127.0.0.1:40000", "tcp#3 127.0.0.1:40002"). Thread-safe; the device is called
// under its lock, one frame at a time.
class HartIpSessions {
 public:
  HartIpSessions(FrameHandler device, SessionLimits limits, LogLine log, Security security = {});

  struct Outcome {
    std::optional<Bytes> reply;
    bool close = false;      // the session ended: a stream connection is closed after the reply
    bool start_tls = false;  // a secure session: the connection continues in TLS after the reply
  };
  // One message from `peer` (over a TCP connection when `stream`), `now` in milliseconds of a
  // steady clock.
  Outcome Handle(const std::string& peer, ByteView message, std::int64_t now, bool stream = false);
  // Ends the sessions whose inactivity timer ran out; returns their peers.
  std::vector<std::string> Expire(std::int64_t now);
  // The peer is gone (a closed connection): its session ends, and the name is free again.
  void Drop(const std::string& peer, bool log = true);
  bool Has(const std::string& peer);
  std::size_t Count();

 private:
  struct Session {
    std::uint8_t version = 1;
    bool primary = true;
    std::uint32_t inactivity_ms = 0;
    std::int64_t last = 0;
  };
  Bytes Answer(const comm::HartIpHeader& request, comm::HartIpType type, std::uint8_t status, ByteView body,
               std::uint8_t version = 1) const;
  Outcome Refuse(const std::string& peer, const std::string& why);

  FrameHandler device_;
  SessionLimits limits_;
  LogLine log_;
  Security security_;
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
  std::set<std::string> secure_;  // peers whose connection went on in TLS, until Drop()
};

struct ServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = comm::kHartIpPort;  // 0: any free port, the same for UDP and TCP
  SessionLimits limits;
  Security security;
  // Turns an accepted TCP connection into the stream the server talks through (an encrypted
  // session, say); the plain socket when empty. It runs in the connection's own thread; a
  // LinkError from it closes that connection.
  std::function<std::unique_ptr<ByteStream>(std::unique_ptr<ByteStream> plain)> wrap_stream;
};

// HART-IP over UDP and TCP on one port. Each TCP connection is served by its own thread through a
// ByteStream; connections beyond the session limit are closed at once.
class HartIpServer {
 public:
  // Binds both sockets. LinkError naming the address when that fails.
  HartIpServer(ServerOptions options, FrameHandler device, LogLine log);
  ~HartIpServer();
  HartIpServer(const HartIpServer&) = delete;
  HartIpServer& operator=(const HartIpServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // Serves until Stop() or StopRequested(); then closes every session.
  void Run();
  void Stop() { stop_ = true; }

 private:
  void ServeDatagram();
  void ServeConnection(std::unique_ptr<ByteStream> stream, std::string peer);
  void Reap(bool all);

  ServerOptions options_;
  LogLine log_;
  HartIpSessions sessions_;
  int udp_ = -1;
  int tcp_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Connection> connections_;
  std::uint64_t next_connection_ = 0;
};

}  // namespace hostkit::link
