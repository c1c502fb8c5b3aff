// ddhost with bad input, hostile files, killed processes and other processes on the same device:
// the exit status says what happened, nothing is cut or lost, and the state file stays whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "ddhost_fixture.hpp"
#include "hostkit/device/state_file.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using hostkit::test::Result;

class DdhostSafetyTest : public hostkit::test::DdhostTest {
 protected:
  std::string Text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  nlohmann::json Values(const std::string& names) {
    Result r = Run("read --json " + names);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
  }
  // ddhost in the background, through the shell (so that loops stay short to write).
  pid_t Spawn(const std::string& script) {
    std::string with_ddhost = "DDHOST='" + std::string(DDHOST_EXECUTABLE) + "'; STATE='" + state + "'; " + script;
    const char* argv[] = {"/bin/sh", "-c", with_ddhost.c_str(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    return pid;
  }
  int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The exit statuses of docs/ddhost.md: 0 done, 2 bad input (nothing sent), 1 the device refused,
// did not answer, or the host failed while running.
TEST_F(DdhostSafetyTest, ExitStatusesSayWhatHappened) {
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string folder = (dir / "folder").string(), fifo = (dir / "fifo").string();
  struct Case {
    std::string arguments;
    bool with_device;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"read tag", true, 0, "new simulated device: " + state},
      {"frobnicate", false, 2, "subcommand"},
      {"read no_such_variable", true, 2, "unknown variable 'no_such_variable'"},
      // numbers are checked against the variable's type before anything is cut to fit
      {"write vh04_output_damping=99999999999", true, 2,
       "vh04_output_damping: 99999999999 is out of range (must be"},
      {"write vh04_output_damping=1e39", true, 2, "vh04_output_damping: 1e39 is out of range for its 4-byte floating-point type"},
      {"write vh89_security_locking=4294968159", true, 2,
       "vh89_security_locking: 4294968159 is out of range for its 2-byte unsigned type (0 to 65535)"},
      {"write vh85_select_distance_unit=4294967340", true, 2, "is out of range for its 1-byte unsigned type (0 to 255)"},
      {"show variable vh01_empty_calibration --set vh85_select_distance_unit=abc", false, 2,
       "--set: setting 'vh85_select_distance_unit=abc'"},
      {"show variable vh01_empty_calibration --set vh89_security_locking=nan", false, 2, "'nan' is not a whole number"},
      {"show variable vh01_empty_calibration --set vh04_output_damping=inf", false, 2, "'inf' is not a number"},
      {"show variable vh01_empty_calibration --set vh85_select_distance_unit=2147483648", false, 2,
       "2147483648 is out of range for its 1-byte unsigned type"},
      {"show variable vh01_empty_calibration --set vh85_select_distance_unit=feet", false, 0, "max 121.4"},
      // every value is checked before the first is sent
      {"write vh04_output_damping=7 vh85_select_distance_unit=abc", true, 2, "(nothing sent)"},
      {"write vh85_select_distance_unit=44 vh01_empty_calibration=40", true, 0, "vh01_empty_calibration"},
      // files that are no state file, and folders that do not exist
      {"read tag --device sim:" + fifo, false, 2, fifo + ": is a FIFO, not a file"},
      {"read tag --device sim:" + folder, false, 2, folder + ": is a folder, not a file"},
      {"read tag --device sim:/dev/zero", false, 2, "/dev/zero: is a device, not a file"},
      {"read tag --device sim:" + folder + "/missing/x.json", false, 2, "the folder " + folder + "/missing does not exist"},
      {"run sim_level --input /dev/zero", true, 2, "--input: /dev/zero: is a device, not a file"},
      {"run sim_level --input " + folder, true, 2, "is a folder, not a file"},
      {"run sim_level --input " + fifo, true, 2, "is a FIFO, not a file"},
      // the device refuses: service values while service access is closed
      {"read vh701_intern_tau", true, 1, "Invalid selection"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Result r = Run(c.arguments, c.with_device);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE((r.err + r.out).find(c.says), std::string::npos) << r.err << r.out;
    if (c.status == 2) {
      EXPECT_TRUE(r.out.empty()) << r.out;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "folder" / "missing")) << "a missing folder is never created";
  auto values = Values("vh04_output_damping vh85_select_distance_unit");
  EXPECT_NE(values["vh04_output_damping"]["value"], 7) << "nothing of a refused write was sent";
  EXPECT_EQ(values["vh85_select_distance_unit"]["value"], 44);
}

TEST_F(DdhostSafetyTest, TheStateFileKeepsItsPermissionsAndIsNeverReachedThroughPlantedLinks) {
  ASSERT_EQ(Run("write tag=FIRST").status, 0);
  struct stat st {};
  ASSERT_EQ(::stat(state.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new state file holds an access code: only its owner reads it";
  ASSERT_EQ(::chmod(state.c_str(), 0640), 0);

  // Links and files where temporary files go: neither followed nor kept.
  fs::path victim = dir / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, state + ".tmpAAAAAA");
  for (int pid = 1; pid < 64; ++pid) fs::create_symlink(victim, state + ".tmp" + std::to_string(::getpid() + pid));
  std::ofstream(state + ".tmp4242") << "{ half written";

  ASSERT_EQ(Run("write tag=SECOND").status, 0);
  EXPECT_EQ(Text(victim), "precious");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
  ASSERT_EQ(::stat(state.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Values("tag")["tag"]["value"], "SECOND");

  // A state file that is a link is written through to its target, and stays a link.
  fs::path target = dir / "target.json";
  fs::rename(state, target);
  fs::create_symlink(target, state);
  ASSERT_EQ(Run("write tag=THIRD").status, 0);
  EXPECT_TRUE(fs::is_symlink(state));
  EXPECT_NE(Text(target).find("\"THIRD\""), std::string::npos);
}

TEST_F(DdhostSafetyTest, CommandsThatOnlyReadLeaveTheStateFileAlone) {
  ASSERT_EQ(Run("write tag=KEEP").status, 0);
  struct stat before {}, after {};
  ASSERT_EQ(::stat(state.c_str(), &before), 0);
  ASSERT_EQ(Run("read tag vh01_empty_calibration").status, 0);
  ASSERT_EQ(Run("upload --out '" + (dir / "up.json").string() + "'").status, 0);
  ASSERT_EQ(::stat(state.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "rewritten by a read";
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(DdhostSafetyTest, AReadOnlyFolderReadsButSaysPermissionDeniedForAWrite) {
  ASSERT_EQ(Run("write tag=KEEP").status, 0);
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  Result read = Run("read tag");
  Result write = Run("write tag=DENIED");
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(write.status, 1);
  EXPECT_NE(write.err.find("permission denied"), std::string::npos) << write.err;
}

// Two processes on one state file see each other's writes as two masters on one device do: each
// reads back what it wrote in every round (nobody else writes that variable; the read-back line
// is quoted for the shell), and at the end both last values are there.
TEST_F(DdhostSafetyTest, ConcurrentWritersLoseNothing) {
  constexpr int kRounds = 25;
  std::string rounds = std::to_string(kRounds);
  auto writer = [&](const std::string& assignment, const std::string& read_back, const std::string& name) {
    return Spawn("i=1; while [ $i -le " + rounds + " ]; do \"$DDHOST\" write " + assignment +
                 " --device sim:\"$STATE\" >/dev/null 2>&1 || exit 1; \"$DDHOST\" read " + name +
                 " --device sim:\"$STATE\" 2>/dev/null | grep -qx \"" + read_back + "\" || exit 2; i=$((i+1)); done");
  };
  pid_t damping = writer("vh04_output_damping=$i", "vh04_output_damping = $i s", "vh04_output_damping");
  pid_t tag = writer("tag=T$i", "tag = \\\"T$i\\\"", "tag");
  EXPECT_EQ(Wait(damping), 0);
  EXPECT_EQ(Wait(tag), 0);
  auto values = Values("vh04_output_damping tag");
  EXPECT_EQ(values["vh04_output_damping"]["value"], kRounds);
  EXPECT_EQ(values["tag"]["value"], "T" + rounds);
}

// A method running in one process (its answers come while it runs) and writes from another in
// the meantime: both persist.
TEST_F(DdhostSafetyTest, AMethodLoopAndAnotherWriterLoseNothing) {
  std::ofstream(state) << R"({"parameters": {"vh80_operating_mode": 7}})";
  std::string answers = (dir / "answers").string();
  ASSERT_EQ(::mkfifo(answers.c_str(), 0600), 0);
  pid_t method = Spawn("exec \"$DDHOST\" run sim_level --input - --device sim:\"$STATE\" <'" + answers + "' >/dev/null 2>&1");
  {
    std::ofstream user(answers);  // opens once the method reads
    user << "1.5\n2.5\n" << std::flush;
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(Run("write tag=W" + std::to_string(i)).status, 0);
    user << "3.25\n" << std::flush;
  }  // the end of the input aborts the method
  EXPECT_EQ(Wait(method), 0);
  auto values = Values("vh97_simulation_level tag");
  EXPECT_DOUBLE_EQ(values["vh97_simulation_level"]["value"].get<double>(), 3.25);
  EXPECT_EQ(values["tag"]["value"], "W5");
}

// Killed at any moment, a writer leaves the old state file or the new one, never a broken one.
TEST_F(DdhostSafetyTest, AKilledWriterNeverLeavesABrokenStateFile) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> moment_us(0, 150'000);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    pid_t writer = Spawn("exec \"$DDHOST\" write vh04_output_damping=" + std::to_string(round % 40) +
                         " tag=K" + std::to_string(round) + " --device sim:\"$STATE\" >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    ::kill(writer, SIGKILL);
    Wait(writer);
    if (!fs::exists(state)) continue;
    EXPECT_NO_THROW(hostkit::device::LoadTransmitter(state)) << Text(state);
  }
  ASSERT_EQ(Run("write tag=AFTER").status, 0);
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "left behind: " << entry.path();
}

}  // namespace
