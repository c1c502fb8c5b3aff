/*
 * Tests the host registry of classes and type libraries. Each test points QVS_HART_REGISTRY at a
 * file inside a fresh temporary folder, so Path, Register, Unregister, Classes and FindClass all
 * work on that file only. The fixture builds one class entry and one type library entry. The tests
 * register them, register them again with a changed-case id, remove them, or read them back from a
 * file that has been corrupted on purpose. The checks go through the public calls, and also
 * through the raw file text and a listing of the folder.
 */
#include "qvs/hart/registry.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qvs::hart::registry {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the trailing six X characters in place, so the string must be writable; the
    // folder it creates becomes dir_.
    std::string pattern = (fs::temp_directory_path() / "hosttypes-registry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The setenv that follows uses an overwrite flag of 1, so a value left by an earlier test or
    // by the environment is replaced.
    file_ = dir_ / "not-yet" / "registry.json";  // the folder is created on first write
    ::setenv("QVS_HART_REGISTRY", file_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("QVS_HART_REGISTRY");
    // Removes the registry file, its lock file and anything else a test left in the folder.
    fs::remove_all(dir_);
  }

  // Reads the whole registry file as one string, so tests can look for ids in the stored text
  // without going through the registry's own parser.
  std::string FileText() const {
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The class id is in upper case, so the lower-case registration in the first test must match it.
  // One field repeats Library()'s id.
  static ClassEntry Kernel() {
    return {"{FC89CCD3-0A1B-4C2D-8E3F-123456789ABC}", "QVSMRW_D11060401.KernelInformation", "/opt/x/QVSMRW.so",
            "Apartment", "{0E7D1F3A-0000-4000-8000-00000000000A}", "1.0",
            {"{11111111-2222-3333-4444-555555555555} IKernelInformation"}, "Kernel information"};
  }
  static TypeLibraryEntry Library() {
    return {"{0E7D1F3A-0000-4000-8000-00000000000A}", "1.0", "0x0409", "linux64", "QVSMRW", "/opt/x/QVSMRW.so"};
  }

  fs::path dir_;
  fs::path file_;
};

// The same class id is registered twice, differing only in case. Exactly one entry must remain,
// and its title must be the one from the second call.
TEST_F(RegistryTest, RegisterTwiceKeepsOneEntryFoundByIdOrName) {
  EXPECT_EQ(Path(), file_.string());
  Register({Kernel()}, Library());
  ClassEntry lower = Kernel();
  lower.class_id = "{fc89ccd3-0a1b-4c2d-8e3f-123456789abc}";
  lower.title = "again";
  Register({lower}, Library());

  const auto all = Classes();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].title, "again");

  // The id mixes cases within one id, so a hit proves the comparison ignores case rather than
  // matching either stored spelling exactly.
  const auto by_id = FindClass("{fc89ccd3-0a1b-4c2d-8e3f-123456789ABC}");
  ASSERT_TRUE(by_id.has_value());
  EXPECT_EQ(by_id->class_name, Kernel().class_name);
  EXPECT_EQ(by_id->interfaces, Kernel().interfaces);
  EXPECT_EQ(by_id->server_path, Kernel().server_path);

  const auto by_name = FindClass("QVSMRW_D11060401.KernelInformation");
  ASSERT_TRUE(by_name.has_value());
  // The stored id keeps the spelling of the most recent Register.
  EXPECT_EQ(by_name->class_id, lower.class_id);
  EXPECT_FALSE(FindClass("QVSMRW_D11060401.DDDataModel").has_value());
  EXPECT_NE(FileText().find(Library().id), std::string::npos);
  std::set<std::string> left;  // no temporary file stays behind
  for (const auto& e : fs::directory_iterator(file_.parent_path())) left.insert(e.path().filename().string());
  // Only the registry and its lock file may remain, so any intermediate file used while writing
  // must be gone once Register returns.
  EXPECT_EQ(left, (std::set<std::string>{"registry.json", "registry.json.lock"}));
}

TEST_F(RegistryTest, UnregisterRemovesAndToleratesAbsentEntries) {
  // Unregister runs before any registry file exists and must not throw.
  EXPECT_NO_THROW(Unregister({Kernel().class_id}, Library().id));  // no file yet
  Register({Kernel()}, Library());
  // An unknown class id and an unknown library id are ignored, and the one real entry stays.
  EXPECT_NO_THROW(Unregister({"{00000000-0000-0000-0000-000000000000}"}, "{absent}"));
  EXPECT_EQ(Classes().size(), 1u);

  // Removal also ignores case. It takes the type library out of the file text as well, as the
  // check on the next lines shows.
  Unregister({"{FC89CCD3-0A1B-4C2D-8E3F-123456789abc}"}, Library().id);
  EXPECT_TRUE(Classes().empty());
  EXPECT_EQ(FileText().find(Library().id), std::string::npos);
}

TEST_F(RegistryTest, MalformedFileIsReportedWithItsPath) {
  fs::create_directories(file_.parent_path());
  // Writes text that is not valid JSON where the registry expects its file.
  std::ofstream(file_) << "{ not json";
  try {
    Classes();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // The error text must name the registry file, so a user can find the broken file.
    EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
  }
  // Register throws on the same unreadable file too.
  EXPECT_THROW(Register({Kernel()}, Library()), std::runtime_error);
}

}  // namespace
}  // namespace qvs::hart::registry
