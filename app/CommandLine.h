// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// velmora [--disc IMAGE | --device PATH] [--sink auto|pulse|alsa|null] [--skin PATH]
//         [--speed N|max] [--scale N] [--new-instance] [--no-lookup]
//         [--deemphasis auto|off] [--help] [--version] [ARG ...]
// Our options and their values are taken out; every other argument is kept, in order, for the
// main window's "PLAY" scan. "--" ends the options. What a desktop passes on a disc insert, a
// device path (/dev/sr0) or a cdda:// location, stands for --device.
struct CommandLine {
  std::string disc;
  std::string device;
  std::string sink = "auto";
  std::string skin;                 // a skin to start with instead of the built-in one
  std::string speed;                // --speed as given; empty: the drive's default
  std::string deemphasis = "auto";  // --deemphasis: auto (flagged tracks de-emphasised) or off
  bool newInstance = false;         // run beside a running player instead of handing over to it
  bool noLookup = false;            // --no-lookup: never ask the network for the disc's names
  int scale = 0;  // --scale N: the main window's face scale, 1 to 4 (0: from the screen)
  bool help = false;
  bool version = false;
  std::vector<std::string> arguments;
  std::string scaleText;  // the value given to --scale, as written
  std::string error;      // set when the line cannot be used; say it and exit 2

  static CommandLine Parse(int argc, const char* const* argv);
  // Whether an argument contains PLAY in any letter case.
  bool AsksToPlay() const;
  static const char* Usage();
};
