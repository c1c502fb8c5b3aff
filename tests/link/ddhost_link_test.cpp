// ddhost over real links: the simulated transmitter served by `ddhost simulate` over HART-IP (UDP
// and TCP, loopback only) and on a pseudo-terminal pair, and a device of universal revision 7
// that the driver does not describe. Every server is started and stopped by the test, with
// bounded waits.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ddhost_fixture.hpp"
#include "hostkit/wire/codec.hpp"
#include "hostkit/wire/frame.hpp"
#include "hostkit/wire/hart_ip.hpp"
#include "hostkit/link/hart_ip_server.hpp"

namespace {

namespace fs = std::filesystem;
using hostkit::comm::Bytes;
using hostkit::comm::ByteView;
using hostkit::test::Result;

// `ddhost simulate ...` in the background, its log read from a pipe.
class Simulator {
 public:
  // Runs `ddhost simulate` as a child process. The child sends its stderr into the pipe and execs
  // with the given arguments; if exec fails, it exits with 127. The parent keeps only the read
  // end, so reads return 0 once no writer is left.
  explicit Simulator(std::vector<std::string> arguments) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe_fds[1], 2);
      ::close(pipe_fds[0]);
      // execv takes char* pointers, so the const is cast away. The pointers point into the strings
      // of `arguments`, which stay alive in the child until execv.
      std::vector<char*> argv{const_cast<char*>(DDHOST_EXECUTABLE), const_cast<char*>("simulate")};
      for (auto& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(DDHOST_EXECUTABLE, argv.data());
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    log_fd_ = pipe_fds[0];
  }
  ~Simulator() {
    // Stops a still-running child before closing the pipe, so Stop can drain the rest of the log.
    if (pid_ > 0) Stop();
    ::close(log_fd_);
  }
  // Reads the log until it holds `text` (at most 20 s); true when it does.
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (log.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Polls in 100 ms steps, so the deadline is checked at least ten times a second even when
      // the log is silent.
      pollfd p{log_fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[512];
      ssize_t n = ::read(log_fd_, buffer, sizeof buffer);
      // A read of 0 means every writer has closed the pipe. No more text can come, so the answer
      // depends on what has already been read.
      if (n <= 0) return log.find(text) != std::string::npos;
      log.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  // SIGTERM, then its exit status (at most 10 s).
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // 200 tries of 50 ms each give the child 10 s to exit after SIGTERM; after that it is killed.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // "\x01" never appears in the log, so WaitFor keeps reading until end of file or its 20 s
        // limit. This collects the last lines the simulator wrote.
        WaitFor("\x01");  // the rest of the log
        // The result is -1 when the child ended by a signal instead of exiting.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    // Clearing pid_ keeps the destructor from stopping the child a second time.
    pid_ = -1;
    return -1;
  }
  // Everything read from the simulator's stderr so far. Tests search it and print it when a check
  // fails.
  std::string log;

 private:
  pid_t pid_ = -1;
  int log_fd_ = -1;
};

// ddhost with the device each test names (`--device ...` in the arguments).
class DdhostLinkTest : public hostkit::test::DdhostTest {
 protected:
  Result Run(const std::string& arguments, const std::string& input = "") {
    return DdhostTest::Run(arguments, false, input);
  }

  // Reads, writes, uploads, compares and runs a method through `device`; what the transmitter keeps is
  // checked in its state file once the simulator has stopped.
  void WorkThrough(const std::string& device) {
    // Writes first, so the later read, upload and state file all hold the new values. The tag is
    // given in lower case and read back as "LOOP7", and the unit given as 44 is shown as its label
    // with the number.
    Result write = Run("write tag=loop7 vh85_select_distance_unit=44 --device " + device);
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(write.out, "tag = \"LOOP7\"\nvh85_select_distance_unit = FEET (44)\n");
    Result read = Run("read tag vh01_empty_calibration --json --device " + device);
    ASSERT_EQ(read.status, 0) << read.err;
    auto values = nlohmann::json::parse(read.out);
    EXPECT_EQ(values["tag"]["value"], "LOOP7");
    std::string upload_path = (dir / "upload.json").string();
    // The upload must hold more than 150 values, including the unit just written.
    Result upload = Run("upload --all --out '" + upload_path + "' --device " + device);
    ASSERT_EQ(upload.status, 0) << upload.err;
    nlohmann::json uploaded;
    std::ifstream(upload_path) >> uploaded;
    EXPECT_GT(uploaded["values"].size(), 150u);
    EXPECT_EQ(uploaded["values"]["vh85_select_distance_unit"]["value"], 44);
    // Compares the device with the upload just made, with nothing written in between, and expects
    // status 0.
    Result compare = Run("compare '" + upload_path + "' --device " + device);
    EXPECT_EQ(compare.status, 0) << compare.err << compare.out;
    // The run gets "ok\n" as input and must report that sim_level ended.
    Result run = Run("run sim_level --device " + device, "ok\n");
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("sim_level ended"), std::string::npos) << run.out;
  }
};

std::string PortOf(const std::string& log) {
  auto at = log.find("on HART-IP 127.0.0.1:");
  if (at == std::string::npos) return "";
  at += std::string("on HART-IP 127.0.0.1:").size();
  return log.substr(at, log.find(' ', at) - at);
}

TEST_F(DdhostLinkTest, TheSimulatorServedOverHartIpWorksOverUdpAndTcp) {
  // Port 0 lets the system choose a free port. PortOf reads the chosen port back from the log.
  Simulator sim({"--state", state, "--hart-ip", "127.0.0.1:0"});
  // Waits for the line ending in "(UDP and TCP)", so that both listeners are up before the first
  // client connects.
  ASSERT_TRUE(sim.WaitFor("(UDP and TCP)\n")) << sim.log;
  std::string port = PortOf(sim.log);
  // Both transports use the same simulator and state, so the TCP pass reads what the UDP pass
  // wrote.
  for (std::string scheme : {"hart-ip:", "hart-ip+tcp:"}) {
    SCOPED_TRACE(scheme);
    WorkThrough(scheme + "127.0.0.1:" + port);
  }
  // The capture holds the messages of the session: initiate, PDUs, close.
  std::string pcap = (dir / "read.pcap").string();
  // --frames logs each message on stderr with its elapsed milliseconds and the device string, and
  // --pcap saves the messages to a file.
  Result captured = Run("read tag --frames --inactivity 7 --pcap '" + pcap + "' --device hart-ip+tcp:127.0.0.1:" + port);
  ASSERT_EQ(captured.status, 0) << captured.err;
  EXPECT_NE(captured.err.find(" ms hart-ip+tcp:127.0.0.1:" + port + " -> "), std::string::npos) << captured.err;
  auto packets = hostkit::comm::ReadCapture(pcap);
  ASSERT_GE(packets.size(), 6u);
  EXPECT_EQ(packets.front().payload[2], 0) << "session initiate first";
  // Its body: master type, then the inactivity close timer asked for (--inactivity, ms).
  ASSERT_GE(packets.front().payload.size(), 13u);
  // The header takes bytes 0 to 7 and the master type byte 8, so the four-byte timer is bytes 9 to
  // 12. --inactivity 7 shows up there as 7000 ms.
  EXPECT_EQ(hostkit::comm::GetUnsigned(hostkit::comm::ByteView(packets.front().payload).subspan(9, 4)), 7000u);
  EXPECT_EQ(packets.back().payload[2], 1) << "session close last";
  // The simulator is stopped before the state file is read.
  EXPECT_EQ(sim.Stop(), 0) << sim.log;
  EXPECT_NE(sim.log.find("session opened (primary master"), std::string::npos) << sim.log;
  EXPECT_NE(sim.log.find("session closed by the client"), std::string::npos) << sim.log;
  auto saved = nlohmann::json::parse(std::ifstream(state));
  EXPECT_NE(saved.dump().find("LOOP7"), std::string::npos) << "the state is saved at the end";
}

// Two pseudo-terminal pairs joined like a cable: the simulator on one, ddhost on the other.
class Cable {
 public:
  Cable() {
    // Each end is a pseudo-terminal pair. Its master side is set raw, so the relay passes bytes
    // unchanged, without echo or line editing, and the slave path is what a program opens.
    for (auto& end : ends_) {
      char name[128];
      if (::openpty(&end.master, &end.slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
      end.path = name;
      termios t{};
      ::tcgetattr(end.master, &t);
      ::cfmakeraw(&t);
      ::tcsetattr(end.master, TCSANOW, &t);
    }
    // The relay thread starts only after both ends are open, because Carry reads ends_.
    thread_ = std::thread([this] { Carry(); });
  }
  ~Cable() {
    // Setting stop_ ends the relay within one 50 ms poll, so join returns before the descriptors
    // are closed.
    stop_ = true;
    thread_.join();
    for (auto& end : ends_) {
      ::close(end.master);
      ::close(end.slave);
    }
  }
  std::string Path(int i) const { return ends_[i].path; }

 private:
  // Copies whatever arrives on one master to the other master. Bytes one program writes to its
  // slave therefore come out of the other slave, like a crossed cable.
  void Carry() {
    while (!stop_) {
      pollfd p[2] = {{ends_[0].master, POLLIN, 0}, {ends_[1].master, POLLIN, 0}};
      if (::poll(p, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & POLLIN)) continue;
        std::uint8_t buffer[512];
        ssize_t n = ::read(ends_[i].master, buffer, sizeof buffer);
        if (n > 0) [[maybe_unused]] auto w = ::write(ends_[1 - i].master, buffer, static_cast<std::size_t>(n));
      }
    }
  }
  struct End {
    int master = -1, slave = -1;
    std::string path;
  } ends_[2];
  // Atomic, because the destructor sets it on the test thread while Carry reads it on the relay
  // thread.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(DdhostLinkTest, TheSimulatorOnASerialLineWorksThroughAPseudoTerminal) {
  Cable cable;
  // The simulator opens end 0, and every ddhost run opens end 1.
  Simulator sim({"--state", state, "--serial", cable.Path(0)});
  ASSERT_TRUE(sim.WaitFor("on serial line")) << sim.log;
  WorkThrough("serial:" + cable.Path(1));
  Result identify = Run("identify --device serial:" + cable.Path(1));
  ASSERT_EQ(identify.status, 0) << identify.err;
  // Identify runs after WorkThrough, so it must show the tag LOOP7 written over this line.
  EXPECT_NE(identify.out.find("manufacturer:       17 (Oskarlund)"), std::string::npos) << identify.out;
  EXPECT_NE(identify.out.find("long address:       11 06 04 D2 E1"), std::string::npos) << identify.out;
  EXPECT_NE(identify.out.find("tag:                LOOP7"), std::string::npos) << identify.out;
  EXPECT_NE(identify.out.find("described by this driver: yes"), std::string::npos) << identify.out;
  EXPECT_EQ(sim.Stop(), 0) << sim.log;
}

// A HART 7 device of another maker behind HART-IP, answering from the layout of the notes.
class Hart7Device {
 public:
  Hart7Device()
      : server_(AnyPort(), [this](ByteView frame) { return Answer(frame); }, nullptr),
        thread_([this] { server_.Run(); }) {}
  ~Hart7Device() {
    // Stop comes first, so Run returns and join does not wait forever.
    server_.Stop();
    thread_.join();
  }
  std::uint16_t Port() const { return server_.Port(); }
  // The number of every command the device received. The test reads it once ddhost has finished.
  std::set<int> commands;

 private:
  static hostkit::link::ServerOptions AnyPort() {
    hostkit::link::ServerOptions options;
    options.port = 0;
    return options;
  }
  // Every reply repeats the request's address form, address and command. Only the data differs.
  std::optional<Bytes> Answer(ByteView request) {
    auto f = hostkit::comm::ParseFrame(request);
    commands.insert(f.command);
    hostkit::comm::Frame reply{.type = hostkit::comm::FrameType::Reply, .long_address = f.long_address, .address = f.address,
                               .command = f.command, .data = {}};
    // Identity is answered only for command 0 with a short address whose low six bits are zero, so
    // polling address 0 is the only one that answers.
    if (f.command == 0 && !f.long_address && (f.address[0] & 0x3F) == 0) {
      // Expanded device type E4A1, 16-bit manufacturer 60A3, device id 123456, device revision 2.
      reply.data = {0, 0, 254, 0xE4, 0xA1, 5, 7, 2, 3, 0x09, 0, 0x12, 0x34, 0x56, 5, 4, 0, 1, 0, 0x60, 0xA3, 0, 0, 1};
      return hostkit::comm::EncodeFrame(reply);
    }
    // Anything else must carry this exact long address; other frames get no reply at all. That is
    // why the scan over addresses 0 to 2 finds a single device.
    if (!f.long_address || f.address != Bytes{0xA4, 0xA1, 0x12, 0x34, 0x56}) return std::nullopt;
    if (f.command == 13) {
      reply.data = {0, 0};
      // Reply data for command 13: two status bytes, the tag "SEVEN" packed with length 8, an
      // empty descriptor packed with length 16, then three more bytes.
      auto tag = hostkit::comm::PackAscii("SEVEN", 8), descriptor = hostkit::comm::PackAscii("", 16);
      reply.data.insert(reply.data.end(), tag.begin(), tag.end());
      reply.data.insert(reply.data.end(), descriptor.begin(), descriptor.end());
      reply.data.insert(reply.data.end(), {1, 1, 124});
      return hostkit::comm::EncodeFrame(reply);
    }
    reply.data = {64, 0};  // command not implemented
    return hostkit::comm::EncodeFrame(reply);
  }
  hostkit::link::HartIpServer server_;
  std::thread thread_;
};

TEST_F(DdhostLinkTest, AHart7DeviceOfAnotherMakerIsIdentifiedAndGetsUniversalCommandsOnly) {
  Hart7Device device;
  // The plain hart-ip scheme, which the first test runs over UDP.
  std::string at = " --device hart-ip:127.0.0.1:" + std::to_string(device.Port());
  Result identify = Run("identify" + at);
  ASSERT_EQ(identify.status, 0) << identify.err;
  // The decimal values are those of the hex fields in the identity reply: 0x60A3 is 24739, 0xE4A1
  // is 58529 and 0x123456 is 1193046.
  for (const char* line : {"manufacturer:       24739\n", "device type:        58529 (0xE4A1)\n",
                           "device id:          1193046 (0x123456)\n", "universal revision: 7\n",
                           "device revision:    2\n", "preambles:          5 (master to device), 5 (device to master)\n",
                           "long address:       24 A1 12 34 56\n", "tag:                SEVEN\n",
                           "described by this driver: no"})
    EXPECT_NE(identify.out.find(line), std::string::npos) << line << " in\n" << identify.out;

  // The tag is still read from the unknown device, with a warning on stderr that this is not the
  // described device.
  Result tag = Run("read tag" + at);
  EXPECT_EQ(tag.status, 0) << tag.err;
  EXPECT_EQ(tag.out, "tag = \"SEVEN\"\n");
  EXPECT_NE(tag.err.find("is not the one this driver describes"), std::string::npos) << tag.err;

  // A variable specific to the described device is refused with status 1. The message names both
  // the device found and the device the driver describes.
  Result refused = Run("read vh01_empty_calibration" + at);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("is not sent: the device found (manufacturer 24739, device type 58529, device revision 2)"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("Oskarlund KZT130 (manufacturer 17, device type 6, device revision 4)"), std::string::npos)
      << refused.err;
  // Every command the device saw is at most 19, so the refused read never reached the device.
  for (int command : device.commands) EXPECT_LE(command, 19) << "only universal commands reach the device";

  // Addresses 1 and 2 get no answer from Answer, so exactly one device is found, at polling
  // address 0.
  Result scan = Run("scan --addresses 0-2 --json" + at);
  ASSERT_EQ(scan.status, 0) << scan.err;
  auto found = nlohmann::json::parse(scan.out);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["polling_address"], 0);
  EXPECT_EQ(found[0]["long_address"], "24 A1 12 34 56");
}

TEST_F(DdhostLinkTest, ABadDeviceStringIsOneLineOfBadInput) {
  // Each string is malformed in a different way, such as a missing host or port, a port above
  // 65535, an unclosed bracket, or an unknown or empty scheme. Each must give status 2 and exactly
  // one line on stderr that quotes the string.
  const char* bad[] = {"modem", "hart-ip:", "hart-ip:host:", "hart-ip:host:99999", "hart-ip+tcp::5094",
                       "serial:", "hart-ip:[::1", "sim:"};
  for (const char* device : bad) {
    SCOPED_TRACE(device);
    Result r = Run(std::string("read tag --device '") + device + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(device), std::string::npos) << r.err;
  }
  // Nobody listens on port 9 here. With a 100 ms timeout and no retries the run ends quickly, with
  // status 1 rather than 2.
  Result nobody = Run("read tag --timeout-ms 100 --retries 0 --device hart-ip:127.0.0.1:9");
  EXPECT_EQ(nobody.status, 1) << "no server: the device's side, not bad input\n" << nobody.err;
}

}  // namespace

// ---- secure HART-IP (version 2): TLS with pre-shared keys ----

class DdhostSecureTest : public DdhostLinkTest {
 protected:
  // A key for `identity`: the client's key file and the server's PSK file line.
  std::string NewKey(const std::string& identity) {
    // Every call writes its own key file and uses the same server.psk, and the path of the new key
    // file is returned.
    Result made = Run("psk new --identity " + identity + " --key-file '" + (dir / (identity + ".key")).string() +
                      "' --server-file '" + (dir / "server.psk").string() + "'");
    EXPECT_EQ(made.status, 0) << made.err;
    return (dir / (identity + ".key")).string();
  }
  std::string ServerFile() const { return (dir / "server.psk").string(); }
  // Reads a file byte for byte in binary mode, so the raw key can be searched for in the outputs.
  static std::string Slurp(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }
};

TEST_F(DdhostSecureTest, TheRightKeyReadsWritesUploadsAndRunsAMethodAndEveryFailureSaysWhy) {
  const std::string key_file = NewKey("plant-a");
  Simulator sim({"--state", state, "--hart-ip", "127.0.0.1:0", "--psk-file", ServerFile()});
  // Without --v1 the simulator reports read-only for version 1 clients.
  ASSERT_TRUE(sim.WaitFor("version 1 clients: read-only\n")) << sim.log;
  const std::string secure = "hart-ips:127.0.0.1:" + PortOf(sim.log);
  // The PSK options ride after the device string, because WorkThrough appends the device as the
  // last argument of each command.
  WorkThrough(secure + " --psk-identity plant-a --psk-key-file '" + key_file + "'");

  const struct {
    std::string options, words;
  } refused[] = {
      {"--psk-identity plant-a --psk-key-hex 00112233445566778899aabbccddeeff", "rejected the key for identity 'plant-a' (wrong key)"},
      {"--psk-identity plant-b --psk-key-file '" + key_file + "'", "the server does not know the PSK identity 'plant-b'"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.options);
    Result result = Run("read tag --device " + secure + " " + r.options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(r.words), std::string::npos) << result.err;
  }

  // A client that asks for version 2 and then talks plaintext: the server closes the connection.
  {
    // A raw TCP client sends a version 2 session initiate in plaintext and gets a plaintext answer
    // with status 0. It then sends a keep-alive without starting TLS.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(PortOf(sim.log))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const Bytes initiate = hostkit::comm::HartIpMessage({.version = 2, .id = hostkit::comm::HartIpId::SessionInitiate, .sequence = 1},
                                                        Bytes{1, 0, 0, 0xEA, 0x60});
    ASSERT_EQ(::write(fd, initiate.data(), initiate.size()), static_cast<ssize_t>(initiate.size()));
    std::uint8_t answer[64];
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    ASSERT_EQ(::read(fd, answer, sizeof answer), 13);
    EXPECT_EQ(answer[0], 2) << "answered with version 2";
    EXPECT_EQ(answer[4], 0) << "status 0";
    const Bytes keep_alive = hostkit::comm::HartIpMessage({.version = 2, .id = hostkit::comm::HartIpId::KeepAlive, .sequence = 2}, {});
    ASSERT_EQ(::write(fd, keep_alive.data(), keep_alive.size()), static_cast<ssize_t>(keep_alive.size()));
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    // A read of at most 7 bytes leaves room for one TLS alert record, which is a 5-byte header
    // plus 2 bytes, or for 0 or -1 once the server closes.
    EXPECT_LE(::read(fd, answer, sizeof answer), 7) << "no HART-IP answer: at most a TLS alert, then the end";
    ::close(fd);
  }

  // The capture holds the messages as they were before encryption: version 2, readable.
  const std::string pcap = (dir / "secure.pcap").string();
  Result captured = Run("read tag --frames --pcap '" + pcap + "' --device " + secure + " --psk-identity plant-a --psk-key-file '" +
                        key_file + "'");
  ASSERT_EQ(captured.status, 0) << captured.err;
  auto packets = hostkit::comm::ReadCapture(pcap);
  ASSERT_GE(packets.size(), 6u);
  // The capture is taken from a TLS session, yet each packet holds the readable version 2 header.
  for (const auto& packet : packets) EXPECT_EQ(packet.payload[0], 2) << "version 2 in every header";
  EXPECT_NE(captured.err.find("decrypted"), std::string::npos) << captured.err;
  EXPECT_NE(hostkit::comm::CaptureComment(pcap).find("before encryption"), std::string::npos)
      << "the file itself says what it holds";

  EXPECT_EQ(sim.Stop(), 0) << sim.log;
  EXPECT_NE(sim.log.find("secure session for identity 'plant-a'"), std::string::npos) << sim.log;
  EXPECT_NE(sim.log.find("client with identity 'plant-a' used a wrong key"), std::string::npos) << sim.log;
  EXPECT_NE(sim.log.find("the client offered the unknown identity 'plant-b'"), std::string::npos) << sim.log;
  EXPECT_NE(sim.log.find("the client does not speak TLS"), std::string::npos) << sim.log;

  // No key byte anywhere: not in the server's log, the client's outputs or the capture.
  const std::string key = Slurp(key_file);
  ASSERT_EQ(key.size(), 16u);
  std::string hex;
  for (unsigned char c : key) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  for (const std::string& text : {sim.log, captured.out, captured.err, Slurp(pcap)}) {
    EXPECT_EQ(text.find(key), std::string::npos);
    EXPECT_EQ(text.find(hex), std::string::npos);
    EXPECT_EQ(text.find(key.substr(0, 8)), std::string::npos);
  }
}

TEST_F(DdhostSecureTest, PlaintextClientsGetWhatTheV1PolicyAllows) {
  NewKey("plant-a");
  // Allow lets both the read and the write through. Read-only lets the read through and answers
  // the write with response code 7. Refuse fails both with status 14.
  const struct {
    const char* policy;
    int read_status, write_status;
    const char* write_words;
  } policies[] = {
      {"allow", 0, 0, "tag = \"OPEN1\""},
      {"read-only", 0, 1, "response code 7"},
      {"refuse", 1, 1, "status 14 (version not supported)"},
  };
  for (const auto& p : policies) {
    SCOPED_TRACE(p.policy);
    // Each policy gets its own simulator, but all of them share one state file.
    Simulator sim({"--state", state, "--hart-ip", "127.0.0.1:0", "--psk-file", ServerFile(), "--v1", p.policy});
    ASSERT_TRUE(sim.WaitFor("version 1 clients: " + std::string(p.policy) + "\n")) << sim.log;
    const std::string plain = "hart-ip+tcp:127.0.0.1:" + PortOf(sim.log);
    Result read = Run("read tag --device " + plain);
    EXPECT_EQ(read.status, p.read_status) << read.err;
    Result write = Run("write tag=open1 --device " + plain);
    EXPECT_EQ(write.status, p.write_status) << write.err;
    EXPECT_NE((write.out + write.err).find(p.write_words), std::string::npos) << write.out << write.err;
    EXPECT_EQ(sim.Stop(), 0) << sim.log;
  }
  // Only the allowed write reached the device.
  auto saved = nlohmann::json::parse(std::ifstream(state));
  EXPECT_NE(saved.dump().find("OPEN1"), std::string::npos);
}

TEST_F(DdhostSecureTest, APskFileOthersMayReadIsRefused) {
  NewKey("plant-a");
  // Adds group read permission, so the server PSK file is no longer readable by its owner only.
  fs::permissions(ServerFile(), fs::perms::group_read, fs::perm_options::add);
  // This runs simulate directly rather than through Simulator, because it must exit at once with
  // status 2 instead of serving.
  Result r = Run("simulate --state '" + state + "' --hart-ip 127.0.0.1:0 --psk-file '" + ServerFile() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("readable by its owner only"), std::string::npos) << r.err;
}
