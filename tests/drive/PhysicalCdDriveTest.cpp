// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/drive/PhysicalCdDrive.h"

namespace {

// No drive here: every path must still be a well-behaved drive without a disc.
void ExpectNoDisc(PhysicalCdDrive& drive) {
  // Three rounds on the same object, so that state left behind by a failed read or table lookup
  // would show in the next round.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(drive.DoorOpen());
    EXPECT_FALSE(drive.DiscPresent());
    CdToc toc;
    EXPECT_FALSE(drive.ReadToc(toc));
    std::vector<std::int16_t> buffer(1176 * 4);
    EXPECT_EQ(0, drive.ReadAudio(0, 4, buffer.data()));
    // A start before the disc must give 0 sectors too, not an error code.
    EXPECT_EQ(0, drive.ReadAudio(-5, 4, buffer.data()));
  }
}

TEST(PhysicalCdDrive, APathThatIsNoDriveHoldsNoDisc) {
  PhysicalCdDrive drive("/nonexistent/sr9");
  ExpectNoDisc(drive);
  EXPECT_FALSE(drive.Eject());
  EXPECT_FALSE(drive.CloseTray());
  // Asked again after the failed tray calls, which must not make a disc appear.
  ExpectNoDisc(drive);
  EXPECT_EQ("/nonexistent/sr9", drive.Describe());
}

TEST(PhysicalCdDrive, AFileThatIsNoDriveHoldsNoDisc) {
  PhysicalCdDrive drive("/dev/null");
  ExpectNoDisc(drive);
}

TEST(PhysicalCdDrive, TheDefaultDriveMayBeMissing) {
  PhysicalCdDrive drive;
  // A real drive ends the test here, before Eject and CloseTray could move its tray.
  if (drive.Describe() != "no CD drive") GTEST_SKIP() << "this machine has " << drive.Describe();
  ExpectNoDisc(drive);
  EXPECT_FALSE(drive.Eject());
  EXPECT_FALSE(drive.CloseTray());
}

}  // namespace
