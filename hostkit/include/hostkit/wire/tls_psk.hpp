// TLS 1.2 with a pre-shared key, as secure HART-IP runs it after the session initiate: the PSK
// cipher suites HART-IP names, nothing else. TlsPskEngine does no I/O of its own (bytes in from
// the peer, bytes out to it), so an event loop can drive it; TlsPskStream runs it over a byte
// stream and is itself one, so HART-IP's message framing runs on it unchanged. Depends on nothing
// of the host.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/wire/byte_stream.hpp"
#include "hostkit/wire/psk.hpp"

namespace hostkit::comm {

// The cipher suites of secure HART-IP, in order of preference (OpenSSL names).
inline constexpr std::string_view kHartIpPskCiphers =
    "PSK-AES128-GCM-SHA256:PSK-AES128-CBC-SHA256:PSK-AES128-CCM";

// Why a TLS session could not be set up or went wrong.
enum class TlsFailure {
  WrongKey,         // the peers' keys differ
  UnknownIdentity,  // the server has no key for the client's identity
  NoCommonCipher,   // no cipher suite or TLS version both sides accept
  NotTlsPeer,       // what came from the peer is not TLS
  Closed,           // the peer closed the connection during the handshake
  Timeout,
  Failed,           // anything else (the message says what)
};
// Words for a failure kind ("wrong key", ...).
std::string_view Describe(TlsFailure failure);

// The message says what happened in words; it never holds key bytes.
class TlsError : public StreamError {
 public:
  TlsError(TlsFailure failure, const std::string& what) : StreamError(what), failure_(failure) {}
  TlsFailure failure() const { return failure_; }

 private:
  TlsFailure failure_;
};

class TlsPskEngine {
 public:
  // TlsError (Failed) when `ciphers` names no cipher suite OpenSSL offers.
  static std::unique_ptr<TlsPskEngine> Client(std::string identity, const SecretKey& key,
                                              std::string_view ciphers = kHartIpPskCiphers);
  // `keys` must outlive the handshake.
  static std::unique_ptr<TlsPskEngine> Server(const PskTable& keys, std::string_view ciphers = kHartIpPskCiphers);
  ~TlsPskEngine();
  TlsPskEngine(const TlsPskEngine&) = delete;
  TlsPskEngine& operator=(const TlsPskEngine&) = delete;

  // Bytes that came from the peer.
  void Receive(std::span<const std::uint8_t> bytes);
  // The peer ended the connection; a handshake still under way fails with Closed.
  void ReceiveEnd();
  // Bytes to send to the peer now (handshake, records, alerts); empty when there are none.
  std::vector<std::uint8_t> TakeOutgoing();

  // Runs the handshake as far as the received bytes allow; true once it is done. TlsError when
  // it fails (then TakeOutgoing may still hold the alert for the peer).
  bool Handshake();
  bool Established() const;

  // Decrypted bytes into `out`: how many; 0 when none are there yet. TlsError for a record that
  // fails its check (the session is then unusable).
  std::size_t Read(std::span<std::uint8_t> out);
  // True once the peer sent the TLS close or ended the connection, and every byte was read.
  bool PeerClosed() const;
  // Encrypts `data` for the peer (then TakeOutgoing).
  void Write(std::span<const std::uint8_t> data);
  // Queues the TLS close.
  void Shutdown();

  // The identity: the client's own, or on the server what the client offered (for logs).
  const std::string& Identity() const;
  std::string Cipher() const;

  struct State;

 private:
  explicit TlsPskEngine(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class TlsPskStream final : public ByteStream {
 public:
  // The client's handshake over `lower`, which the session then owns. TlsError when it fails.
  static std::unique_ptr<TlsPskStream> Connect(std::unique_ptr<ByteStream> lower, std::string identity,
                                               const SecretKey& key, Millis timeout,
                                               std::string_view ciphers = kHartIpPskCiphers);
  // The server's handshake with the keys of `keys` (which must outlive the handshake). `early`:
  // bytes of the client's handshake already read from `lower`. TlsError when it fails; the
  // message names the identity the client offered, if any.
  static std::unique_ptr<TlsPskStream> Accept(std::unique_ptr<ByteStream> lower, const PskTable& keys,
                                              Millis timeout, std::span<const std::uint8_t> early = {},
                                              std::string_view ciphers = kHartIpPskCiphers);
  ~TlsPskStream() override;

  void Write(std::span<const std::uint8_t> data, Millis timeout) override;
  // Decrypted data; 0 when none came within `timeout`. StreamError once the peer has closed (with
  // or without a TLS close) or the lower stream failed; TlsError for a record that fails its check.
  std::size_t Read(std::span<std::uint8_t> out, Millis timeout) override;
  std::string Peer() const override { return lower_->Peer(); }
  // Sends the TLS close (once); errors of the lower stream are ignored (the peer may be gone).
  void Shutdown(Millis timeout);

  const std::string& Identity() const { return engine_->Identity(); }
  std::string Cipher() const { return engine_->Cipher(); }

 private:
  TlsPskStream(std::unique_ptr<ByteStream> lower, std::unique_ptr<TlsPskEngine> engine)
      : lower_(std::move(lower)), engine_(std::move(engine)) {}
  void Handshake(Millis timeout);
  void Flush(std::chrono::steady_clock::time_point deadline);
  // Feeds what the lower stream has within `deadline`; false when nothing came.
  bool Fill(std::chrono::steady_clock::time_point deadline);
  std::unique_ptr<ByteStream> lower_;
  std::unique_ptr<TlsPskEngine> engine_;
  bool shut_down_ = false;
};

}  // namespace hostkit::comm
