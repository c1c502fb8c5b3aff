// ddhost psk new: a fresh key for one client, its key file and the server's line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostkit/wire/psk.hpp"

namespace {

namespace fs = std::filesystem;
using namespace hostkit::comm;

// The status stays -1 unless the process exited normally.
struct Result {
  int status = -1;
  std::string out, err;
};

class DdhostPsk : public ::testing::Test {
 protected:
  // The directory name holds the process id and the test name, so runs side by side do not share
  // files. TearDown removes it with everything the command wrote.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ddhost-psk-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs ddhost with the shell inside the test's directory, so relative key files land there.
  // Stdout comes back through the pipe and stderr through a file. The arguments reach the shell as
  // written, so any quoting in them, as in 'two words', is done by the shell.
  Result Run(const std::string& arguments) {
    const std::string err_path = (dir / "stderr").string();
    const std::string command = "cd '" + dir.string() + "' && '" + DDHOST_EXECUTABLE + "' " + arguments + " 2>'" + err_path + "'";
    Result r;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    // Reads stdout until end of file before pclose collects the exit status.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream s;
    s << std::ifstream(err_path).rdbuf();
    r.err = s.str();
    return r;
  }
  // Returns the permission bits, or 0 when stat fails, so a missing file never passes a 0600
  // check.
  static mode_t Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }
  fs::path dir;
};

// Copies the key's bytes into a vector, so gtest can compare and print them.
std::vector<std::uint8_t> BytesOf(const SecretKey& key) { return {key.Bytes().begin(), key.Bytes().end()}; }

TEST_F(DdhostPsk, NewWritesTheClientKeyOwnerOnlyAndPrintsTheServersLine) {
  // Without --key-file the client key goes to IDENTITY.key. The server's line goes to stdout,
  // which is parsed below as a PSK table.
  const Result made = Run("psk new --identity plant-a");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(Mode(dir / "plant-a.key"), 0600u);
  const SecretKey client = ReadKeyFile((dir / "plant-a.key").string());
  EXPECT_EQ(client.Size(), 16u);
  const PskTable server = PskTable::Parse(made.out, "stdout");
  ASSERT_TRUE(server.Find("plant-a"));
  EXPECT_EQ(BytesOf(*server.Find("plant-a")), BytesOf(client));
  // The key's hex must not be on stderr.
  EXPECT_EQ(made.err.find(KeyHex(client)), std::string::npos) << "the key is on stdout only";

  // A second key for the same identity would lock the first client out: refused, nothing changed.
  const Result again = Run("psk new --identity plant-a");
  // Exit status 2 marks input that is refused.
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("plant-a.key: exists already"), std::string::npos) << again.err;
  // The key file still holds the first key.
  EXPECT_EQ(BytesOf(ReadKeyFile((dir / "plant-a.key").string())), BytesOf(client));
}

TEST_F(DdhostPsk, NewAddsToAServerFileWithoutPrintingTheKey) {
  // With --server-file the server's line is added to that file, and stdout stays empty.
  ASSERT_EQ(Run("psk new --identity plant-a --server-file gateway.psk").status, 0);
  const Result second = Run("psk new --identity plant-b --key-file b.bin --server-file gateway.psk");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(Mode(dir / "gateway.psk"), 0600u);
  const PskTable server = PskTable::Load((dir / "gateway.psk").string());
  EXPECT_EQ(BytesOf(*server.Find("plant-a")), BytesOf(ReadKeyFile((dir / "plant-a.key").string())));
  EXPECT_EQ(BytesOf(*server.Find("plant-b")), BytesOf(ReadKeyFile((dir / "b.bin").string())));

  const Result twice = Run("psk new --identity plant-b --key-file b2.bin --server-file gateway.psk");
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("lists identity plant-b already"), std::string::npos) << twice.err;
  // The duplicate identity is refused before any client key is written.
  EXPECT_FALSE(fs::exists(dir / "b2.bin")) << "no client key without its server line";
}

TEST_F(DdhostPsk, BadIdentitiesAreBadInput) {
  // A space, an empty identity and a slash are each refused with status 2 and a message naming
  // --identity.
  for (const char* arguments : {"psk new --identity 'two words'", "psk new --identity ''", "psk new --identity a/b"}) {
    SCOPED_TRACE(arguments);
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--identity"), std::string::npos) << r.err;
  }
  // Only the stderr capture may exist afterwards.
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "stderr") << "no key file made";
}

}  // namespace
