// The exported entry points, called in-process on the shared library this test links.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "qvs/hart/comps.hpp"
#include "qvs/hart/registry.hpp"
#include "shell/resources.hpp"

extern "C" {
// These exported entry points are called directly, because the test links the shared library that
// defines them.
std::int32_t DllGetClassObject(const char* class_id, qvs::hart::Ref<qvs::hart::IClassFactory>* factory);
std::int32_t DllCanUnloadNow();
std::int32_t DllRegisterServer();
std::int32_t DllUnregisterServer();
std::int32_t DllGetResource(const char* type, std::int32_t id, std::vector<std::uint8_t>* data);
}

namespace {

namespace hart = qvs::hart;

// These two class identities are the only ones the factory is expected to serve; the
// RefusesOtherClasses test sends it near-misses of them.
constexpr const char* kKernelInformationId = "{FC89CCD3-31BE-419A-8B5F-E7D2662B53A8}";
constexpr const char* kDataModelId = "{D75A54B6-3703-485B-8AB6-2BA4F5B0DD94}";

// The char is cast to unsigned char first, because std::tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// EXPECT, not ASSERT, records the failure with the id and still returns, possibly with a null
// factory; the callers assert on the result when they need it.
hart::Ref<hart::IClassFactory> Factory(const std::string& id_or_name) {
  hart::Ref<hart::IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(id_or_name.c_str(), &factory), hart::kOk) << id_or_name;
  return factory;
}

// dladdr maps the address of an exported function to the file of the shared object that holds it;
// an empty path comes back when it fails.
std::filesystem::path LibraryFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&DllGetClassObject), &info) == 0) return {};
  return info.dli_fname;
}

// The identity is lower-cased to show that matching ignores case. ServerPath is compared with the
// folder that holds the library, not with the file itself.
TEST(ClassFactory, KernelInformationByLowerCaseIdentity) {
  const auto factory = Factory(Lower(kKernelInformationId));
  ASSERT_TRUE(factory);
  const auto info = hart::As<hart::IKernelInformation>(factory->CreateInstance());
  EXPECT_EQ(info->ServerName(), "QVSMRW_D11060401.dll");
  EXPECT_TRUE(std::filesystem::equivalent(info->ServerPath(), LibraryFile().parent_path()));
}

TEST(ClassFactory, ClassesByName) {
  const auto info = Factory("QVSMRW_D11060401.KernelInformation")->CreateInstance();
  EXPECT_TRUE(hart::TryAs<hart::IKernelInformation>(info));
  const auto model = Factory("QVSMRW_D11060401.DDDataModel")->CreateInstance();
  // The data model object must not answer for the kernel-information interface, so each class
  // exposes only its own interface.
  EXPECT_TRUE(hart::TryAs<hart::IDDDataModel>(model));
  EXPECT_FALSE(hart::TryAs<hart::IKernelInformation>(model));
}

TEST(ClassFactory, DataModelByIdentity) {
  EXPECT_TRUE(hart::TryAs<hart::IDDDataModel>(Factory(kDataModelId)->CreateInstance()));
}

TEST(ClassFactory, RefusesOtherClasses) {
  // The list holds near-misses: empty, the name prefix alone, an unknown class name, a bare class
  // name, the all-zero identity, identities with no braces or an unclosed brace, and an interface
  // identity from the registration list, which is not a class.
  for (const char* id : {"", "QVSMRW_D11060401", "QVSMRW_D11060401.Other", "KernelInformation",
                         "{00000000-0000-0000-0000-000000000000}", "FC89CCD3-31BE-419A-8B5F-E7D2662B53A8",
                         "{FC89CCD3-31BE-419A-8B5F-E7D2662B53A8", "{E3A140B2-763A-4652-BE0B-CBC5928BB527}"}) {
    hart::Ref<hart::IClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(id, &factory), hart::kClassNotAvailable) << id;
    // A refused request must also leave the output factory empty.
    EXPECT_FALSE(factory) << id;
  }
}

TEST(ClassFactory, NullPointers) {
  hart::Ref<hart::IClassFactory> factory;
  EXPECT_EQ(DllGetClassObject(nullptr, &factory), hart::kPointer);
  EXPECT_EQ(DllGetClassObject(kKernelInformationId, nullptr), hart::kPointer);
}

TEST(Unload, OnlyWhenNothingIsAlive) {
  // ASSERT here guards the premise: objects still alive from an earlier test would make every
  // later check meaningless.
  ASSERT_EQ(DllCanUnloadNow(), hart::kOk);
  auto factory = Factory(kKernelInformationId);
  EXPECT_EQ(DllCanUnloadNow(), hart::kFalse) << "factory alive";
  auto info = factory->CreateInstance();
  // Assigning nullptr releases the reference; the object created by the factory keeps the library
  // busy on its own.
  factory = nullptr;
  EXPECT_EQ(DllCanUnloadNow(), hart::kFalse) << "object alive";
  info = nullptr;
  EXPECT_EQ(DllCanUnloadNow(), hart::kOk);
}

TEST(Unload, NotWhileTheServerIsLocked) {
  ASSERT_EQ(DllCanUnloadNow(), hart::kOk);
  // Each Factory call makes a temporary factory that is released at the end of its statement, so
  // only the lock count can keep DllCanUnloadNow at kFalse.
  Factory(kKernelInformationId)->LockServer(true);
  EXPECT_EQ(DllCanUnloadNow(), hart::kFalse);
  Factory(kKernelInformationId)->LockServer(false);
  EXPECT_EQ(DllCanUnloadNow(), hart::kOk);
  Factory(kKernelInformationId)->LockServer(false);  // an extra unlock must not make room for a lock
  Factory(kKernelInformationId)->LockServer(true);
  EXPECT_EQ(DllCanUnloadNow(), hart::kFalse);
  Factory(kKernelInformationId)->LockServer(false);
  EXPECT_EQ(DllCanUnloadNow(), hart::kOk);
}

TEST(GetResource, CopiesTheResource) {
  // The vector is filled beforehand, so the equality check shows its contents are replaced, not
  // appended to.
  std::vector<std::uint8_t> data = {1, 2, 3};
  EXPECT_EQ(DllGetResource("VERSION", 1, &data), hart::kOk);
  EXPECT_EQ(data, qvsmrw::FindResource("VERSION", 1));
  EXPECT_EQ(DllGetResource("STRING", 1001, &data), hart::kNotFound);
  EXPECT_EQ(DllGetResource(nullptr, 1, &data), hart::kPointer);
  EXPECT_EQ(DllGetResource("VERSION", 1, nullptr), hart::kPointer);
}

// Points the component registry at a file of this test's own.
class Registration : public ::testing::Test {
 protected:
  // The folder name carries the process id, so parallel test processes get separate registries.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("driver_shell_tests." + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    setenv("QVS_HART_REGISTRY", (dir_ / "registry.json").c_str(), 1);
  }
  // The variable is unset before the folder is removed, so no later call writes to a registry path
  // that is gone.
  void TearDown() override {
    unsetenv("QVS_HART_REGISTRY");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(Registration, RegistersBothClassesAndRemovesThem) {
  ASSERT_EQ(DllRegisterServer(), hart::kOk);
  // The first lookup key is the lower-cased identity and the second is the class name, so
  // FindClass is checked for both kinds of key.
  const std::tuple<std::string, std::string, std::string, std::vector<std::string>> classes[] = {
      {Lower(kKernelInformationId), kKernelInformationId, "QVSMRW_D11060401.KernelInformation",
       {"{E3A140B2-763A-4652-BE0B-CBC5928BB527} _KernelInformation",
        "{4D50156D-83C6-443F-9E64-EA9E2CF0CB36} IKernelInformation"}},
      {"QVSMRW_D11060401.DDDataModel", kDataModelId, "QVSMRW_D11060401.DDDataModel",
       {"{32AAF7E4-C878-4384-B082-4B481EFCBAF9} _DDDataModel", "{A2BFC9E3-753C-4753-9783-141CAB744611} IDDDataModel"}},
  };
  for (const auto& [key, id, name, interfaces] : classes) {
    const auto entry = hart::registry::FindClass(key);
    ASSERT_TRUE(entry) << key;
    EXPECT_EQ(Lower(entry->class_id), Lower(id));
    EXPECT_EQ(entry->class_name, name);
    EXPECT_TRUE(std::filesystem::path(entry->server_path).is_absolute()) << entry->server_path;
    EXPECT_TRUE(std::filesystem::equivalent(entry->server_path, LibraryFile())) << entry->server_path;
    EXPECT_EQ(entry->threading_model, "Apartment");
    EXPECT_EQ(Lower(entry->type_library_id), "{12ac29bc-69f9-4a37-bed9-5ad2c5073ab8}");
    EXPECT_EQ(entry->type_library_version, "1.0");
    EXPECT_EQ(entry->interfaces, interfaces);
    EXPECT_EQ(entry->title, "Raduvex I / KZT 13x / V2.1");
  }

  EXPECT_EQ(DllUnregisterServer(), hart::kOk);
  EXPECT_FALSE(hart::registry::FindClass(kKernelInformationId));
  EXPECT_FALSE(hart::registry::FindClass(kDataModelId));
  // Unregistering twice must still return kOk.
  EXPECT_EQ(DllUnregisterServer(), hart::kOk) << "removing what is absent succeeds";
}

TEST_F(Registration, ReportsARegistryThatCannotBeWritten) {
  // A registry path below a plain file can be neither created nor written.
  const auto blocker = dir_ / "not-a-folder";
  std::ofstream(blocker) << "x";
  // The registry path points below a plain file, so its parent folder can never be created.
  setenv("QVS_HART_REGISTRY", (blocker / "registry.json").c_str(), 1);
  EXPECT_EQ(DllRegisterServer(), hart::kRegistryWrite);
}

}  // namespace
