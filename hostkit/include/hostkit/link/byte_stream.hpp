// A byte stream with timeouts: what a HART-IP connection over TCP and a serial line have in
// common. A plain socket or serial port is a FileStream; an encrypted session implements the same
// interface and slides under the HART-IP message framing unchanged.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "hostkit/failure.hpp"
#include "hostkit/hart/codec.hpp"

namespace hostkit::link {

using comm::ByteView;
using comm::Bytes;
using Millis = std::chrono::milliseconds;

// A communication failure on a link: no answer, a broken or foreign answer, a closed connection,
// a refused session. The message says which; nothing received with it is used.
class LinkError : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

// Set (from a signal handler) when the user asked to stop: waits on a link end early with a
// LinkError so that sessions are closed on the way out.
std::atomic<bool>& StopRequested();

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Writes all of `bytes`. LinkError when the peer is gone or the bytes cannot leave in `timeout`.
  virtual void Write(ByteView bytes, Millis timeout) = 0;
  // Reads what has arrived, at most out.size() bytes, waiting up to `timeout` for the first one:
  // 0 when nothing came. LinkError when the peer closed the stream or it failed.
  virtual std::size_t Read(std::span<std::uint8_t> out, Millis timeout) = 0;
  // What the stream is connected to, for messages ("127.0.0.1:5094", "/dev/ttyUSB0").
  virtual std::string Peer() const = 0;
};

// A stream on a file descriptor it owns: a connected socket, a serial port, a pseudo-terminal.
class FileStream : public ByteStream {
 public:
  FileStream(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  void Write(ByteView bytes, Millis timeout) override;
  std::size_t Read(std::span<std::uint8_t> out, Millis timeout) override;
  std::string Peer() const override { return peer_; }
  int Descriptor() const { return fd_; }

 private:
  int fd_;
  std::string peer_;
};

// Waits until `fd` is readable (or writable), in slices so that StopRequested() is noticed.
// False on timeout; LinkError when a stop was requested.
bool WaitFor(int fd, bool for_writing, Millis timeout);

}  // namespace hostkit::link
