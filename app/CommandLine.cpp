#include "app/CommandLine.h"

#include <array>

namespace {

struct ValueOption {
  const char* name;
  std::string CommandLine::*field;
};
constexpr std::array<ValueOption, 4> kValueOptions = {{
    {"--disc", &CommandLine::disc},
    {"--device", &CommandLine::device},
    {"--sink", &CommandLine::sink},
    {"--scale", &CommandLine::scaleText},
}};
constexpr std::array<const char*, 4> kScales = {"1", "2", "3", "4"};
constexpr std::array<const char*, 4> kSinks = {"auto", "pulse", "alsa", "null"};

}  // namespace

CommandLine CommandLine::Parse(int argc, const char* const* argv) {
  CommandLine cl;
  bool discGiven = false, deviceGiven = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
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
    bool matched = false;
    for (const ValueOption& o : kValueOptions) {
      const std::string name = o.name;
      std::string value;
      if (a == name) {
        if (i + 1 >= argc) {
          cl.error = name + " needs a value";
          return cl;
        }
        value = argv[++i];
      } else if (a.rfind(name + "=", 0) == 0) {
        value = a.substr(name.size() + 1);
      } else {
        continue;
      }
      if (value.empty()) {
        cl.error = name + " needs a value";
        return cl;
      }
      cl.*o.field = value;
      if (name == "--disc") discGiven = true;
      if (name == "--device") deviceGiven = true;
      matched = true;
      break;
    }
    if (!matched) cl.arguments.push_back(a);
  }
  if (discGiven && deviceGiven) cl.error = "--disc and --device cannot be used together";
  bool sinkKnown = false;
  for (const char* s : kSinks) sinkKnown = sinkKnown || cl.sink == s;
  if (cl.error.empty() && !sinkKnown)
    cl.error = "unknown sink \"" + cl.sink + "\" (use auto, pulse, alsa or null)";
  if (!cl.scaleText.empty()) {
    for (std::size_t i = 0; i < kScales.size(); ++i)
      if (cl.scaleText == kScales[i]) cl.scale = static_cast<int>(i) + 1;
    if (cl.error.empty() && cl.scale == 0)
      cl.error = "--scale takes 1, 2, 3 or 4, not \"" + cl.scaleText + "\"";
  }
  return cl;
}

const char* CommandLine::Usage() {
  return "usage: velmora [--disc IMAGE.cue | --device PATH] [--sink auto|pulse|alsa|null]\n"
         "               [--scale N] [--help] [--version] [ARG ...]\n"
         "\n"
         "  --disc IMAGE   play a disc image (a cue sheet and the files it names)\n"
         "  --device PATH  use this CD drive (default: the system's default drive)\n"
         "  --sink KIND    where the sound goes: the sound server, ALSA, or nowhere\n"
         "                 (default auto: the first of these that opens)\n"
         "  --scale N      draw the main window N times as large, 1 to 4 (default: the\n"
         "                 screen's scale rounded to a whole number)\n"
         "  ARG            an argument containing PLAY in any letter case (play, /Play,\n"
         "                 autoplay) starts the disc from track 1\n";
}
