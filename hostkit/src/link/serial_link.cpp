#include "hostkit/link/serial_link.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace hostkit::link {

namespace {

constexpr std::size_t kMaxHeld = 4 * 300;  // a few frames; noise beyond is dropped

speed_t Speed(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

// Bytes of the frame starting at `at` (its delimiter), once its header is there; 0 before.
std::size_t FrameSize(ByteView bytes, std::size_t at) {
  std::size_t address = (bytes[at] & 0x80) ? 5 : 1;
  std::size_t count_at = at + 1 + address + 1;
  if (bytes.size() <= count_at) return 0;
  return 1 + address + 2 + bytes[count_at] + 1;
}

bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  unsigned major_number = major(st.st_rdev);
  return major_number >= 136 && major_number <= 143;  // the Unix98 pseudo-terminal slaves
}

}  // namespace

std::size_t FrameAssembler::FindStart() {
  std::size_t run = 0;
  for (std::size_t i = 0; i < buffer_.size(); ++i) {
    std::uint8_t b = buffer_[i];
    if (b == 0xFF) {
      ++run;
      continue;
    }
    if (run >= 2 && comm::DelimiterType(b) == wanted_) {
      // Keep two preambles in front: they make the frame's start findable again.
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(i - 2));
      return 2;
    }
    run = 0;
  }
  // No start: keep only a trailing run of preambles.
  std::size_t keep = std::min<std::size_t>(run, 2);
  buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(keep));
  return std::string::npos;
}

void FrameAssembler::Feed(ByteView bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (buffer_.size() > kMaxHeld) buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(kMaxHeld));
}

std::optional<Bytes> FrameAssembler::Next() {
  for (;;) {
    std::size_t at = FindStart();
    if (at == std::string::npos) return std::nullopt;
    std::size_t size = FrameSize(buffer_, at);
    if (size == 0 || buffer_.size() < at + size) return std::nullopt;
    ByteView frame = ByteView(buffer_).subspan(at, size);
    if (comm::Checksum(frame.first(size - 1)) == frame[size - 1]) {
      Bytes out(frame.begin(), frame.end());
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at + size));
      return out;
    }
    // Not a frame after all (noise, or echoed data that looked like one): search on after it.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at + 1));
  }
}

bool FrameAssembler::InFrame() const {
  std::size_t run = 0;
  for (auto b : buffer_) {
    if (b == 0xFF) {
      ++run;
      continue;
    }
    return run >= 2 && comm::DelimiterType(b) == wanted_;
  }
  return false;
}

bool KnownBaud(int baud) { return Speed(baud) != B0; }

std::unique_ptr<FileStream> OpenSerialLine(const std::string& path, int baud) {
  if (!KnownBaud(baud)) throw LinkError("unsupported bit rate " + std::to_string(baud));
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw LinkError("cannot open serial line " + path + ": " + std::strerror(errno));
  auto line = std::make_unique<FileStream>(fd, path);
  termios t{};
  if (::tcgetattr(fd, &t) != 0) throw LinkError(path + " is not a serial line: " + std::strerror(errno));
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | PARENB | PARODD | CREAD | CLOCAL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, Speed(baud));
  ::cfsetospeed(&t, Speed(baud));
  if (::tcsetattr(fd, TCSANOW, &t) != 0) {
    // A pseudo-terminal carries no parity, and Linux refuses it there once it has dropped it.
    int error = errno;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (!IsPseudoTerminal(fd) || ::tcsetattr(fd, TCSANOW, &t) != 0)
      throw LinkError("cannot set up serial line " + path + ": " + std::strerror(error));
  }
  return line;
}

SerialTransport::SerialTransport(SerialOptions options)
    : options_(std::move(options)), line_(OpenSerialLine(options_.path, options_.baud)) {
  try {
    SetRts(false);
  } catch (const LinkError&) {
    if (options_.rts) throw;
  }
}

void SerialTransport::SetRts(bool on) {
  int bit = TIOCM_RTS;
  // A pseudo-terminal has no RTS line: that matters only when RTS keying was asked for.
  if (::ioctl(line_->Descriptor(), on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && options_.rts)
    throw LinkError("cannot switch RTS on " + options_.path + ": " + std::strerror(errno));
}

std::optional<Bytes> SerialTransport::Exchange(ByteView request) {
  int fd = line_->Descriptor();
  comm::Frame asked = comm::ParseFrame(request);
  for (int attempt = 0; attempt <= std::max(options_.retries, 0); ++attempt) {
    ::tcflush(fd, TCIFLUSH);  // what came before our request is not its answer
    if (options_.rts) SetRts(true);
    line_->Write(request, options_.timeout + Millis(request.size() * 10000 / options_.baud + 100));
    if (options_.rts) {
      ::tcdrain(fd);  // the last byte must have left before the carrier drops
      SetRts(false);
    }
    FrameAssembler assembler(comm::FrameType::Reply);
    for (;;) {
      std::uint8_t chunk[256];
      std::size_t n = line_->Read(chunk, options_.timeout);
      if (n == 0) break;  // no start, or a stop in the middle: a timeout
      assembler.Feed(ByteView(chunk, n));
      if (auto frame = assembler.Next()) {
        comm::Frame got = comm::ParseFrame(*frame);
        if (got.command != asked.command) continue;  // not ours: keep listening
        return frame;
      }
    }
  }
  return std::nullopt;
}

void ServeSerial(ByteStream& line, const std::function<std::optional<Bytes>(ByteView request)>& device) {
  FrameAssembler assembler(comm::FrameType::Request);
  while (!StopRequested()) {
    std::uint8_t chunk[256];
    std::size_t n = 0;
    try {
      n = line.Read(chunk, Millis{100});
    } catch (const StreamError&) {
      if (StopRequested()) return;
      // Nobody on the other end of a pseudo-terminal yet (or any more): wait for one.
      std::this_thread::sleep_for(Millis{50});
      continue;
    }
    assembler.Feed(ByteView(chunk, n));
    while (auto frame = assembler.Next()) {
      Bytes with_preambles{0xFF, 0xFF};
      with_preambles.insert(with_preambles.end(), frame->begin(), frame->end());
      if (auto reply = device(with_preambles)) line.Write(*reply, Millis{2000});
    }
  }
}

}  // namespace hostkit::link
