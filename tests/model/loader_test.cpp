// Opening the driver through its entry points: class factory, unload accounting, registration.
#include <cstdlib>
#include <filesystem>

#include "hostkit/driver.hpp"
#include "qvs/hart/registry.hpp"
#include "host_fixture.hpp"

namespace {

using namespace testing_host;
using hostkit::DriverLibrary;

// Class identities used to request the factory in the tests below.
constexpr const char* kKernelInformationId = "{FC89CCD3-31BE-419A-8B5F-E7D2662B53A8}";
constexpr const char* kDataModelId = "{D75A54B6-3703-485B-8AB6-2BA4F5B0DD94}";

// An identity in either letter case and the dotted class name all select the same class. The
// created objects must also cast to their interfaces.
TEST(Loader, FactoryCreatesBothClassesByIdentityOrName) {
  auto library = DriverLibrary::Load(hostkit::DefaultDriverPath());
  const std::pair<std::string, std::string_view> cases[] = {
      {kKernelInformationId, "KernelInformation"},
      {"{fc89ccd3-31be-419a-8b5f-e7d2662b53a8}", "KernelInformation"},
      {"QVSMRW_D11060401.KernelInformation", "KernelInformation"},
      {kDataModelId, "DDDataModel"},
      {"QVSMRW_D11060401.DDDataModel", "DDDataModel"},
  };
  for (const auto& [id, kind] : cases) {
    auto object = library->ClassFactory(id)->CreateInstance();
    ASSERT_TRUE(object) << id;
    EXPECT_EQ(object->KindName(), kind) << id;
  }
  EXPECT_TRUE(hart::TryAs<hart::IKernelInformation>(library->ClassFactory(kKernelInformationId)->CreateInstance()));
  EXPECT_TRUE(hart::TryAs<hart::IDDDataModel>(library->ClassFactory(kDataModelId)->CreateInstance()));
}

// Identities match regardless of case, but the dotted class name does not: the lowercased class
// name is refused here, while the lowercased identity above is accepted. A refusal leaves factory
// empty, and a null out-pointer is reported as kPointer.
TEST(Loader, FactoryRefusesOtherClasses) {
  auto library = DriverLibrary::Load(hostkit::DefaultDriverPath());
  for (const char* id : {"{E3A140B2-763A-4652-BE0B-CBC5928BB527}",  // an interface, not a class
                         "QVSMRW_D11060401.Nothing", "qvsmrw_d11060401.ddDataModel", "", "{FC89CCD3}"}) {
    hart::Ref<hart::IClassFactory> factory;
    EXPECT_EQ(library->GetClassObject(id, &factory), hart::kClassNotAvailable) << id;
    EXPECT_FALSE(factory) << id;
  }
  EXPECT_EQ(library->GetClassObject(kDataModelId, nullptr), hart::kPointer);
}

// Unloading is blocked while a factory or a created object is alive, or while the server is
// locked. The lock outlasts the factory that set it and is released through a fresh factory. With
// nothing left, UnloadIfUnused succeeds and the library reports itself unloaded.
TEST(Loader, LibraryMayUnloadOnlyWhenNothingOfItIsAlive) {
  auto library = DriverLibrary::Load(hostkit::DefaultDriverPath());
  EXPECT_TRUE(library->CanUnloadNow());
  {
    auto factory = library->ClassFactory(kDataModelId);
    EXPECT_FALSE(library->CanUnloadNow());
    auto model = factory->CreateInstance();
    factory = nullptr;
    EXPECT_FALSE(library->CanUnloadNow()) << "the data model is alive";
  }
  EXPECT_TRUE(library->CanUnloadNow());
  {
    auto factory = library->ClassFactory(kKernelInformationId);
    factory->LockServer(true);
    factory = nullptr;
    EXPECT_FALSE(library->CanUnloadNow()) << "locked";
    library->ClassFactory(kKernelInformationId)->LockServer(false);
  }
  EXPECT_TRUE(library->UnloadIfUnused());
  EXPECT_FALSE(library->Loaded());
}

// Points the registry at a file in a temporary directory through the environment variable, so
// registration never touches a shared registry. TearDown removes both the variable and the
// directory.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps test processes that run at the same time apart.
    dir_ = std::filesystem::temp_directory_path() / ("qvs-registry-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "registry.json").string();
    setenv("QVS_HART_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QVS_HART_REGISTRY");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string path_;
};

// Registering twice still leaves exactly two classes, each with the canonical driver path. Opening
// through the registry works by name and by lowercase identity. After unregistering, the registry
// is empty, a second unregister still returns kOk, and opening by identity throws.
TEST_F(Registration, RoundTripThroughTheEntryPoints) {
  auto library = DriverLibrary::Load(hostkit::DefaultDriverPath());
  ASSERT_EQ(library->RegisterServer(), hart::kOk);
  ASSERT_EQ(library->RegisterServer(), hart::kOk);  // twice leaves one entry each
  auto classes = hart::registry::Classes();
  ASSERT_EQ(classes.size(), 2u);
  for (const auto& c : classes) {
    EXPECT_EQ(c.threading_model, "Apartment");
    EXPECT_EQ(c.server_path, std::filesystem::canonical(hostkit::DefaultDriverPath()).string());
    EXPECT_EQ(c.type_library_id, "{12AC29BC-69F9-4A37-BED9-5AD2C5073AB8}");
  }
  // A host opens the driver by class identity or class name through the registry.
  auto by_name = DriverLibrary::LoadRegistered("QVSMRW_D11060401.DDDataModel");
  EXPECT_EQ(by_name->CreateDataModel()->KindName(), "DDDataModel");
  auto by_id = DriverLibrary::LoadRegistered("{fc89ccd3-31be-419a-8b5f-e7d2662b53a8}");
  EXPECT_EQ(by_id->CreateKernelInformation()->DeviceName(), "Raduvex I / KZT 13x / V2.1");

  ASSERT_EQ(library->UnregisterServer(), hart::kOk);
  EXPECT_TRUE(hart::registry::Classes().empty());
  EXPECT_EQ(library->UnregisterServer(), hart::kOk);  // removing what is absent succeeds
  EXPECT_THROW(DriverLibrary::LoadRegistered(kDataModelId), hostkit::HostFailure);
}

// The failure must name the path that could not be loaded, so the message alone identifies the
// missing file.
TEST(Loader, MissingLibraryIsAClearFailure) {
  try {
    DriverLibrary::Load("/nonexistent/QVSMRW_D11060401.so");
    FAIL();
  } catch (const hostkit::HostFailure& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/QVSMRW_D11060401.so"), std::string::npos);
  }
}

TEST(KernelInformation, AnswersThroughTheLoadedLibrary) {
  auto host = OpenHost();
  auto info = host->KernelInformation();
  // The leading space is part of the expected version text.
  EXPECT_EQ(info->GetLocalVersion(), " 1.4.188.39");
  EXPECT_EQ(info->ServerName(), "QVSMRW_D11060401.dll");
  EXPECT_EQ(info->ServerPath(),
            std::filesystem::canonical(hostkit::DefaultDriverPath()).parent_path().string());
  EXPECT_EQ(info->ExternalHelpFile(), "");
  EXPECT_EQ(info->StdMenuEntry(4), info->StdMenuEntry(5));
  EXPECT_EQ(info->StdMenuEntry(13), "");
  auto picture = info->DeviceIcon();
  EXPECT_EQ(picture->Width(), 48);
  // Each DeviceIcon call must return a new picture object.
  EXPECT_NE(picture, info->DeviceIcon()) << "a new picture each call";
  EXPECT_EQ(info->ManufacturerIcon()->Width(), 32);
}

}  // namespace
