// ddhost psk: keys for secure HART-IP.
#include <iostream>

#include "ddhost.hpp"
#include "hostkit/wire/psk.hpp"

namespace ddhost {

namespace {

namespace comm = hostkit::comm;

// The key a `psk new` makes: what gateways commonly take.
constexpr std::size_t kNewKeyBytes = 16;

// Filled by the parser for `psk new`; key_file and server_file stay empty unless their options are
// given.
struct PskNewOptions {
  std::string identity;
  std::string key_file;
  std::string server_file;
};

// A name qualifies only if it is non-empty, does not start with a dot, and uses letters, digits,
// '.', '_' or '-': "gw-7" passes, while "a/b", ".key" and "x y" are refused.
bool SafeFileName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

// The order is: check the identity, pick the key file, make the key, write the client's file, then
// print or append the server's line.
int PskNew(const PskNewOptions& o) {
  try {
    comm::CheckPskIdentity(o.identity);
  } catch (const comm::PskError& e) {
    throw UsageError(std::string("--identity: ") + e.what());
  }
  std::string key_file = o.key_file;
  // Without --key-file the identity becomes the file name, which is why it must pass SafeFileName:
  // "gw-7" gives "gw-7.key".
  if (key_file.empty()) {
    if (!SafeFileName(o.identity))
      throw UsageError("--identity " + o.identity + " is no file name: give the client's key file with --key-file");
    key_file = o.identity + ".key";
  }
  const comm::SecretKey key = comm::RandomKey(kNewKeyBytes);
  try {
    // A failed write becomes a usage error before anything is printed or appended, so no server
    // line exists without its key file.
    comm::WriteNewOwnerOnlyFile(key_file, key.Bytes());
  } catch (const comm::PskError& e) {
    throw UsageError(e.what());
  }
  if (o.server_file.empty()) {
    // The server's line is the one place a key is shown: the technician copies it to the server.
    std::cout << comm::PskFileLine(o.identity, key) << std::endl;
    // The note goes to standard error, so standard output carries only the PSK line and can be
    // redirected straight into a file.
    std::cerr << "ddhost: the client's key (" << kNewKeyBytes << " bytes) is in " << key_file
              << " (owner-only); add the line above to the server's PSK file\n";
    return 0;
  }
  try {
    comm::AppendPskFileLine(o.server_file, o.identity, key);
  } catch (const comm::PskError& e) {
    std::remove(key_file.c_str());  // no client key without its server line
    throw UsageError(e.what());
  }
  std::cerr << "ddhost: the client's key (" << kNewKeyBytes << " bytes) is in " << key_file
            << " (owner-only); identity " << o.identity << " added to " << o.server_file << "\n";
  return 0;
}

}  // namespace

void AddPskCommands(CLI::App& app, Commands& out) {
  auto* psk = app.add_subcommand("psk", "pre-shared keys for secure HART-IP (hart-ips:)");
  // `psk` alone is rejected by the parser; exactly one of its subcommands must be given.
  psk->require_subcommand(1);
  auto o = std::make_shared<PskNewOptions>();
  auto* make = psk->add_subcommand(
      "new", "make a random 16-byte key: write the client's key file (owner-only) and print the server's PSK file line");
  make->add_option("--identity", o->identity, "the PSK identity the client presents (printable ASCII, no blanks)")
      ->required();
  make->add_option("--key-file", o->key_file, "the client's key file to create (default: IDENTITY.key; never replaced)");
  make->add_option("--server-file", o->server_file,
                   "add the line to this PSK file (created owner-only) instead of printing it");
  // The options are captured by shared pointer so the parsed values are still alive when the
  // command runs.
  out.push_back({make, [o] { return PskNew(*o); }});
}

}  // namespace ddhost
