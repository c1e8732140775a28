// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

class PhysicalCdDrive;

// What a user reporting a problem with a drive sends: the device found, its tray and media
// state, the table of contents, the CD-Text, whether paranoia reads ten seconds of track 1 and
// how fast, and the read speed set. One "word: value" line each, so that it reads in a bug
// report and greps in a script.
class DriveProbe {
 public:
  static constexpr int kProbeSectors = 10 * 75;

  // Writes the report to out. speed is the one the drive was made with (0: --speed max), image
  // whether it reads a disc image. Returns 0 when track 1 could be read, else 1.
  static int Run(PhysicalCdDrive& drive, int speed, bool image, std::FILE* out);
};
