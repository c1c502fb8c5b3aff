// A reliable byte stream with timeouts: what HART-IP over TCP reads its messages from, and what a
// TLS session both runs on and offers. Depends on nothing of the host.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace hostkit::comm {

using Millis = std::chrono::milliseconds;

// The stream failed or the peer closed it; the message says which.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Sends all of `data`. StreamError when the peer is gone or the bytes cannot leave in `timeout`.
  virtual void Write(std::span<const std::uint8_t> data, Millis timeout) = 0;
  // What has arrived, at most out.size() bytes, waiting up to `timeout` for the first one: 0 when
  // nothing came. StreamError when the peer closed the stream or it failed.
  virtual std::size_t Read(std::span<std::uint8_t> out, Millis timeout) = 0;
  // What the stream is connected to, for messages.
  virtual std::string Peer() const = 0;
};

// A stream on a file descriptor it owns (and closes) and the peer it names in messages.
class DescriptorStream : public ByteStream {
 public:
  DescriptorStream(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
  ~DescriptorStream() override;
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

  std::string Peer() const override { return peer_; }
  int Descriptor() const { return fd_; }

 protected:
  int fd_;
  std::string peer_;
};

// A connected stream socket.
class SocketStream final : public DescriptorStream {
 public:
  using DescriptorStream::DescriptorStream;
  void Write(std::span<const std::uint8_t> data, Millis timeout) override;
  std::size_t Read(std::span<std::uint8_t> out, Millis timeout) override;
};

}  // namespace hostkit::comm
