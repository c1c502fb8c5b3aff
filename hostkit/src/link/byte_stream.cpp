/*
 * Waits on and moves bytes through a file descriptor, with every wait cut into 100 ms polls so a
 * process-wide stop flag is noticed. WaitFor serves both FileStream::Write and FileStream::Read.
 */
#include "hostkit/link/byte_stream.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hostkit::link {

namespace {

constexpr Millis kSlice{100};

}  // namespace

// One flag for the whole process; while it is set, every WaitFor throws "interrupted" at its next
// slice.
std::atomic<bool>& StopRequested() {
  static std::atomic<bool> stop{false};
  return stop;
}

bool WaitFor(int fd, bool for_writing, Millis timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (StopRequested()) throw LinkError("interrupted");
    auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) left = Millis{0};
    pollfd p{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    // Each poll lasts at most kSlice, so a 1 s timeout takes about ten polls.
    int n = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) throw LinkError(std::string("cannot wait for the link: ") + std::strerror(errno));
    // A timeout of zero still gets one zero-length poll before false is returned.
    if (left.count() == 0) return false;
  }
}

void FileStream::Write(ByteView bytes, Millis timeout) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The timeout applies to each wait, not to the whole write, so a slow peer can stretch a long
    // write beyond it.
    if (!WaitFor(fd_, true, timeout)) throw LinkError("cannot send to " + peer_ + ": timed out");
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw LinkError("cannot send to " + peer_ + ": " + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
}

std::size_t FileStream::Read(std::span<std::uint8_t> out, Millis timeout) {
  // Zero means nothing arrived in time; end of stream throws instead, so callers can tell the two
  // apart.
  if (!WaitFor(fd_, false, timeout)) return 0;
  for (;;) {
    ssize_t n = ::read(fd_, out.data(), out.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) throw LinkError(peer_ + " closed the connection");
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    throw LinkError("cannot receive from " + peer_ + ": " + std::strerror(errno));
  }
}

}  // namespace hostkit::link
