// A reliable byte stream with timeouts: what HART-IP over TCP reads its messages from, and what a
// TLS session both runs on and offers. Depends on nothing of the host.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace hostkit::comm {

using Milliseconds = std::chrono::milliseconds;

class StreamError : public std::runtime_error {
 public:
  enum class Kind { Timeout, Closed, Failed };  // Closed: the peer reset the connection
  StreamError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Waits at most `timeout` for data and returns what is there (at least one byte, at most
  // out.size()); 0 when the peer has ended the stream. StreamError on timeout or failure.
  virtual std::size_t Read(std::span<std::uint8_t> out, Milliseconds timeout) = 0;
  // Sends all of `data` within `timeout`; StreamError otherwise.
  virtual void Write(std::span<const std::uint8_t> data, Milliseconds timeout) = 0;
};

// A connected stream socket; owns and closes the descriptor.
class SocketStream final : public ByteStream {
 public:
  explicit SocketStream(int fd) : fd_(fd) {}
  ~SocketStream() override;
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  std::size_t Read(std::span<std::uint8_t> out, Milliseconds timeout) override;
  void Write(std::span<const std::uint8_t> data, Milliseconds timeout) override;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

}  // namespace hostkit::comm
