// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <array>

#include "app/AnsiText.h"

namespace {

// Turns the argument vector into a CommandLine in one pass from left to right, then checks the
// collected values together. Options that take a value go through a table pairing each name with
// the string member it fills, so one loop serves them all. A missing value ends the pass at once,
// and the checks after it keep the first error they find. Arguments that no rule takes are kept in
// order, and AsksToPlay searches them afterwards.
struct ValueOption {
  const char* name;
  std::string CommandLine::*field;
};
// The array size is written out: a further row does not compile until it is raised, and a size
// larger than the rows would leave a null name for Parse to read.
constexpr std::array<ValueOption, 7> kValueOptions = {{
    {"--disc", &CommandLine::disc},
    {"--device", &CommandLine::device},
    {"--sink", &CommandLine::sink},
    {"--skin", &CommandLine::skin},
    {"--speed", &CommandLine::speed},
    {"--scale", &CommandLine::scaleText},
    {"--deemphasis", &CommandLine::deemphasis},
}};
// The position gives the scale (index 0 is "1"), so the order matters. Values are compared as
// text, so "02" is refused.
constexpr std::array<const char*, 4> kScales = {"1", "2", "3", "4"};
constexpr std::array<const char*, 4> kSinks = {"auto", "pulse", "alsa", "null"};

// The drive a desktop names on a disc insert: a device path, or a cdda:// location
// (cdda://sr0, cdda:///dev/sr0); empty when the argument is neither.
std::string insertedDrive(const std::string& a) {
  static const std::string kCdda = "cdda://";
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  if (a.rfind("/dev/", 0) == 0) return a;
  if (a.rfind(kCdda, 0) != 0) return {};
  std::string rest = a.substr(kCdda.size());
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty()) return {};
  return rest.front() == '/' ? rest : "/dev/" + rest;
}

}  // namespace

CommandLine CommandLine::Parse(int argc, const char* const* argv) {
  CommandLine cl;
  bool discGiven = false, deviceGiven = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    // A null entry is read as an empty argument, which matches no option and ends up in arguments.
    const std::string a = argv[i] ? argv[i] : "";
    // After "--" even "--help" or "/dev/sr0" is kept as a plain argument.
    if (optionsEnded) {
      cl.arguments.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      cl.help = true;
      continue;
    }
    if (a == "--version") {
      cl.version = true;
      continue;
    }
    if (a == "--new-instance") {
      cl.newInstance = true;
      continue;
    }
    if (a == "--no-lookup") {
      cl.noLookup = true;
      continue;
    }
    // Counts as --device for the conflict check below, so "--disc a.cue /dev/sr0" is refused too.
    // A path that follows a value option never gets here, because that option has already consumed
    // it.
    if (const std::string drive = insertedDrive(a); !drive.empty()) {
      cl.device = drive;
      deviceGiven = true;
      continue;
    }
    bool matched = false;
    for (const ValueOption& o : kValueOptions) {
      const std::string name = o.name;
      std::string value;
      if (a == name) {
        if (i + 1 >= argc) {
          cl.error = name + " needs a value";
          return cl;
        }
        // The increment consumes the next argument whatever it looks like: "--skin --help" makes
        // the skin "--help" and shows no help.
        value = argv[++i];
      } else if (a.rfind(name + "=", 0) == 0) {
        // The extra 1 skips the equals sign: "--speed=8" gives "8".
        value = a.substr(name.size() + 1);
      } else {
        // Goes on to the next table row, not to the next argument.
        continue;
      }
      // "--speed=" is refused here because an empty speed or scaleText means "not given" to the
      // checks below.
      if (value.empty()) {
        cl.error = name + " needs a value";
        return cl;
      }
      // A repeated option overwrites the earlier value, so the last one wins.
      cl.*o.field = value;
      if (name == "--disc") discGiven = true;
      if (name == "--device") deviceGiven = true;
      matched = true;
      break;
    }
    // An unknown option such as "--foo" lands here as well and raises no error.
    if (!matched) cl.arguments.push_back(a);
  }
  // Needs no test of error: the only earlier errors return straight from the loop.
  if (discGiven && deviceGiven) cl.error = "--disc and --device cannot be used together";
  bool sinkKnown = false;
  for (const char* s : kSinks) sinkKnown = sinkKnown || cl.sink == s;
  if (cl.error.empty() && !sinkKnown)
    cl.error = "unknown sink \"" + cl.sink + "\" (use auto, pulse, alsa or null)";
  if (cl.error.empty() && cl.deemphasis != "auto" && cl.deemphasis != "off")
    cl.error = "--deemphasis takes auto or off, not \"" + cl.deemphasis + "\"";
  // The drive's own rule (PhysicalCdDrive::ParseSpeed), checked before any window.
  const bool speedNumber = cl.speed.size() <= 2 &&
                           cl.speed.find_first_not_of("0123456789") == std::string::npos &&
                           cl.speed.find_first_not_of('0') != std::string::npos;
  // "8" and "08" pass; "0" and "00" fail for having no other digit, "100" for its length. An empty
  // speed means the option was not given.
  if (cl.error.empty() && !cl.speed.empty() && cl.speed != "max" && !speedNumber)
    cl.error = "bad speed \"" + cl.speed + "\" (use 1 to 99, or max)";
  if (!cl.scaleText.empty()) {
    for (std::size_t i = 0; i < kScales.size(); ++i)
      if (cl.scaleText == kScales[i]) cl.scale = static_cast<int>(i) + 1;
    // Tested only when --scale was given, since a scale of 0 is otherwise the valid "from the
    // screen".
    if (cl.error.empty() && cl.scale == 0)
      cl.error = "--scale takes 1, 2, 3 or 4, not \"" + cl.scaleText + "\"";
  }
  return cl;
}

bool CommandLine::AsksToPlay() const {
  // Each argument is copied, so the upper-casing leaves the stored ones as typed. The search is
  // for a substring: "/Play" matches, and so does "display".
  for (std::string a : arguments) {
    AnsiText::UpperAsciiInPlace(a);
    if (a.find("PLAY") != std::string::npos) return true;
  }
  return false;
}

const char* CommandLine::Usage() {
  return "usage: velmora [--disc IMAGE.cue | --device PATH] [--sink auto|pulse|alsa|null]\n"
         "               [--skin PATH] [--speed N|max] [--scale N] [--new-instance]\n"
         "               [--no-lookup] [--deemphasis auto|off] [--help] [--version]\n"
         "               [ARG ...]\n"
         "\n"
         "  --disc IMAGE   play a disc image (a cue sheet and the files it names)\n"
         "  --device PATH  use this CD drive (default: the system's default drive), or a\n"
         "                 disc image libcdio reads itself (.toc, .nrg, .cue)\n"
         "  --sink KIND    where the sound goes: the sound server, ALSA, or nowhere\n"
         "                 (default auto: the first of these that opens)\n"
         "  --skin PATH    start with this skin (a folder, .wsz or .zip) instead of the\n"
         "                 built-in one\n"
         "  --speed N|max  the drive's read speed while playing (default 4, quiet);\n"
         "                 max leaves the drive's speed alone\n"
         "  --new-instance start a player of its own even when one is running (otherwise\n"
         "                 the running player takes the disc and the PLAY argument)\n"
         "  --no-lookup    never look the disc's names and cover up on the internet\n"
         "                 (MusicBrainz); the disc's own names (CD-Text) still show\n"
         "  --deemphasis auto|off\n"
         "                 auto (the default) plays the tracks a disc flags as pre-emphasised\n"
         "                 through the de-emphasis curve, as a CD player does; off plays\n"
         "                 them as they are (for a disc flagged wrongly)\n"
         "  --scale N      draw the main window N times as large, 1 to 4 (default: the\n"
         "                 screen's scale rounded to a whole number)\n"
         "  ARG            an argument containing PLAY in any letter case (play, /Play,\n"
         "                 autoplay) starts the disc from track 1; a device path or a\n"
         "                 cdda:// location (what desktops pass on a disc insert) is --device\n";
}
