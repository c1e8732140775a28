// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One entry of the disc table; entry i stands for track i + 1.
struct TTrack {
  std::string title;     // "Track" and the decimal number: Track1, Track12
  int totalSeconds = 0;  // minutes * 60 + seconds
  int minutes = 0;
  int seconds = 0;
  bool played = false;   // started or picked in the current shuffle cycle
  bool selected = true;  // part of the play list's selection
};
