// The links' errors and waits, and the byte stream of a serial line. Sockets are
// comm::SocketStream and an encrypted session comm::TlsPskStream: all are comm::ByteStream
// (hostkit/wire/byte_stream.hpp), which the HART-IP message framing reads, so an encrypted
// session slides under it unchanged.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "hostkit/wire/byte_stream.hpp"
#include "hostkit/wire/codec.hpp"

namespace hostkit::link {

using comm::ByteView;
using comm::Bytes;
using comm::ByteStream;
using comm::Millis;
using comm::SocketStream;
using comm::StreamError;

// A communication failure on a link: no answer, a broken or foreign answer, a closed connection,
// a refused session. The message says which; nothing received with it is used.
class LinkError : public StreamError {
 public:
  using StreamError::StreamError;
};

// Set (from a signal handler) when the user asked to stop: waits on a link end early with a
// LinkError so that sessions are closed on the way out.
std::atomic<bool>& StopRequested();

// A stream on a file descriptor it owns that is not a socket: a serial port, a pseudo-terminal.
// Its waits notice StopRequested(); it reports failures with LinkError.
class FileStream : public comm::DescriptorStream {
 public:
  using DescriptorStream::DescriptorStream;
  void Write(ByteView bytes, Millis timeout) override;
  std::size_t Read(std::span<std::uint8_t> out, Millis timeout) override;
};

// Waits until `fd` is readable (or writable), in slices so that StopRequested() is noticed.
// False on timeout; LinkError when a stop was requested.
bool WaitFor(int fd, bool for_writing, Millis timeout);

}  // namespace hostkit::link
