/*
 * A non-blocking socket byte stream whose reads and writes each have a deadline fixed once at the
 * start of the call, so retries never stretch the total wait. WaitFor polls for readiness against
 * that deadline; Read returns what one receive brings, and Write loops until every byte is sent.
 * Timeouts, closed peers and other failures come out as StreamError kinds.
 */
#include "hostkit/hart/byte_stream.hpp"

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
    // The time left is recomputed on each pass, so EINTR retries stay within the original
    // deadline; once the deadline has passed, poll runs with 0 for one last readiness check.
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (n > 0) return true;
    if (n == 0) return false;
    // Only EINTR is retried; any other poll error throws Failed.
    if (errno != EINTR) throw StreamError(StreamError::Kind::Failed, std::string("poll: ") + std::strerror(errno));
  }
}

}  // namespace

SocketStream::~SocketStream() {
  // The stream owns fd_ and closes it; a negative descriptor means there is none.
  if (fd_ >= 0) ::close(fd_);
}

std::size_t SocketStream::Read(std::span<std::uint8_t> out, Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (!WaitFor(fd_, POLLIN, deadline)) throw StreamError(StreamError::Kind::Timeout, "no data within the timeout");
    // MSG_DONTWAIT keeps recv from blocking if readiness is lost between poll and recv, and the
    // EAGAIN that follows loops back to wait. The call returns as soon as any bytes arrive, which
    // may be fewer than out.size().
    const ssize_t n = ::recv(fd_, out.data(), out.size(), MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    // A reset connection is reported like an orderly close, as 0 bytes and not as an error.
    if (errno == ECONNRESET) return 0;
    throw StreamError(StreamError::Kind::Failed, std::string("receive: ") + std::strerror(errno));
  }
}

void SocketStream::Write(std::span<const std::uint8_t> data, Milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE.
    const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      // After a partial send, the span moves past the bytes sent; a full kernel buffer falls
      // through to wait for writability.
      data = data.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
      throw StreamError(StreamError::Kind::Closed, "the peer closed the connection");
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      throw StreamError(StreamError::Kind::Failed, std::string("send: ") + std::strerror(errno));
    if (!WaitFor(fd_, POLLOUT, deadline)) throw StreamError(StreamError::Kind::Timeout, "could not send within the timeout");
  }
}

}  // namespace hostkit::comm
