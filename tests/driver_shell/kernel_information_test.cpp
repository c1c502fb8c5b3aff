/*
 * Tests the kernel-information object returned by qvsmrw::NewKernelInformation. It checks the
 * object's fixed identity strings, the folder it reports as its server path, its table of standard
 * menu entries, its lack of extended menu entries and the two icons it hands out. The fixture
 * makes a new object for each TEST_F, so no state carries from one test to the next. The Lifetime
 * tests check qvsmrw::LiveObjects, a count that rises while a kernel-information object or a
 * qvsmrw::Counted value (copies included) exists and falls back once it is destroyed.
 */
#include "shell/kernel_information.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "shell/lifetime.hpp"

namespace {

using qvs::hart::IKernelInformation;

class KernelInformationTest : public ::testing::Test {
 protected:
  qvs::hart::Ref<IKernelInformation> info_ = qvsmrw::NewKernelInformation();
};

TEST_F(KernelInformationTest, IdentityStrings) {
  // Pointers to the zero-argument string getters, each paired with the exact text it must return,
  // so one loop checks them all; the local version is compared with its leading space as written.
  const std::tuple<std::string (IKernelInformation::*)(), std::string> cases[] = {
      {&IKernelInformation::DeviceName, "Raduvex I / KZT 13x / V2.1"},
      {&IKernelInformation::DeviceDescription, "Level (Microwave)"},
      {&IKernelInformation::ManufacturerName, "Oskarlund"},
      {&IKernelInformation::GetLocalVersion, " 1.4.188.39"},
      {&IKernelInformation::ServerName, "QVSMRW_D11060401.dll"},
      {&IKernelInformation::ExternalHelpFile, ""},
  };
  // The getter is called through the member pointer on the dereferenced Ref; a failure prints both
  // strings but not the getter, so the expected text is what identifies the case.
  for (const auto& [member, expected] : cases) EXPECT_EQ(((*info_).*member)(), expected);
  EXPECT_EQ(info_->KindName(), "KernelInformation");
}

TEST_F(KernelInformationTest, ServerPathIsTheFolderOfTheLoadedFile) {
  // The core is linked into this test program, so the loaded file is the program itself.
  const std::string path = info_->ServerPath();
  // Asserted first because back() below is undefined on an empty string.
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path.back(), '/');
  EXPECT_TRUE(std::filesystem::path(path).is_absolute());
  // On Linux /proc/self/exe links to the running test binary, so its parent is the folder the
  // linked-in core was loaded from; equivalent compares the files themselves, so symlinks or other
  // spellings of the same folder still match.
  EXPECT_TRUE(std::filesystem::equivalent(path, std::filesystem::read_symlink("/proc/self/exe").parent_path()));
  EXPECT_EQ(info_->ExternalHelpFile(), "");
}

TEST_F(KernelInformationTest, StdMenuEntries) {
  // Ids 1 to 6 and 11 to 12 have names, with 4 and 5 sharing one, and 7 to 10 are gaps; ids below
  // 1, above 12 and the int32 extremes probe the bounds and all expect an empty string.
  const std::tuple<std::int32_t, std::string> cases[] = {
      {-1, ""},
      {0, ""},
      {1, "UPLOAD_MENU_DTM"},
      {2, "menu_Print_Offline"},
      {3, "menu_Print_Online"},
      {4, "__QVS__process_variables"},
      {5, "__QVS__process_variables"},
      {6, "__QVS__status_display"},
      {7, ""},
      {8, ""},
      {9, ""},
      {10, ""},
      {11, "menu_Simulation"},
      {12, "__QVS__connection_menu"},
      {13, ""},
      {INT32_MIN, ""},
      {INT32_MAX, ""},
  };
  for (const auto& [id, name] : cases) EXPECT_EQ(info_->StdMenuEntry(id), name) << id;
}

TEST_F(KernelInformationTest, NoExtendedMenuEntries) {
  // Negative, zero, small and larger indexes all give an empty entry.
  for (std::int32_t index : {-1, 0, 1, 12}) EXPECT_EQ(info_->ExtMenuEntry(index), "") << index;

  // The out-parameters start with sentinel values, so the checks below can tell that the call left
  // all three untouched.
  std::int32_t application = 77;
  std::string name = "caller's name";
  std::string description = "caller's description";
  info_->GetExtMenuDescription(0, application, name, description);
  EXPECT_EQ(application, 77);
  EXPECT_EQ(name, "caller's name");
  EXPECT_EQ(description, "caller's description");
}

TEST_F(KernelInformationTest, IconsAreNewPicturesOfTheirSize) {
  const auto device = info_->DeviceIcon();
  const auto manufacturer = info_->ManufacturerIcon();
  ASSERT_TRUE(device);
  ASSERT_TRUE(manufacturer);
  // Comparing tuples reports all three numbers on a mismatch: 48x48 for the device icon and 32x32
  // for the manufacturer icon, both at 24 bits per pixel.
  EXPECT_EQ(std::make_tuple(device->Width(), device->Height(), device->BitsPerPixel()), std::make_tuple(48, 48, 24));
  EXPECT_EQ(std::make_tuple(manufacturer->Width(), manufacturer->Height(), manufacturer->BitsPerPixel()),
            std::make_tuple(32, 32, 24));
  const auto again = info_->DeviceIcon();
  // Distinct objects with equal pixel data show that each call builds a new picture from the same
  // source.
  EXPECT_NE(again.get(), device.get()) << "each call hands the caller a picture of its own";
  EXPECT_EQ(again->Pixels(), device->Pixels());
}

TEST(Lifetime, KernelInformationCountsAsLiveWhileHeld) {
  // Measured relative to the count at entry, since other objects may already be alive in the
  // process.
  const long before = qvsmrw::LiveObjects();
  {
    const auto info = qvsmrw::NewKernelInformation();
    EXPECT_EQ(qvsmrw::LiveObjects(), before + 1);
  }
  // The count drops as soon as the Ref leaves its scope.
  EXPECT_EQ(qvsmrw::LiveObjects(), before);
}

TEST(Lifetime, CopiesCountToo) {
  const long before = qvsmrw::LiveObjects();
  {
    const qvsmrw::Counted original;
    // The copy constructor must count too, giving two live objects here rather than one.
    const qvsmrw::Counted copy(original);
    EXPECT_EQ(qvsmrw::LiveObjects(), before + 2);
  }
  EXPECT_EQ(qvsmrw::LiveObjects(), before);
}

}  // namespace
