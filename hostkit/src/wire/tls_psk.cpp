/*
 * Runs TLS 1.2 with pre-shared keys through OpenSSL using in-memory buffers only, and drives that
 * engine over a lower ByteStream with deadlines. TlsPskEngine keeps its OpenSSL context, session
 * and two memory BIOs in State: network bytes go in with Receive, bytes for the network come out
 * with TakeOutgoing, and Handshake, Read and Write advance the session between those two buffers.
 * The PSK callbacks find State through the SSL app data. The client hands over its identity and
 * its copy of the key, and the server looks the offered identity up in a PskTable that must
 * outlive the engine. OpenSSL errors become TlsError values with a TlsFailure kind and a message
 * worded from this side's point of view. TlsPskStream repeats the steps engine call, Flush and
 * Fill until the handshake ends, data arrives or the deadline passes.
 */
#include "hostkit/wire/tls_psk.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstring>

namespace hostkit::comm {

namespace {

using SteadyClock = std::chrono::steady_clock;

enum class Role { Client, Server };

// A peer's identity as it may appear in a log line: printable, bounded.
std::string Printable(std::string_view text) {
  // Bytes outside 0x20 to 0x7E are written as \xNN. Text longer than kMaxPskIdentity is cut and
  // "..." is added, so "a" followed by byte 0x01 prints as "a\x01".
  std::string out;
  for (unsigned char c : text.substr(0, kMaxPskIdentity)) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char kDigits[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 0x0F]);
    }
  }
  if (text.size() > kMaxPskIdentity) out += "...";
  return out;
}

// The OpenSSL reasons behind each failure kind; alerts from the peer count as 1000 + alert.
TlsFailure KindOf(int reason, bool handshake) {
  // The handshake flag decides the meaning of some reasons. During the handshake they point to a
  // wrong key or a peer that does not speak TLS; afterwards they point to a broken session,
  // reported as Failed. Any reason not listed here is also Failed.
  switch (reason) {
    case SSL_R_TLSV1_ALERT_UNKNOWN_PSK_IDENTITY:
    case SSL_R_PSK_IDENTITY_NOT_FOUND:
      return TlsFailure::UnknownIdentity;
    case SSL_R_SSLV3_ALERT_BAD_RECORD_MAC:
    case SSL_R_TLSV1_ALERT_DECRYPT_ERROR:
    case SSL_R_DECRYPTION_FAILED_OR_BAD_RECORD_MAC:
    case SSL_R_DIGEST_CHECK_FAILED:
      // After the handshake the same reasons mean a damaged or forged record.
      return handshake ? TlsFailure::WrongKey : TlsFailure::Failed;
    case SSL_R_NO_SHARED_CIPHER:
    case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
    case SSL_R_TLSV1_ALERT_INSUFFICIENT_SECURITY:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_VERSION_TOO_LOW:
    case SSL_R_VERSION_TOO_HIGH:
    case SSL_R_NO_CIPHERS_AVAILABLE:
    case SSL_R_NO_PROTOCOLS_AVAILABLE:
    case SSL_R_WRONG_SSL_VERSION:
    case SSL_R_WRONG_CIPHER_RETURNED:
      return TlsFailure::NoCommonCipher;
    case SSL_R_UNEXPECTED_EOF_WHILE_READING:
      return TlsFailure::Closed;
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_UNKNOWN_PROTOCOL:
    case SSL_R_HTTP_REQUEST:
    case SSL_R_HTTPS_PROXY_REQUEST:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_RECORD_LENGTH_MISMATCH:
    case SSL_R_BAD_PACKET_LENGTH:
    case SSL_R_BAD_PACKET:
    case SSL_R_BAD_RECORD_TYPE:
    case SSL_R_UNEXPECTED_MESSAGE:
    case SSL_R_UNEXPECTED_RECORD:
    case SSL_R_LENGTH_MISMATCH:
    case SSL_R_ENCRYPTED_LENGTH_TOO_LONG:
      return handshake ? TlsFailure::NotTlsPeer : TlsFailure::Failed;
    default:
      return TlsFailure::Failed;
  }
}

}  // namespace

// The last return covers a value that matches none of the named cases.
std::string_view Describe(TlsFailure failure) {
  switch (failure) {
    case TlsFailure::WrongKey: return "wrong key";
    case TlsFailure::UnknownIdentity: return "unknown identity";
    case TlsFailure::NoCommonCipher: return "no common cipher suite";
    case TlsFailure::NotTlsPeer: return "not a TLS peer";
    case TlsFailure::Closed: return "connection closed";
    case TlsFailure::Timeout: return "timeout";
    case TlsFailure::Failed: return "TLS failure";
  }
  return "TLS failure";
}

struct TlsPskEngine::State {
  // This state is shared by the engine methods and by the OpenSSL callbacks, which reach it
  // through the app data pointer.
  Role role = Role::Client;
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  BIO* incoming = nullptr;  // owned by ssl
  BIO* outgoing = nullptr;  // owned by ssl
  std::string identity;     // the client's own; on the server, what the client offered
  const SecretKey* client_key = nullptr;
  // The client keeps its own copy of the key, so the caller's SecretKey does not have to outlive
  // the engine, and this copy is wiped when State is destroyed.
  SecretKey key_copy;
  // Used by the server only; it is not owned, so the caller's table must outlive the engine.
  const PskTable* keys = nullptr;
  std::string ciphers;
  // Set by ServerCallback when the lookup fails, so that Failure reports UnknownIdentity whatever
  // reason OpenSSL put in its queue.
  bool identity_unknown = false;
  // Once set, no more bytes will come from below, and a handshake still waiting for input ends as
  // Closed.
  bool peer_ended = false;
  // Once set, Handshake refuses to try again.
  bool failed = false;

  // SSL_free also frees the two BIOs attached by SSL_set_bio. Both free functions accept null,
  // which covers a NewState that failed partway.
  ~State() {
    SSL_free(ssl);
    SSL_CTX_free(context);
  }

  TlsError Closed() {
    // A client whose server simply closes the connection cannot tell which cause it was, so the
    // message lists the likely ones.
    failed = true;
    std::string what = "TLS handshake failed: ";
    if (role == Role::Client)
      what += "the server closed the connection (a wrong key or unknown identity, or not a secure HART-IP server)";
    else
      what += "the client closed the connection" + (identity.empty() ? std::string() : " (identity '" + Printable(identity) + "')");
    return TlsError(TlsFailure::Closed, what);
  }

  // This relies on NewState having stored the State pointer as the SSL app data.
  static State& Of(SSL* ssl) { return *static_cast<State*>(SSL_get_app_data(ssl)); }

  // The failure the error queue (and what the callbacks saw) describes, in the words of this side.
  TlsError Failure(bool handshake) {
    // The whole error queue is drained so that old entries do not affect later calls. Detail
    // follows each entry until one maps to a specific kind, and that entry then stays. In the
    // handshake, a queue of [an unlisted reason, BAD_RECORD_MAC] gives WrongKey with the text of
    // the second entry.
    failed = true;
    TlsFailure kind = TlsFailure::Failed;
    std::string detail;
    while (const unsigned long code = ERR_get_error()) {
      const int reason = ERR_GET_REASON(code);
      const TlsFailure k = KindOf(reason, handshake);
      if (kind == TlsFailure::Failed) {
        kind = k;
        const char* text = ERR_reason_error_string(code);
        detail = text ? text : "error " + std::to_string(reason);
      }
    }
    if (role == Role::Server && identity_unknown) kind = TlsFailure::UnknownIdentity;
    if (!handshake) return TlsError(kind, "TLS session failed: " + (detail.empty() ? std::string("unknown error") : detail));
    const std::string who = role == Role::Client ? "the server" : "the client";
    const std::string id = Printable(identity);
    switch (kind) {
      case TlsFailure::WrongKey:
        return TlsError(kind, role == Role::Client
                                  ? "TLS handshake failed: the server rejected the key for identity '" + id + "' (wrong key)"
                                  : "TLS handshake failed: client with identity '" + id + "' used a wrong key");
      case TlsFailure::UnknownIdentity:
        return TlsError(kind, role == Role::Client
                                  ? "TLS handshake failed: the server does not know the PSK identity '" + id + "'"
                                  : "TLS handshake failed: the client offered the unknown identity '" + id + "'");
      case TlsFailure::NoCommonCipher:
        return TlsError(kind, "TLS handshake failed: no cipher suite or TLS version in common with " + who +
                                  " (TLS 1.2 with " + ciphers + " here; " + detail + ")");
      case TlsFailure::NotTlsPeer:
        return TlsError(kind, "TLS handshake failed: " + who + " does not speak TLS (" + detail + ")");
      case TlsFailure::Closed:
        return Closed();
      case TlsFailure::Timeout:
      case TlsFailure::Failed:
        break;
    }
    return TlsError(kind, "TLS handshake failed: " + (detail.empty() ? std::string("unknown error") : detail));
  }
};

namespace {

// Copies the identity, including its terminating NUL, and the key into OpenSSL's buffers.
// Returning 0 when either one does not fit makes OpenSSL abort the handshake.
unsigned int ClientCallback(SSL* ssl, const char* /*hint*/, char* identity, unsigned int max_identity,
                            unsigned char* psk, unsigned int max_psk) {
  auto& s = TlsPskEngine::State::Of(ssl);
  const auto key = s.key_copy.Bytes();
  if (s.identity.size() + 1 > max_identity || key.size() > max_psk) return 0;
  std::memcpy(identity, s.identity.c_str(), s.identity.size() + 1);
  std::memcpy(psk, key.data(), key.size());
  return static_cast<unsigned int>(key.size());
}

// strnlen stops at PSK_MAX_IDENTITY_LEN. The offered identity is stored even when it is unknown,
// so the failure message can name it, and returning 0 makes the handshake fail.
unsigned int ServerCallback(SSL* ssl, const char* identity, unsigned char* psk, unsigned int max_psk) {
  auto& s = TlsPskEngine::State::Of(ssl);
  s.identity = identity ? std::string(identity, ::strnlen(identity, PSK_MAX_IDENTITY_LEN)) : std::string();
  const SecretKey* key = s.keys->Find(s.identity);
  if (!key || key->Size() > max_psk) {
    s.identity_unknown = true;
    return 0;
  }
  std::memcpy(psk, key->Bytes().data(), key->Size());
  return static_cast<unsigned int>(key->Size());
}

// The minimum and maximum versions are both TLS 1.2. Renegotiation, session tickets and
// compression are turned off, and the server's order of cipher suites decides. ciphers is an
// OpenSSL cipher-list string.
std::unique_ptr<TlsPskEngine::State> NewState(Role role, std::string_view ciphers) {
  ERR_clear_error();
  auto s = std::make_unique<TlsPskEngine::State>();
  s->role = role;
  s->ciphers = ciphers;
  s->context = SSL_CTX_new(role == Role::Client ? TLS_client_method() : TLS_server_method());
  if (!s->context) throw TlsError(TlsFailure::Failed, "TLS: cannot create a context");
  SSL_CTX_set_min_proto_version(s->context, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(s->context, TLS1_2_VERSION);
  SSL_CTX_set_options(s->context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_TICKET | SSL_OP_NO_COMPRESSION |
                                      SSL_OP_CIPHER_SERVER_PREFERENCE);
  if (SSL_CTX_set_cipher_list(s->context, std::string(ciphers).c_str()) != 1) {
    ERR_clear_error();
    throw TlsError(TlsFailure::Failed, "TLS: none of the cipher suites " + std::string(ciphers) + " is available");
  }
  s->ssl = SSL_new(s->context);
  s->incoming = BIO_new(BIO_s_mem());
  s->outgoing = BIO_new(BIO_s_mem());
  if (!s->ssl || !s->incoming || !s->outgoing) {
    BIO_free(s->incoming);
    BIO_free(s->outgoing);
    throw TlsError(TlsFailure::Failed, "TLS: out of memory");
  }
  // From this point the BIOs belong to ssl. Before this point they are freed by hand, as the
  // branch above does.
  SSL_set_bio(s->ssl, s->incoming, s->outgoing);
  SSL_set_app_data(s->ssl, s.get());
  return s;
}

}  // namespace

TlsPskEngine::TlsPskEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}
TlsPskEngine::~TlsPskEngine() = default;

// An invalid identity is reported as a TlsError, so callers catch one exception type. The key must
// hold 1 to kMaxPskKey bytes, and the ClientHello is produced by the first call to Handshake.
std::unique_ptr<TlsPskEngine> TlsPskEngine::Client(std::string identity, const SecretKey& key, std::string_view ciphers) {
  try {
    CheckPskIdentity(identity);
  } catch (const PskError& e) {
    throw TlsError(TlsFailure::Failed, e.what());
  }
  if (key.Empty() || key.Size() > kMaxPskKey) throw TlsError(TlsFailure::Failed, "TLS: the key must hold 1 to " + std::to_string(kMaxPskKey) + " bytes");
  auto s = NewState(Role::Client, ciphers);
  s->identity = std::move(identity);
  s->key_copy = key;
  SSL_set_psk_client_callback(s->ssl, ClientCallback);
  SSL_set_connect_state(s->ssl);
  return std::unique_ptr<TlsPskEngine>(new TlsPskEngine(std::move(s)));
}

// Only a pointer to keys is kept, so the table must outlive the engine.
std::unique_ptr<TlsPskEngine> TlsPskEngine::Server(const PskTable& keys, std::string_view ciphers) {
  auto s = NewState(Role::Server, ciphers);
  s->keys = &keys;
  SSL_set_psk_server_callback(s->ssl, ServerCallback);
  SSL_set_accept_state(s->ssl);
  return std::unique_ptr<TlsPskEngine>(new TlsPskEngine(std::move(s)));
}

void TlsPskEngine::Receive(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // BIO_write takes an int length, so input is passed in chunks of at most 1 MiB. The memory BIO
    // grows to hold it, so a short write means memory ran out.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (BIO_write(state_->incoming, bytes.data(), chunk) != chunk) throw TlsError(TlsFailure::Failed, "TLS: out of memory");
    bytes = bytes.subspan(static_cast<std::size_t>(chunk));
  }
}

// With an eof return of 0, an empty incoming BIO reads as end of file instead of asking to try
// again, so OpenSSL sees that the peer is gone.
void TlsPskEngine::ReceiveEnd() {
  state_->peer_ended = true;
  BIO_set_mem_eof_return(state_->incoming, 0);
}

// Takes everything the engine has produced so far, handshake records, alerts and data alike.
std::vector<std::uint8_t> TlsPskEngine::TakeOutgoing() {
  std::vector<std::uint8_t> out(BIO_ctrl_pending(state_->outgoing));
  if (!out.empty()) {
    const int n = BIO_read(state_->outgoing, out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  return out;
}

bool TlsPskEngine::Handshake() {
  // Returns true when the handshake is complete, or false when more input is needed. A wait for
  // input after ReceiveEnd, or any failure that is not an SSL error, throws Closed.
  if (Established()) return true;
  if (state_->failed) throw TlsError(TlsFailure::Failed, "TLS handshake failed before");
  ERR_clear_error();
  const int r = SSL_do_handshake(state_->ssl);
  if (r == 1) return true;
  const int error = SSL_get_error(state_->ssl, r);
  if (error == SSL_ERROR_WANT_READ && !state_->peer_ended) return false;
  if (error == SSL_ERROR_SSL) throw state_->Failure(true);
  ERR_clear_error();
  throw state_->Closed();
}

bool TlsPskEngine::Established() const { return SSL_is_init_finished(state_->ssl) == 1; }

std::size_t TlsPskEngine::Read(std::span<std::uint8_t> out) {
  // A return of 0 means no data yet or an orderly close; PeerClosed tells the two apart. The
  // request is capped at 1 GiB to fit in an int.
  if (out.empty() || PeerClosed()) return 0;
  ERR_clear_error();
  const int n = SSL_read(state_->ssl, out.data(), static_cast<int>(std::min<std::size_t>(out.size(), 1 << 30)));
  if (n > 0) return static_cast<std::size_t>(n);
  const int error = SSL_get_error(state_->ssl, n);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_ZERO_RETURN) return 0;
  if (error == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_last_error()) != SSL_R_UNEXPECTED_EOF_WHILE_READING)
    throw state_->Failure(false);
  // The connection ended without a TLS close: a reader that expected more sees it as cut short.
  ERR_clear_error();
  state_->peer_ended = true;
  return 0;
}

bool TlsPskEngine::PeerClosed() const {
  // True after the peer's close_notify, or after ReceiveEnd once the buffered ciphertext and any
  // decrypted but unread data are used up.
  if (SSL_get_shutdown(state_->ssl) & SSL_RECEIVED_SHUTDOWN) return true;
  return state_->peer_ended && BIO_ctrl_pending(state_->incoming) == 0 && SSL_pending(state_->ssl) == 0;
}

void TlsPskEngine::Write(std::span<const std::uint8_t> data) {
  // With a memory BIO the records are only queued, and they wait in the outgoing buffer until they
  // are taken. Any failure is reported through Failure(false).
  while (!data.empty()) {
    ERR_clear_error();
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20));
    const int n = SSL_write(state_->ssl, data.data(), chunk);
    if (n <= 0) throw state_->Failure(false);
    data = data.subspan(static_cast<std::size_t>(n));
  }
}

void TlsPskEngine::Shutdown() {
  // close_notify is queued only for an established session. Errors are cleared and not reported,
  // and the peer's reply is not awaited.
  ERR_clear_error();
  if (Established()) SSL_shutdown(state_->ssl);
  ERR_clear_error();
}

const std::string& TlsPskEngine::Identity() const { return state_->identity; }

std::string TlsPskEngine::Cipher() const {
  // Empty until a cipher suite has been negotiated.
  const char* name = SSL_get_cipher_name(state_->ssl);
  return name ? name : "";
}

// ---- over a byte stream ----

namespace {

Millis Left(SteadyClock::time_point deadline) {
  // The time left until the deadline, never negative, so zero means the deadline has passed.
  return std::max(Millis(0), std::chrono::duration_cast<Millis>(deadline - SteadyClock::now()));
}

}  // namespace

TlsPskStream::~TlsPskStream() = default;

void TlsPskStream::Flush(SteadyClock::time_point deadline) {
  // Sends whatever the engine has queued through the lower stream, within the time that is left.
  const auto bytes = engine_->TakeOutgoing();
  if (!bytes.empty()) lower_->Write(bytes, Left(deadline));
}

bool TlsPskStream::Fill(SteadyClock::time_point deadline) {
  // The buffer has room for one TLS record of maximum size: 16 KiB of data plus room for record
  // overhead.
  std::uint8_t buffer[16 * 1024 + 512];  // a whole record
  std::size_t n = 0;
  try {
    // Returns true when there was progress (bytes arrived or the input ended). It returns false
    // when nothing arrived in the time that was left.
    n = lower_->Read(buffer, Left(deadline));
  } catch (const StreamError&) {
    engine_->ReceiveEnd();  // the TLS layer says what that means where it happened
    return true;
  }
  engine_->Receive(std::span(buffer, n));
  return n > 0;
}

void TlsPskStream::Handshake(Millis timeout) {
  // Each round advances the engine, sends what it produced, and then waits for the peer. A round
  // with no input and no time left ends in Timeout.
  const auto deadline = SteadyClock::now() + timeout;
  for (;;) {
    bool done = false;
    try {
      done = engine_->Handshake();
      Flush(deadline);
    } catch (const TlsError&) {
      // Tell the peer why (the alert) when it still listens.
      try {
        Flush(deadline);
      } catch (const StreamError&) {
      }
      throw;
    } catch (const StreamError&) {
      // The peer went away while we were sending: say so in the handshake's words.
      engine_->ReceiveEnd();
      // With the input now marked as ended, this call throws the engine's own TlsError in place of
      // the StreamError. Only if it does not throw is the StreamError rethrown.
      engine_->Handshake();
      throw;
    }
    if (done) return;
    if (!Fill(deadline) && Left(deadline).count() == 0)
      throw TlsError(TlsFailure::Timeout, "TLS handshake failed: no answer from " + Peer() + " within " +
                                              std::to_string(timeout.count()) + " ms");
  }
}

std::unique_ptr<TlsPskStream> TlsPskStream::Connect(std::unique_ptr<ByteStream> lower, std::string identity,
                                                    const SecretKey& key, Millis timeout, std::string_view ciphers) {
  // The handshake completes before the stream is returned. When it fails, the exception propagates
  // and the stream, together with the lower stream, is destroyed.
  auto engine = TlsPskEngine::Client(std::move(identity), key, ciphers);
  std::unique_ptr<TlsPskStream> stream(new TlsPskStream(std::move(lower), std::move(engine)));
  stream->Handshake(timeout);
  return stream;
}

std::unique_ptr<TlsPskStream> TlsPskStream::Accept(std::unique_ptr<ByteStream> lower, const PskTable& keys,
                                                   Millis timeout, std::span<const std::uint8_t> early,
                                                   std::string_view ciphers) {
  // Bytes already read from lower before this call are fed to the engine first, so the handshake
  // sees them in order.
  auto engine = TlsPskEngine::Server(keys, ciphers);
  engine->Receive(early);
  std::unique_ptr<TlsPskStream> stream(new TlsPskStream(std::move(lower), std::move(engine)));
  stream->Handshake(timeout);
  return stream;
}

std::size_t TlsPskStream::Read(std::span<std::uint8_t> out, Millis timeout) {
  // Returns 0 when the deadline passes without data. A close by the peer throws StreamError, and a
  // Flush after each engine read sends any alert or close reply at once.
  const auto deadline = SteadyClock::now() + timeout;
  for (;;) {
    const std::size_t n = engine_->Read(out);
    Flush(deadline);  // an alert, or the answer to the peer's close
    if (n > 0) return n;
    if (engine_->PeerClosed()) throw StreamError(Peer() + " closed the connection");
    if (!Fill(deadline) && Left(deadline).count() == 0) return 0;
  }
}

void TlsPskStream::Write(std::span<const std::uint8_t> data, Millis timeout) {
  // The engine encrypts all of the data first, then a single Flush sends it within the timeout.
  const auto deadline = SteadyClock::now() + timeout;
  engine_->Write(data);
  Flush(deadline);
}

void TlsPskStream::Shutdown(Millis timeout) {
  // Repeat calls do nothing. Stream errors while sending close_notify are ignored, since the
  // connection is being ended anyway.
  if (shut_down_) return;
  shut_down_ = true;
  engine_->Shutdown();
  try {
    Flush(SteadyClock::now() + timeout);
  } catch (const StreamError&) {
  }
}

}  // namespace hostkit::comm
