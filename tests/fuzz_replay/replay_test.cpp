// Seeds and past findings of each fuzz target, run through the target itself: a target aborts
// with its own message when one of its checks fails, and the sanitizer build reports any memory
// or undefined-behaviour fault on these inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Entry points with C linkage, one per fuzz target; each takes one whole input, and the replay
// counts only a return of 0 as a pass.
extern "C" int Replay_set_value(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_language(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_dispatch(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_frame(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_codec(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_reply(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_transmitter(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_state_file(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_hart_ip(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_serial_frames(const std::uint8_t* data, std::size_t size);
extern "C" int Replay_secure_stream(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;
using Target = int (*)(const std::uint8_t*, std::size_t);

// Runs every file of fuzz/corpus/<name> and fuzz/regressions/<name>; returns how many ran.
int Replay(const std::string& name, Target target) {
  int ran = 0;
  // Seeds first, then past findings; a missing folder is skipped rather than failed, so a target
  // may have only one of the two.
  for (const char* folder : {"corpus", "regressions"}) {
    fs::path dir = fs::path(QVS_FUZZ_DIR) / folder / name;
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // directory_iterator gives no fixed order; sorting makes the run order, and so any failure,
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      // Every expectation below is labelled with the file it came from.
      SCOPED_TRACE(file.string());
      std::ifstream in(file, std::ios::binary);
      // Reads the whole file as raw bytes; the extra parentheses keep the declaration from being
      // parsed as a function.
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
      ++ran;
    }
  }
  return ran;
}

// Each test also fails when its target found no file in either folder, so a misnamed or empty seed
// folder cannot pass silently.
TEST(FuzzReplay, SetValue) { EXPECT_GT(Replay("set_value", Replay_set_value), 0) << "no seeds for fuzz_set_value"; }
TEST(FuzzReplay, Language) { EXPECT_GT(Replay("language", Replay_language), 0) << "no seeds for fuzz_language"; }
TEST(FuzzReplay, Dispatch) { EXPECT_GT(Replay("dispatch", Replay_dispatch), 0) << "no seeds for fuzz_dispatch"; }
TEST(FuzzReplay, Frame) { EXPECT_GT(Replay("frame", Replay_frame), 0) << "no seeds for fuzz_frame"; }
TEST(FuzzReplay, Codec) { EXPECT_GT(Replay("codec", Replay_codec), 0) << "no seeds for fuzz_codec"; }
TEST(FuzzReplay, Reply) { EXPECT_GT(Replay("reply", Replay_reply), 0) << "no seeds for fuzz_reply"; }
TEST(FuzzReplay, Transmitter) {
  EXPECT_GT(Replay("transmitter", Replay_transmitter), 0) << "no seeds for fuzz_transmitter";
}
TEST(FuzzReplay, StateFile) { EXPECT_GT(Replay("state_file", Replay_state_file), 0) << "no seeds for fuzz_state_file"; }
TEST(FuzzReplay, HartIp) { EXPECT_GT(Replay("hart_ip", Replay_hart_ip), 0) << "no seeds for fuzz_hart_ip"; }
TEST(FuzzReplay, SerialFrames) {
  EXPECT_GT(Replay("serial_frames", Replay_serial_frames), 0) << "no seeds for fuzz_serial_frames";
}
TEST(FuzzReplay, SecureStream) {
  EXPECT_GT(Replay("secure_stream", Replay_secure_stream), 0) << "no seeds for fuzz_secure_stream";
}

}  // namespace
