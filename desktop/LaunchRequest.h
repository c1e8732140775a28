// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a launch of the program asks of the player that is already running.
struct LaunchRequest {
  QString disc;       // a disc image to switch to (an absolute path), or empty
  QString device;     // a drive to switch to, or empty
  bool play = false;  // an argument contained PLAY: start the disc from track 1
};
