// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/module/RuntimeModule.h"

namespace {

// Looks up entries of loadable modules by file and name, and checks that a missing entry, a
// missing file and a module of another build each give null and a reason in error.
TEST(RuntimeModule, FindsTheEntriesOfThisBuildsModules) {
  std::string error;
  EXPECT_NE(RuntimeModule::Symbol("libvelmora-sound.so", "velmora_sound_make", error), nullptr)
      << error;
  EXPECT_EQ(RuntimeModule::Symbol("libvelmora-sound.so", "velmora_no_such_entry", error), nullptr);
  EXPECT_EQ(error, "libvelmora-sound.so has no velmora_no_such_entry");
}

TEST(RuntimeModule, RefusesAMissingModuleOrOneOfAnotherBuildEveryTime) {
  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"libvelmora-not-there.so", "libvelmora-not-there.so: cannot open shared object file"},
      {"libvelmora-test-stale.so",
       "libvelmora-test-stale.so is not the one of this build of the program"},
  };
  for (const Case& c : cases) {
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second answer comes from memory
      // A fresh string for each attempt, so the second refusal has to give its reason again
      // instead of passing on the text left by the first.
      std::string error;
      EXPECT_EQ(RuntimeModule::Symbol(c.file, "velmora_stale_answer", error), nullptr);
      // Looks for a part of the message, as the system's loader may add its own words after it.
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

}  // namespace
