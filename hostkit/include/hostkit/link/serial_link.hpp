// HART over a serial line: a HART modem on a serial port (1200 bit/s, 8 data bits, odd parity,
// 1 stop bit, raw), or one end of a pseudo-terminal pair in tests. Half duplex: the request goes
// out with its preambles, then the reply is picked out of what comes back.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "hostkit/link/transport.hpp"
#include "hostkit/wire/frame.hpp"
#include "hostkit/link/byte_stream.hpp"

namespace hostkit::link {

// Finds frames of one type (replies for a host, requests for a device) in the bytes of a line:
// line noise and the echo of our own request are skipped up to at least two 0xFF preambles and a
// delimiter of that type; the frame is complete by its byte count and kept only with a good
// checksum (else the search goes on after its delimiter). Holds at most a few frames' bytes.
class FrameAssembler {
 public:
  explicit FrameAssembler(comm::FrameType wanted) : wanted_(wanted) {}
  void Feed(ByteView bytes);
  // The next complete frame (from its delimiter, without preambles).
  std::optional<Bytes> Next();
  // True once a delimiter of the wanted type was found and its frame is not complete yet.
  bool InFrame() const;
  void Clear() { buffer_.clear(); }

 private:
  // Offset of the next delimiter after two preambles, or npos; noise before it is dropped.
  std::size_t FindStart();
  comm::FrameType wanted_;
  Bytes buffer_;
};

struct SerialOptions {
  std::string path;
  int baud = 1200;
  bool rts = false;          // key the modem's carrier with RTS while sending
  Millis timeout{500};       // for the reply to start, and for any gap inside it
  int retries = 2;           // further tries after a timeout
};

// Opens and sets up the line (8O1 raw at the baud rate). LinkError naming the path.
std::unique_ptr<FileStream> OpenSerialLine(const std::string& path, int baud);
// Bit rates termios knows; false for others.
bool KnownBaud(int baud);

class SerialTransport final : public link::Transport {
 public:
  explicit SerialTransport(SerialOptions options);  // LinkError when the line cannot be opened
  std::optional<Bytes> Exchange(ByteView request) override;
  std::string Describe() const override { return "HART modem on " + options_.path; }

 private:
  void SetRts(bool on);
  SerialOptions options_;
  std::unique_ptr<FileStream> line_;
};

// A device on a serial line: answers each request frame with `device` until StopRequested().
void ServeSerial(ByteStream& line, const std::function<std::optional<Bytes>(ByteView request)>& device);

}  // namespace hostkit::link
