// Serial HART: picking the reply out of what a modem line delivers, and the transport on a
// pseudo-terminal with a device that answers late, never, or only in part.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "hostkit/wire/identity.hpp"
#include "hostkit/link/serial_link.hpp"

namespace hostkit::link {
namespace {

using comm::Frame;
using comm::FrameType;

// Builds a long-address reply to command 13 carrying eight data bytes, behind `preambles` preamble
// bytes (5 unless given). Its checksum is the frame's last byte.
Bytes ReplyFrame(std::size_t preambles = 5) {
  Frame f{.type = FrameType::Reply, .long_address = true, .address = {0x91, 0x06, 0x04, 0xD2, 0xE1}, .command = 13,
          .data = {0, 0, 0xFF, 0xFF, 0x86, 1, 2, 3}, .preambles = preambles};
  return comm::EncodeFrame(f);
}

// Builds the request to the same address and command with no data. This is the echo a modem line
// may hand back before the reply.
Bytes RequestFrame() {
  Frame f{.type = FrameType::Request, .long_address = true, .address = {0x91, 0x06, 0x04, 0xD2, 0xE1}, .command = 13,
          .data = {}, .preambles = 5};
  return comm::EncodeFrame(f);
}

// The reply without its last `n` bytes.
Bytes CutShort(std::size_t n) {
  Bytes reply = ReplyFrame();
  reply.resize(reply.size() - n);
  return reply;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Strips the leading 0xFF preambles, which gives exactly what an assembler is expected to return.
Bytes WithoutPreambles(Bytes b) {
  b.erase(b.begin(), std::find_if(b.begin(), b.end(), [](std::uint8_t x) { return x != 0xFF; }));
  return b;
}

TEST(FrameAssembler, FindsTheReplyBehindNoiseAndEchoInAnyPieces) {
  Bytes broken = ReplyFrame();
  broken.back() ^= 0x55;
  // 0x9E: a long reply delimiter with bits 4-3 set, its checksum made to match.
  Bytes unknown_bits = ReplyFrame();
  // With five preambles, byte 5 is the delimiter: 0x86 | 0x18 = 0x9E. Those bits were clear, so
  // the change is an XOR by 0x18, and XOR-ing the checksum by the same value keeps it matching.
  unknown_bits[5] |= 0x18;
  unknown_bits.back() ^= 0x18;
  struct Case {
    const char* name;
    Bytes line;
    bool found;
  } cases[] = {
      {"reply alone", ReplyFrame(), true},
      {"two preambles are enough", ReplyFrame(2), true},
      {"one preamble is not", ReplyFrame(1), false},
      {"noise before it", Join({{0x00, 0x13, 0xFF, 0x86, 0x42}, ReplyFrame()}), true},
      {"echo of our request before it", Join({RequestFrame(), ReplyFrame()}), true},
      {"data that look like a start before it", Join({{0xFF, 0xFF, 0x06, 0x80, 0x00, 0x07}, ReplyFrame()}), true},
      {"bad checksum", broken, false},
      {"delimiter with bits 4-3 set", unknown_bits, false},
      {"cut short", CutShort(3), false},
  };
  for (const auto& c : cases) {
    // Each line is fed one byte at a time, then in pieces of 7, then whole, so no split point may
    // change the result.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.line.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      FrameAssembler assembler(FrameType::Reply);
      std::optional<Bytes> got;
      // Feeding stops at the first frame found, so any input after it is never fed.
      for (std::size_t at = 0; at < c.line.size() && !got; at += piece) {
        assembler.Feed(ByteView(c.line).subspan(at, std::min(piece, c.line.size() - at)));
        got = assembler.Next();
      }
      ASSERT_EQ(got.has_value(), c.found);
      if (got) {
        // Whatever noise, echo or number of preambles came before, the frame comes back without
        // preambles.
        EXPECT_EQ(*got, WithoutPreambles(ReplyFrame()));
      }
    }
  }
}

TEST(FrameAssembler, EndlessNoiseIsNotKept) {
  FrameAssembler assembler(FrameType::Reply);
  Bytes noise(100000, 0x5A);
  // 100000 bytes containing no frame must not block the reply that comes after them.
  assembler.Feed(noise);
  EXPECT_FALSE(assembler.Next());
  assembler.Feed(ReplyFrame());
  EXPECT_EQ(assembler.Next(), WithoutPreambles(ReplyFrame()));
}

// A device at the far end of a pseudo-terminal that answers as the case says.
class FarEnd {
 public:
  explicit FarEnd(std::function<void(int fd, const Bytes& request)> answer) : answer_(std::move(answer)) {
    char name[128];
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    path = name;
    termios t{};
    ::tcgetattr(master_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
    thread_ = std::thread([this] {
      FrameAssembler requests(FrameType::Request);
      // A 20 ms poll lets the thread notice `stop_` soon after the destructor sets it.
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        std::uint8_t buffer[256];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        requests.Feed(ByteView(buffer, static_cast<std::size_t>(n)));
        while (auto r = requests.Next()) {
          // Each request is counted before it is answered, so a request counts even when the
          // answer never comes.
          ++received;
          answer_(master_, *r);
        }
      }
    });
  }
  ~FarEnd() {
    stop_ = true;
    // The thread is joined before the descriptors close, so it never reads from a closed one.
    thread_.join();
    ::close(master_);
    ::close(slave_);
  }
  std::string path;
  // Atomic, because the far-end thread writes it while the test reads it.
  std::atomic<int> received{0};

 private:
  std::function<void(int, const Bytes&)> answer_;
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void Send(int fd, const Bytes& bytes) { [[maybe_unused]] auto n = ::write(fd, bytes.data(), bytes.size()); }

TEST(SerialTransport, RetriesABoundedNumberOfTimesAndTakesAReplyThatComesInTime) {
  struct Case {
    const char* name;
    std::function<void(int, const Bytes&)> answer;
    bool answered;
    // With `retries = 2`, a device that never gives a usable reply receives 1 + 2 = 3 requests.
    int requests;  // what reached the device: 1 + the retries when nothing usable came (-1: not counted)
  } cases[] = {
      {"answers at once", [](int fd, const Bytes&) { Send(fd, ReplyFrame()); }, true, 1},
      {"echo and noise first",
       [](int fd, const Bytes& r) {
         // The echoed request, with its preambles, precedes the reply; a reply assembler must skip
         // it.
         Send(fd, Join({{0xFF, 0xFF}, r, {0x00, 0x42}}));
         Send(fd, ReplyFrame());
       },
       true, 1},
      {"never answers", [](int, const Bytes&) {}, false, 3},
      {"stops in the middle", [](int fd, const Bytes&) { Send(fd, CutShort(4)); }, false, 3},
      {"answers too late",
       [late = true](int fd, const Bytes&) mutable {
         // Each `FarEnd` holds its own copy of the lambda and of `late`, so only its first request
         // is delayed.
         if (!late) return;  // the reply to the first request comes after every try has ended
         late = false;
         // 800 ms exceeds three tries of 150 ms = 450 ms. Because this thread sleeps meanwhile,
         // the later requests may go unread, so they are not counted.
         std::this_thread::sleep_for(std::chrono::milliseconds(800));
         Send(fd, ReplyFrame());
       },
       false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FarEnd device(c.answer);
    SerialTransport transport({.path = device.path, .timeout = Millis{150}, .retries = 2});
    auto reply = transport.Exchange(RequestFrame());
    EXPECT_EQ(reply.has_value(), c.answered);
    if (reply) {
      EXPECT_EQ(*reply, WithoutPreambles(ReplyFrame()));
    }
    if (c.requests >= 0) {
      EXPECT_EQ(device.received.load(), c.requests);
    }
  }
}

TEST(SerialTransport, RtsIsRequiredOnlyWhenAsked) {
  FarEnd device([](int fd, const Bytes&) { Send(fd, ReplyFrame()); });
  // The default options do not ask for RTS, so opening a pseudo-terminal succeeds.
  EXPECT_NO_THROW(SerialTransport({.path = device.path}));  // a pseudo-terminal has no RTS line
  EXPECT_THROW(SerialTransport({.path = device.path, .rts = true}), LinkError);
  EXPECT_THROW(SerialTransport({.path = "/nonexistent/tty"}), LinkError);
}

// Command 0 replies of universal revisions 5 and 7 (the layouts of the notes).
TEST(DeviceIdentity, ReadsRevisionFiveAndSevenRepliesAndBuildsTheLongAddress) {
  Bytes rev5 = {254, 17, 6, 5, 5, 4, 3, 0x21, 0, 0x04, 0xD2, 0xE1};
  auto five = comm::ParseIdentity(rev5);
  ASSERT_TRUE(five);
  EXPECT_EQ(five->manufacturer, 17);
  EXPECT_EQ(five->device_type, 6);
  // Worked: byte 5 is 4, the device revision. Byte 7 is 0x21, and 0x21 >> 3 = 4 gives the hardware
  // revision while 0x21 & 7 = 1 gives the signaling code.
  EXPECT_EQ(five->device_revision, 4);
  EXPECT_EQ(five->hardware_revision, 4);
  EXPECT_EQ(five->physical_signaling, 1);
  // The 12-byte revision 5 reply has no byte 12, so it carries no preamble count.
  EXPECT_FALSE(five->response_preambles);
  // For revision 5, the address starts with the manufacturer code 17 = 0x11 and the device type 6,
  // then device id bytes 9 to 11.
  EXPECT_EQ(five->address, (comm::LongAddress{0x11, 0x06, 0x04, 0xD2, 0xE1}));

  Bytes rev7 = {254, 0xE4, 0xA1, 5, 7, 2, 3, 0x09, 0, 0x12, 0x34, 0x56, 8, 4, 0, 1, 0, 0x60, 0xA3, 0, 0, 1};
  auto seven = comm::ParseIdentity(rev7);
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->manufacturer, 0x60A3);
  EXPECT_EQ(seven->device_type, 0xE4A1);
  EXPECT_EQ(seven->response_preambles, 8);
  // For revision 7, the address starts with the two-byte device type, its top byte masked: 0xE4 &
  // 0x3F = 0x24, then 0xA1 and the device id.
  EXPECT_EQ(seven->address, (comm::LongAddress{0x24, 0xA1, 0x12, 0x34, 0x56}));
  Bytes longer = rev7;
  longer.insert(longer.end(), {9, 9, 9});
  EXPECT_TRUE(comm::ParseIdentity(longer)) << "a reply longer than known is accepted";

  // Both are refused: one byte too few, and a first byte other than 254.
  EXPECT_FALSE(comm::ParseIdentity(Bytes(rev5.begin(), rev5.end() - 1)));
  Bytes not_254 = rev5;
  not_254[0] = 253;
  EXPECT_FALSE(comm::ParseIdentity(not_254));
}

}  // namespace
}  // namespace hostkit::link
