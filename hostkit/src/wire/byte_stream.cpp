/*
 * Implements timed reads and writes on a socket descriptor. Non-blocking recv and send are paired
 * with poll against one deadline per call, and the descriptor is closed on destruction.
 */
#include "hostkit/wire/byte_stream.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hostkit::comm {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` until `deadline`; false on timeout.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Remaining time is recomputed on every pass, so an EINTR retry does not extend the deadline;
    // once the deadline has passed, poll runs with zero timeout for one last check.
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) throw StreamError(std::string("cannot wait for the link: ") + std::strerror(errno));
  }
}

}  // namespace

DescriptorStream::~DescriptorStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t SocketStream::Read(std::span<std::uint8_t> out, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // A timeout returns 0 rather than throwing; a peer close throws instead, so a 0 result means
    // the timeout passed.
    if (!WaitFor(fd_, POLLIN, deadline)) return 0;
    const ssize_t n = ::recv(fd_, out.data(), out.size(), MSG_DONTWAIT);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) throw StreamError(peer_ + " closed the connection");
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    throw StreamError("cannot receive from " + peer_ + ": " + std::strerror(errno));
  }
}

void SocketStream::Write(std::span<const std::uint8_t> data, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a broken connection into an error return rather than a signal; one
    // deadline covers all partial sends together.
    const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data = data.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      throw StreamError("cannot send to " + peer_ + ": " + std::strerror(errno));
    // Reached only when the socket buffer is full or nothing was sent; waits for room before
    // trying again.
    if (!WaitFor(fd_, POLLOUT, deadline)) throw StreamError("cannot send to " + peer_ + ": timed out");
  }
}

}  // namespace hostkit::comm
