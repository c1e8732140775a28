// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mci/MciErrors.h"

class MciDisc;

// The device's three ways of writing a place on the disc.
//  tmsf: track[:minutes[:seconds[:frames]]], relative to the track's INDEX 01.
//  msf: minutes[:seconds[:frames]], disc time with the 2 s lead-in (sector 0 is 00:02:00).
//  milliseconds: the msf clock in whole milliseconds (sector 0 is 2000).
enum class MciTimeFormat { Tmsf, Msf, Milliseconds };

// Parsing and writing positions and lengths in a time format.
class MciPosition {
 public:
  // The fields of a position as written, before it is placed on a disc.
  struct Fields {
    int count = 0;
    std::int64_t value[4] = {};
  };

  // Checks the syntax: one to four (tmsf), one to three (msf) or exactly one (milliseconds)
  // fields of decimal digits joined by colons; seconds at most 59, frames at most 74.
  static MciErrorCode Parse(MciTimeFormat format, std::string_view token, Fields& fields);
  // Places parsed fields on the disc. A tmsf position must name a track of the disc and lie no
  // further than that track's end; msf and milliseconds positions must lie between the first
  // track's start and the lead-out.
  static MciErrorCode Resolve(MciTimeFormat format, const Fields& fields, const MciDisc& disc,
                              int& sector);
  // A plain decimal number (a track number), digits only.
  static MciErrorCode ParseNumber(std::string_view token, int& value);

  // Writes sector in format; tmsf counts from the start of the track at trackIndex.
  static void AppendPosition(std::string& out, MciTimeFormat format, int sector, int trackIndex,
                             const MciDisc& disc);
  // Writes a duration: mm:ss:ff in tmsf and msf, whole milliseconds otherwise.
  static void AppendLength(std::string& out, MciTimeFormat format, int sectors);
  static const char* Name(MciTimeFormat format);
};
