// Pre-shared keys for secure HART-IP: the key bytes (kept out of every text), a client's key from
// a file or hex, and the server's table of identities and keys. Depends on nothing of the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hostkit::comm {

// A bad key, key file or PSK file; the message names the file and line, never a key byte.
class PskError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Key bytes. They can be handed to TLS but not printed or compared; the memory is wiped when the
// key goes away.
class SecretKey {
 public:
  SecretKey() = default;
  explicit SecretKey(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  SecretKey(const SecretKey& other) : bytes_(other.bytes_) {}
  SecretKey& operator=(const SecretKey& other);
  SecretKey(SecretKey&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretKey& operator=(SecretKey&& other) noexcept;
  ~SecretKey();

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }
  bool Empty() const { return bytes_.empty(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// What TLS can carry.
inline constexpr std::size_t kMaxPskIdentity = 128;
inline constexpr std::size_t kMaxPskKey = 256;

// PskError when `identity` is empty, too long, or holds anything but printable ASCII (it shows up
// in logs and in the PSK file).
void CheckPskIdentity(std::string_view identity);

// The key in a client's key file: the file's bytes exactly as stored (a trailing line break is
// part of the key). PskError for a missing, unreadable, empty or too long file.
SecretKey ReadKeyFile(const std::string& path);
// A key given as hex digits (upper or lower case, an even number of them).
SecretKey ParseKeyHex(std::string_view hex, std::string_view what = "key");
// A fresh key of `size` bytes from the operating system's random source.
SecretKey RandomKey(std::size_t size);
// Lower-case hex of the key, for the one place that writes it: a PSK file line.
std::string KeyHex(const SecretKey& key);

// The server's identities and keys, from a PSK file:
//   # comment
//   IDENTITY:HEXKEY
// one pair a line; blank lines and lines starting with '#' are skipped; the last ':' ends the
// identity. The file must be readable by its owner only.
class PskTable {
 public:
  // PskError naming the file (and line) when it cannot be read, is open to group or others,
  // holds a bad line or a repeated identity, or holds no identity.
  static PskTable Load(const std::string& path);
  static PskTable Parse(std::string_view text, const std::string& origin);

  void Add(std::string identity, SecretKey key);
  // nullptr for an unknown identity.
  const SecretKey* Find(std::string_view identity) const;
  std::size_t Size() const { return keys_.size(); }

 private:
  std::map<std::string, SecretKey, std::less<>> keys_;
};

// PskError naming `path` unless the file exists and neither group nor others have any access.
void RequireOwnerOnly(const std::string& path);
// The line PskTable reads for this identity and key.
std::string PskFileLine(std::string_view identity, const SecretKey& key);
// Adds the line for `identity` and `key` to the PSK file at `path`, creating it owner-only when it
// does not exist. PskError when the file is not a good PSK file, is open to others, or already
// lists the identity; the file is then unchanged.
void AppendPskFileLine(const std::string& path, std::string_view identity, const SecretKey& key);
// Creates `path` readable and writable by its owner only and writes `bytes`; PskError when the
// file exists already (nothing is overwritten) or cannot be written.
void WriteNewOwnerOnlyFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace hostkit::comm
