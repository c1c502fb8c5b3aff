// Capture files: our own reading of every packet, and tshark's as an independent reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "hostkit/device/in_process_transport.hpp"
#include "hostkit/device/simulated_transmitter.hpp"
#include "hostkit/session/device_link.hpp"
#include "tshark.hpp"

namespace hostkit::comm {
namespace {

TEST(CaptureTest, EveryExchangeIsAWellFormedHartIpMessage) {
  // The process id in the name keeps concurrent test runs from writing the same file.
  auto path = (std::filesystem::temp_directory_path() / ("hart-capture-" + std::to_string(::getpid()) + ".pcap")).string();
  // A fake clock shared by the device and the channel, so timestamps are repeatable.
  double now = 1'700'000'000;
  auto device = std::make_shared<device::SimulatedTransmitter>([&] { return now; });
  auto host = Host::OpenDefault();
  auto capture = CaptureWriter::Create(path, now);
  ChannelOptions options;
  options.capture = capture.get();
  // Each call to the channel clock advances it by 50 ms, so the captured packets get strictly
  // rising timestamps.
  options.clock = [&] { return now += 0.05; };
  auto channel = std::make_shared<HartChannel>(host, std::make_shared<device::InProcessTransport>(device), options);
  auto link = DeviceLink::Attach(host, channel);
  const std::int16_t reads[] = {0, 1, 2, 3, 12, 13, 14, 15, 16, 48, 142, 144};
  for (auto number : reads) ASSERT_TRUE(channel->Send(number).answered) << number;
  // The link is released before the capture is closed, so the session's closing exchange is still
  // written to the file.
  link.reset();
  capture->Close(now);

  auto packets = ReadCapture(path);
  // Session initiate, the exchanges (with those that fetched values the host needed), close.
  ASSERT_GE(packets.size(), 2 + 2 * std::size(reads) + 2);
  std::size_t pdus = 0;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& p = packets[i];
    auto header = ParseHartIpHeader(p.payload);
    ASSERT_TRUE(header) << "length field disagrees with the packet";
    EXPECT_EQ(header->type, p.to_device ? HartIpType::Request : HartIpType::Response);
    // Packets alternate starting with a request, and each response carries the sequence number of
    // the request before it.
    EXPECT_EQ(p.to_device, i % 2 == 0);
    if (!p.to_device) {
      EXPECT_EQ(header->sequence, ParseHartIpHeader(packets[i - 1].payload)->sequence);
    }
    // Session initiate and close messages carry no HART frame.
    if (header->id != HartIpId::TokenPassingPdu) continue;
    ++pdus;
    // The HART-IP header takes 8 bytes; the token-passing PDU after it is a bare HART frame.
    ByteView frame = ByteView(p.payload).subspan(8);
    EXPECT_NE(frame[0], 0xFF) << "no preambles inside HART-IP";
    Frame f = ParseFrame(frame);  // checks the checksum
    EXPECT_EQ(f.type, p.to_device ? FrameType::Request : FrameType::Reply);
  }
  // Only the two initiate packets and the two close packets are not PDUs.
  EXPECT_EQ(pdus, packets.size() - 4);

  // tshark reads the same file independently, reporting the command, the tag from replies and the
  // primary value.
  auto decoded = test::TsharkFields(path, {"hart_ip.pt.command", "hart_ip.pt.rsp.tag", "hart_ip.pt.rsp.pv"});
  if (!decoded) GTEST_SKIP() << "tshark is not installed (scripts/deps.sh installs it)";
  EXPECT_EQ(test::TsharkCount(path, "_ws.malformed || _ws.expert.severity >= warning"), 0);
  std::size_t commands = 0;
  bool tag = false, pv = false;
  for (const auto& row : *decoded) {
    // Counts each row that shows a command number; the total must equal the PDUs found above.
    commands += !row[0].empty();
    tag = tag || row[1].starts_with("LT-101");
    // The decoded primary value only has to lie within 0.5 of the device's own value.
    pv = pv || (!row[2].empty() && std::abs(std::stod(row[2]) - device->Number("vh00_measured_parameter")) < 0.5);
  }
  EXPECT_EQ(commands, pdus);
  EXPECT_TRUE(tag) << "tshark shows the device's tag in command 13";
  EXPECT_TRUE(pv) << "tshark shows the primary value in command 1 or 3";
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace hostkit::comm
