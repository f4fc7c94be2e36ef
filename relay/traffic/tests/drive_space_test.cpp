#include "relay/traffic/drive_space.h"

#include <gtest/gtest.h>

namespace relay {
namespace {

TEST(DriveSpace, NearestExistingFolderIsMeasured) {
  auto base = std::filesystem::temp_directory_path();
  auto here = DriveSpace::of(base);
  auto deeper = DriveSpace::of(base / "not-made-yet" / "nor-this");
  ASSERT_TRUE(here);
  ASSERT_TRUE(deeper);
  EXPECT_EQ(deeper->mount, here->mount);
  EXPECT_EQ(deeper->total, here->total);
  EXPECT_GT(here->total, 0);
}

TEST(DriveSpace, LowAtFivePercentFree) {
  EXPECT_TRUE((DriveSpace{"/", 102400, 5120}).low());
  EXPECT_FALSE((DriveSpace{"/", 102400, 6144}).low());
  EXPECT_EQ((DriveSpace{"/", 10, 2}).toString(), "/: 2 of 10 free");
}

TEST(DriveSpace, ChoosesDrivesWorthOffering) {
  auto mounts = DriveSpace::mountsOf(
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sda2 /boot ext4 rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/me/My\\040Stick vfat rw 0 0\n"
      "/dev/disk3 /System/Volumes/Data apfs rw 0 0\n"
      "proc proc proc rw 0 0\n");
  EXPECT_EQ(mounts, (std::vector<std::string>{"/", "/boot", "/run", "/media/me/My Stick", "/System/Volumes/Data"}));
  std::vector<std::string> kept;
  for (const auto& m : mounts)
    if (DriveSpace::worthOffering(m)) kept.push_back(m);
  EXPECT_EQ(kept, (std::vector<std::string>{"/", "/media/me/My Stick", "/System/Volumes/Data"}));
}

}  // namespace
}  // namespace relay
