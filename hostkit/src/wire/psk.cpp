/*
 * Loads, makes, checks and stores TLS pre-shared keys and the identities that go with them. Key
 * bytes live in SecretKey, whose assignments and destructor overwrite the old bytes with
 * OPENSSL_cleanse, and every temporary buffer of key material here is wiped the same way before it
 * is dropped or an error is thrown. Files are read through ReadSecretFile, which bounds the size
 * and can require owner-only permissions. A PSK file holds IDENTITY:HEXKEY lines that are parsed
 * into a PskTable keyed by identity. The writers create files with mode 0600 and refuse to replace
 * an existing file or add a duplicate identity, and every failure is a PskError that names the
 * path or origin but never the key.
 */
#include "hostkit/wire/psk.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>

namespace hostkit::comm {

namespace {

// OPENSSL_cleanse overwrites the memory in a way the compiler may not drop as a dead store. The
// empty check skips the call when data() may be null.
void Wipe(std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}
void Wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
}

// This reads errno at the moment of the call, so callers must call it before anything else that
// may change errno. WriteNewOwnerOnlyFile saves it before calling unlink for this reason.
std::string Errno() { return std::strerror(errno); }

// Closes the descriptor on every path.
struct Descriptor {
  // A negative fd means there is nothing to close. Code that closes the descriptor by hand sets fd
  // to -1 so that the destructor does not close it a second time.
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A regular file's bytes, at most `limit` of them; with `owner_only`, the file must give group
// and others no access at all.
std::vector<std::uint8_t> ReadSecretFile(const std::string& path, std::size_t limit, bool owner_only) {
  // fstat runs on the descriptor that was just opened, so the file that is checked is the same
  // file that is read, even if the path is swapped in between.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw PskError(path + ": cannot be read: " + Errno());
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) throw PskError(path + ": " + Errno());
  if (!S_ISREG(info.st_mode)) throw PskError(path + ": not a regular file");
  if (owner_only && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw PskError(path + ": group or others may access it; it must be readable by its owner only (chmod 600)");
  if (static_cast<std::size_t>(info.st_size) > limit)
    throw PskError(path + ": " + std::to_string(info.st_size) + " bytes, more than the " + std::to_string(limit) +
                   " a key file may hold");
  // The buffer is one byte larger than the limit, so a file that holds more than st_size reported
  // (for example, one that grew after fstat) is still caught. With limit 64, a 65th byte brings
  // have to 65, and the function throws.
  std::vector<std::uint8_t> bytes(limit + 1);
  std::size_t have = 0;
  for (;;) {
    const ssize_t n = ::read(file.fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Wipe(bytes);
      throw PskError(path + ": cannot be read: " + Errno());
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (have > limit) {
      Wipe(bytes);
      throw PskError(path + ": more than the " + std::to_string(limit) + " bytes a key file may hold");
    }
  }
  // Only the `have` bytes are copied into a vector of the right size, and the larger buffer is
  // wiped, so one copy of the secret remains.
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(have));
  Wipe(bytes);
  return out;
}

// The function returns -1 for any character that is not a hex digit, and ParseKeyHex rejects the
// text on that value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The bytes being replaced are wiped before the other key is copied in. Self-assignment is
// skipped, because it would otherwise wipe the key it is about to copy.
SecretKey& SecretKey::operator=(const SecretKey& other) {
  if (this != &other) {
    Wipe(bytes_);
    bytes_ = other.bytes_;
  }
  return *this;
}

// The current bytes are wiped before the other key's buffer is taken over.
SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
  if (this != &other) {
    Wipe(bytes_);
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

SecretKey::~SecretKey() { Wipe(bytes_); }

// An identity must have 1 to kMaxPskIdentity characters, each from 0x21 to 0x7E, so spaces,
// control bytes and bytes from 0x80 up are rejected whether char is signed or not. A colon is
// allowed. Parse splits on the last colon, so "a:b:00" gives the identity "a:b".
void CheckPskIdentity(std::string_view identity) {
  if (identity.empty()) throw PskError("the PSK identity is empty");
  if (identity.size() > kMaxPskIdentity)
    throw PskError("the PSK identity is longer than " + std::to_string(kMaxPskIdentity) + " characters");
  for (char c : identity)
    if (c < 0x21 || c > 0x7E)
      throw PskError("the PSK identity may hold printable ASCII characters only, without blanks");
}

// The file content is the raw key, not hex text: up to kMaxPskKey bytes taken as they are. File
// permissions are not checked here (owner_only is false), and an empty file is rejected.
SecretKey ReadKeyFile(const std::string& path) {
  auto bytes = ReadSecretFile(path, kMaxPskKey, false);
  if (bytes.empty()) throw PskError(path + ": the key file is empty");
  return SecretKey(std::move(bytes));
}

// Each pair of digits, in either case, becomes one byte with the high nibble first: "0aFf" gives
// {0x0a, 0xff}. The length is checked before decoding, so reserve is bounded, and bytes already
// decoded are wiped when a bad digit is found.
SecretKey ParseKeyHex(std::string_view hex, std::string_view what) {
  // The text is never echoed: it is the key.
  if (hex.empty()) throw PskError(std::string(what) + ": empty");
  if (hex.size() % 2 != 0) throw PskError(std::string(what) + ": an odd number of hex digits");
  if (hex.size() / 2 > kMaxPskKey)
    throw PskError(std::string(what) + ": longer than " + std::to_string(kMaxPskKey) + " bytes");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) {
      Wipe(bytes);
      throw PskError(std::string(what) + ": not hex digits");
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return SecretKey(std::move(bytes));
}

// getrandom may return fewer bytes than were asked for, so the loop adds them up until size bytes
// are filled. A size of 0 gives an empty key.
SecretKey RandomKey(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t have = 0;
  while (have < size) {
    const ssize_t n = ::getrandom(bytes.data() + have, size - have, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PskError("the system's random source failed: " + Errno());
    have += static_cast<std::size_t>(n);
  }
  return SecretKey(std::move(bytes));
}

// Writes lowercase hex, two digits per byte with the high nibble first, the form that ParseKeyHex
// reads back.
std::string KeyHex(const SecretKey& key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(key.Size() * 2);
  for (std::uint8_t b : key.Bytes()) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

// The identity is not checked here; AppendPskFileLine checks it before using this line.
std::string PskFileLine(std::string_view identity, const SecretKey& key) {
  return std::string(identity) + ":" + KeyHex(key);
}

// stat follows symbolic links, so the target's mode is checked. Only the group and other
// permission bits are tested, not the file type.
void RequireOwnerOnly(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw PskError(path + ": " + Errno());
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw PskError(path + ": group or others may access it; it must be readable by its owner only (chmod 600)");
}

// The raw bytes and the string made from them are both wiped, and the string is wiped on success
// and on any exception from Parse.
PskTable PskTable::Load(const std::string& path) {
  // A PSK file holds many keys: allow a generous size, still bounded.
  auto bytes = ReadSecretFile(path, 1 << 20, true);
  std::string text(bytes.begin(), bytes.end());
  Wipe(bytes);
  try {
    auto table = Parse(text, path);
    Wipe(text);
    return table;
  } catch (...) {
    Wipe(text);
    throw;
  }
}

// Splits the text on '\n' and strips a trailing '\r'. Blank lines and lines whose first non-blank
// character is '#' are skipped but still counted, so error line numbers match the file. Leading
// blanks before an identity and blanks around the key are not trimmed, so CheckPskIdentity or
// ParseKeyHex rejects them. A file without any entry is an error.
PskTable PskTable::Parse(std::string_view text, const std::string& origin) {
  PskTable table;
  std::size_t line_number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const std::string where = origin + " line " + std::to_string(line_number);
    const auto colon = line.rfind(':');
    if (colon == std::string_view::npos) throw PskError(where + ": expected IDENTITY:HEXKEY");
    const std::string_view identity = line.substr(0, colon);
    try {
      CheckPskIdentity(identity);
    } catch (const PskError& e) {
      throw PskError(where + ": " + e.what());
    }
    SecretKey key;
    try {
      // Errors are rethrown with the origin and line number added in front. The hex text itself
      // never reaches the message.
      key = ParseKeyHex(line.substr(colon + 1));
    } catch (const PskError& e) {
      throw PskError(where + ": " + e.what());
    }
    // The duplicate check has to happen here, because Add uses insert_or_assign and would silently
    // replace the first key.
    if (table.Find(identity)) throw PskError(where + ": identity " + std::string(identity) + " is listed twice");
    table.Add(std::string(identity), std::move(key));
  }
  if (table.Size() == 0) throw PskError(origin + ": no IDENTITY:HEXKEY line");
  return table;
}

// Adding an identity that already exists replaces its key.
void PskTable::Add(std::string identity, SecretKey key) { keys_.insert_or_assign(std::move(identity), std::move(key)); }

// The returned pointer points into the table and stays usable only while the table exists.
const SecretKey* PskTable::Find(std::string_view identity) const {
  const auto it = keys_.find(identity);
  return it == keys_.end() ? nullptr : &it->second;
}

// O_CREAT with O_EXCL fails when anything already exists at the path, so an existing key file is
// never overwritten. After a failed write, fsync or close, the partly written file is unlinked so
// that no truncated key file is left behind.
void WriteNewOwnerOnlyFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (file.fd < 0) {
    if (errno == EEXIST) throw PskError(path + ": exists already; it is left as it is");
    throw PskError(path + ": cannot be created: " + Errno());
  }
  // The mode above is narrowed by the umask, never widened; make sure of owner read and write.
  ::fchmod(file.fd, 0600);
  // write may write only part of the data, so the loop continues with the bytes that remain.
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = Errno();
      ::unlink(path.c_str());
      throw PskError(path + ": cannot be written: " + why);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  // Both fsync and close are checked. The fsync error text is saved before close, because close
  // can change errno. fd is then set to -1 so that Descriptor does not close it again.
  const bool synced = ::fsync(file.fd) == 0;
  const std::string sync_error = synced ? "" : Errno();
  const bool closed = ::close(file.fd) == 0;
  file.fd = -1;
  if (!synced || !closed) {
    const std::string why = synced ? Errno() : sync_error;
    ::unlink(path.c_str());
    throw PskError(path + ": cannot be written: " + why);
  }
}

// Loads a non-empty file in full through PskTable::Load, so a file that is malformed or already
// lists the identity makes the append fail. When the last byte is not a newline, one is added in
// front: a file ending in "id1:00" gets "\nid2:ab\n".
void AppendPskFileLine(const std::string& path, std::string_view identity, const SecretKey& key) {
  CheckPskIdentity(identity);
  Descriptor file{::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (file.fd < 0) throw PskError(path + ": cannot be opened: " + Errno());
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) throw PskError(path + ": " + Errno());
  if (!S_ISREG(info.st_mode)) throw PskError(path + ": not a regular file");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw PskError(path + ": group or others may access it; it must be readable by its owner only (chmod 600)");
  std::string line = PskFileLine(identity, key) + "\n";
  if (info.st_size > 0) {
    const PskTable existing = PskTable::Load(path);
    if (existing.Find(identity)) {
      Wipe(line);
      throw PskError(path + ": lists identity " + std::string(identity) + " already; it is left as it is");
    }
    char last = '\n';
    if (::pread(file.fd, &last, 1, info.st_size - 1) == 1 && last != '\n') line.insert(line.begin(), '\n');
  }
  // The data goes out in a single write; a short write counts as a failure. The line holding the
  // key is wiped before any error is thrown.
  const ssize_t n = ::write(file.fd, line.data(), line.size());
  const bool written = n == static_cast<ssize_t>(line.size()) && ::fsync(file.fd) == 0;
  Wipe(line);
  if (!written) throw PskError(path + ": cannot be written: " + Errno());
}

}  // namespace hostkit::comm
