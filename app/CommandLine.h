#pragma once

#include <string>
#include <vector>

// velmora [--disc IMAGE | --device PATH] [--sink auto|pulse|alsa|null] [--scale N] [--help]
//         [--version] [ARG ...]
// Our options and their values are taken out; every other argument is kept, in order, for the
// main window's "PLAY" scan. "--" ends the options.
struct CommandLine {
  std::string disc;
  std::string device;
  std::string sink = "auto";
  int scale = 0;  // --scale N: the main window's face scale, 1 to 4 (0: from the screen)
  bool help = false;
  bool version = false;
  std::vector<std::string> arguments;
  std::string scaleText;  // the value given to --scale, as written
  std::string error;      // set when the line cannot be used; say it and exit 2

  static CommandLine Parse(int argc, const char* const* argv);
  static const char* Usage();
};
