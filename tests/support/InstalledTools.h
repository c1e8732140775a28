// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

// What a test may take for granted about the programs it runs. Outside CI a missing program
// skips the test; under CI=true, where scripts/install-deps.sh --test has installed every one,
// a missing program is a failure. A program that is there but does not come up or play is a
// failure everywhere: the test asserts that itself.
class InstalledTools {
 public:
  // True when the environment says CI=true (or CI=1).
  static bool UnderCi();
  // True when `program` is an executable file on PATH (or, with a slash, at that path).
  static bool OnPath(const std::string& program);
};

// In a test body or SetUp: unless `installed`, skips the test saying `why`, or under CI fails it.
#define VELMORA_SKIP_UNLESS_INSTALLED(installed, why)                                            \
  do {                                                                                           \
    if (!(installed)) {                                                                          \
      if (InstalledTools::UnderCi())                                                             \
        GTEST_FAIL() << (why) << " (under CI=true: scripts/install-deps.sh --test installs it)"; \
      else                                                                                       \
        GTEST_SKIP() << (why);                                                                   \
    }                                                                                            \
  } while (0)

