// Pre-shared keys: the client's key file and hex, the server's PSK file, new key files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hostkit/wire/psk.hpp"

namespace {

using namespace hostkit::comm;
namespace fs = std::filesystem;

class PskFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("psk-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes the bytes in binary mode, so nothing is translated, and then sets the mode, 0600 unless
  // given.
  std::string File(const std::string& name, const std::string& bytes, mode_t mode = 0600) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
    return path;
  }
  fs::path dir;
};

std::vector<std::uint8_t> BytesOf(const SecretKey& key) { return {key.Bytes().begin(), key.Bytes().end()}; }

TEST_F(PskFiles, AKeyFileIsItsBytesExactlyAsStored) {
  // The explicit length of 3 keeps the leading NUL byte.
  EXPECT_EQ(BytesOf(ReadKeyFile(File("raw", std::string("\x00\xff\x10", 3)))), (std::vector<std::uint8_t>{0, 0xff, 0x10}));
  // A text key keeps its line break: gateways differ, so nothing is guessed.
  EXPECT_EQ(BytesOf(ReadKeyFile(File("text", "secret\n"))), (std::vector<std::uint8_t>{'s', 'e', 'c', 'r', 'e', 't', '\n'}));
  // An empty file, a file one byte over kMaxPskKey, a missing path and a directory are each a
  // PskError.
  EXPECT_THROW(ReadKeyFile(File("empty", "")), PskError);
  EXPECT_THROW(ReadKeyFile(File("long", std::string(kMaxPskKey + 1, 'k'))), PskError);
  EXPECT_THROW(ReadKeyFile((dir / "missing").string()), PskError);
  EXPECT_THROW(ReadKeyFile(dir.string()), PskError);
}

// Hex digits of either case are accepted. Empty, odd-length, non-hex and spaced input is refused,
// with a message that begins with the given source name.
TEST(PskKeyHex, ParsesBothCasesAndNeverEchoesBadInput) {
  EXPECT_EQ(BytesOf(ParseKeyHex("0aFf")), (std::vector<std::uint8_t>{0x0a, 0xff}));
  for (const char* bad : {"", "abc", "zz11", "12 4"}) {
    try {
      ParseKeyHex(bad, "--psk-key-hex");
      ADD_FAILURE() << bad;
    } catch (const PskError& e) {
      const std::string what = e.what();
      // rfind from position 0 checks that the message starts with the source name.
      EXPECT_EQ(what.rfind("--psk-key-hex: ", 0), 0u) << what;
      // Skipped for the empty input, since an empty text is found in every message.
      if (*bad) {
        EXPECT_EQ(what.find(bad), std::string::npos) << what;
      }
    }
  }
}

// Comment lines, indented ones included, and blank lines are skipped, and a trailing \r is
// dropped. The identity runs up to the last ':', so "urn:dev:9:AABB" has identity "urn:dev:9" and
// key AA BB.
TEST(PskTableText, ReadsIdentitiesAndKeysSkippingCommentsAndBlankLines) {
  const PskTable table = PskTable::Parse(
      "# gateways\n\nplant-a:00112233\r\n  # indented comment\nurn:dev:9:AABB\n", "psk.txt");
  EXPECT_EQ(table.Size(), 2u);
  ASSERT_TRUE(table.Find("plant-a"));
  EXPECT_EQ(BytesOf(*table.Find("plant-a")), (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33}));
  ASSERT_TRUE(table.Find("urn:dev:9")) << "the last ':' ends the identity";
  EXPECT_EQ(BytesOf(*table.Find("urn:dev:9")), (std::vector<std::uint8_t>{0xaa, 0xbb}));
  EXPECT_FALSE(table.Find("plant-b"));
}

// Each error names the source and the line number. No message may contain the key digits, checked
// by searching for "c0ffee".
TEST(PskTableText, BadLinesAreNamedByLineWithoutTheirKey) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"a:00\nc0ffee00c0ffee00\n", "psk.txt line 2: expected IDENTITY:HEXKEY"},
      {"a:00\nb:c0ffee0\n", "psk.txt line 2: key: an odd number of hex digits"},
      {"b:c0ffeezz\n", "psk.txt line 1: key: not hex digits"},
      {"b:\n", "psk.txt line 1: key: empty"},
      {":c0ffee\n", "psk.txt line 1: the PSK identity is empty"},
      {"two words:c0ffee\n", "psk.txt line 1: the PSK identity may hold printable ASCII"},
      {"a:c0ffee\na:c0ffee\n", "psk.txt line 2: identity a is listed twice"},
      {"# nothing\n\n", "psk.txt: no IDENTITY:HEXKEY line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      PskTable::Parse(c.text, "psk.txt");
      ADD_FAILURE() << "accepted";
    } catch (const PskError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.words), std::string::npos) << what;
      EXPECT_EQ(what.find("c0ffee"), std::string::npos) << what;
    }
  }
}

TEST_F(PskFiles, APskFileOthersMayAccessIsRefused) {
  const std::string text = "plant-a:00112233\n";
  EXPECT_EQ(PskTable::Load(File("owner", text, 0600)).Size(), 1u);
  EXPECT_EQ(PskTable::Load(File("owner-read", text, 0400)).Size(), 1u);
  // Each of these modes adds one group or other permission bit to 0600, while 0600 and 0400 above
  // are accepted.
  for (mode_t mode : {0640, 0604, 0620, 0601}) {
    SCOPED_TRACE(mode);
    try {
      PskTable::Load(File("open" + std::to_string(mode), text, mode));
      ADD_FAILURE() << "accepted";
    } catch (const PskError& e) {
      EXPECT_NE(std::string(e.what()).find("readable by its owner only"), std::string::npos) << e.what();
    }
  }
}

TEST_F(PskFiles, ANewKeyFileIsOwnerOnlyAndNeverReplacesAFile) {
  // With a umask of 0 nothing is masked, so the 0600 seen below is the mode the function itself
  // asks for. The old mask is put back right after the write.
  const mode_t old_mask = ::umask(0);
  const std::string path = (dir / "client.key").string();
  const SecretKey key = RandomKey(16);
  WriteNewOwnerOnlyFile(path, key.Bytes());
  ::umask(old_mask);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(BytesOf(ReadKeyFile(path)), BytesOf(key));
  // A second write to the same path throws, and the first key stays in place.
  EXPECT_THROW(WriteNewOwnerOnlyFile(path, RandomKey(16).Bytes()), PskError);
  EXPECT_EQ(BytesOf(ReadKeyFile(path)), BytesOf(key)) << "the first key is kept";
  EXPECT_NE(BytesOf(RandomKey(16)), BytesOf(RandomKey(16)));
  // PskFileLine gives a line that Parse reads back with the same 16-byte key.
  EXPECT_EQ(PskTable::Parse(PskFileLine("plant-a", key), "line").Find("plant-a")->Size(), 16u);
}

}  // namespace
