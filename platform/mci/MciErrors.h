// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Result codes of the "cdaudio" device. The texts live in one table in MciErrors.cpp; the codes
// are stable (tools print them), so new ones go at the end.
enum MciErrorCode : unsigned {
  kMciOk = 0,
  kMciEmptyCommand = 1,
  kMciCommandTooLong = 2,
  kMciUnknownCommand = 3,
  kMciMissingDevice = 4,
  kMciUnknownDevice = 5,
  kMciNotOpen = 6,
  kMciAlreadyOpen = 7,
  kMciUnknownKeyword = 8,
  kMciMissingParameter = 9,
  kMciTrailingWords = 10,
  kMciDuplicateKeyword = 11,
  kMciBadNumber = 12,
  kMciOutOfRange = 13,
  kMciNoSuchTrack = 14,
  kMciDoorOpen = 15,
  kMciNoDisc = 16,
  kMciUnreadableDisc = 17,
  kMciDataTrack = 18,
  kMciNotPaused = 19,
  kMciDoorFailed = 20,
  kMciPlayFailed = 21,
};

// Code -> text lookup over the table.
class MciErrors {
 public:
  // The text for code, or null for a code the table does not hold.
  static const char* Text(unsigned code);
  // Copies Text(code) into text, cut to size with its terminating zero (nothing is written when
  // size is 0 or text is null). False for an unknown code, which leaves text empty.
  static bool Copy(unsigned code, char* text, std::size_t size);
  // Longest command accepted, in bytes.
  static constexpr std::size_t kMaxCommandLength = 512;
};
