// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-mci: the "cdaudio" device on a terminal. One command per line on stdin, one line of
// reply per command on stdout; playback runs in real time between the lines. --probe instead
// prints what the drive makes of its disc, for a bug report.
//
//   velmora-mci [--disc IMAGE | --device PATH] [--sink auto|pulse|alsa|null] [--speed N|max]
//               [--deemphasis auto|off]
//   velmora-mci --probe [--device PATH] [--speed N|max]
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "platform/drive/CdDrive.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "platform/mci/MciCdAudio.h"
#include "tools/velmora-mci/DriveProbe.h"
#include "tools/velmora-mci/MciCommandShell.h"

namespace {

// Differs from the 0 and 1 that DriveProbe::Run returns, so a script can tell a bad command line
// from a failed probe.
constexpr int kUsageError = 2;

// An empty disc, device or speed means the option was not given. The speed stays text until it is
// parsed, after the whole command line has been read.
struct Options {
  std::string disc;
  std::string device;
  std::string sink = "auto";
  std::string speed;
  std::string deemphasis = "auto";
  bool probe = false;
};

// Writes to stderr, which keeps stdout for replies. With a null problem just the usage text
// appears; the return value lets callers leave main in one statement.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "velmora-mci: %s\n", problem);
  std::fprintf(stderr,
               "usage: velmora-mci [--disc IMAGE | --device PATH] [--sink auto|pulse|alsa|null]"
               " [--speed N|max]\n"
               "                   [--deemphasis auto|off]\n"
               "       velmora-mci --probe [--device PATH] [--speed N|max]\n"
               "Reads one command per line from stdin (\"open cdaudio\", \"play cdaudio from 3\","
               " ...)\nand prints one reply line per command. PATH is a CD drive or an image"
               " libcdio reads\n(.toc, .nrg, .cue); --probe prints what the drive finds. "
               "--deemphasis off plays\n"
               "tracks flagged as pre-emphasised as they are (auto: through the de-emphasis).\n");
  return kUsageError;
}

// Accepts "--name value" and "--name=value". Returns false when args[i] is not --name.
bool TakeValue(int argc, char** argv, int& i, std::string_view name, std::string& value,
               bool& missing) {
  const std::string_view arg = argv[i];
  if (arg == name) {
    // Returns true with i unmoved, so the caller can still name the option in its message.
    if (i + 1 >= argc) {
      missing = true;
      return true;
    }
    // Moves the caller's index onto the value, and the loop in main then steps past it.
    value = argv[++i];
    return true;
  }
  // The check for '=' right after the name keeps a longer option from matching: "--speed=8" yields
  // "8", while "--speeds=8" is refused. "--speed=" yields an empty value and does not count as
  // missing.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    bool missing = false;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(nullptr);
      return 0;
    }
    if (std::strcmp(argv[i], "--probe") == 0) {
      options.probe = true;
      continue;
    }
    // The chain stops at the first name that matches, so i advances at most once per argument. An
    // option given twice keeps its last value.
    if (TakeValue(argc, argv, i, "--disc", options.disc, missing) ||
        TakeValue(argc, argv, i, "--device", options.device, missing) ||
        TakeValue(argc, argv, i, "--sink", options.sink, missing) ||
        TakeValue(argc, argv, i, "--speed", options.speed, missing) ||
        TakeValue(argc, argv, i, "--deemphasis", options.deemphasis, missing)) {
      if (missing) return Usage((std::string(argv[i]) + " needs a value").c_str());
      continue;
    }
    return Usage((std::string("unknown argument ") + argv[i]).c_str());
  }
  // Conflicts are checked after the loop, so the order of the options makes no difference.
  if (!options.disc.empty() && !options.device.empty())
    return Usage("give --disc or --device, not both");
  if (options.sink != "auto" && options.sink != "pulse" && options.sink != "alsa" &&
      options.sink != "null")
    return Usage(("unknown sink \"" + options.sink + "\"").c_str());

  int speed = PhysicalCdDrive::kDefaultSpeed;
  // Without --speed the default stays in place. ParseSpeed turns the text into a number, with 0
  // standing for max as DriveProbe::Run expects.
  if (!options.speed.empty() && !PhysicalCdDrive::ParseSpeed(options.speed, speed))
    return Usage(("bad speed \"" + options.speed + "\" (use 1 to 99, or max)").c_str());
  if (options.deemphasis != "auto" && options.deemphasis != "off")
    return Usage(("--deemphasis takes auto or off, not \"" + options.deemphasis + "\"").c_str());
  if (options.probe && !options.disc.empty())
    return Usage("--probe looks at a drive or an image libcdio reads: give --device");

  // A drive path that is not there is a mistake; a drive without a disc is not.
  PhysicalCdDrive::Options driveOptions;
  driveOptions.speed = speed;
  if (!options.device.empty()) {
    // F_OK tests for existence only, so a path that exists but can't be opened gets past this
    // point. With no --device the path stays empty and both checks are skipped.
    if (::access(options.device.c_str(), F_OK) != 0) {
      std::fprintf(stderr, "velmora-mci: no such device: %s\n", options.device.c_str());
      return kUsageError;
    }
    std::string error;
    if (!PhysicalCdDrive::DriverFor(options.device, driveOptions.driver, error)) {
      std::fprintf(stderr, "velmora-mci: %s\n", error.c_str());
      return kUsageError;
    }
  }
  if (options.probe) {
    // Trouble goes into the report, not onto stderr.
    driveOptions.report = [](const std::string&) {};
    // Has to be worked out before the next line moves driveOptions away.
    const bool image = driveOptions.driver != DRIVER_DEVICE;
    PhysicalCdDrive drive(options.device, std::move(driveOptions));
    // The probe runs straight through and returns its result as the exit code, with no Qt
    // application or event loop.
    return DriveProbe::Run(drive, speed, image, stdout);
  }

  // Must exist before the shell below, whose QSocketNotifier needs the application's event
  // dispatcher.
  QCoreApplication app(argc, argv);

  // Declared ahead of the engine and the device, which hold on to it: locals are destroyed in
  // reverse order, so the shell goes first and the drive outlasts its users.
  std::unique_ptr<CdDrive> drive;
  if (!options.disc.empty()) {
    std::string error;
    // A null result means the image could not be used, and error then holds the reason.
    drive = CueImageDrive::Open(options.disc, error);
    if (!drive) {
      std::fprintf(stderr, "velmora-mci: cannot use the disc image: %s\n", error.c_str());
      return kUsageError;
    }
  } else {
    drive = std::make_unique<PhysicalCdDrive>(options.device, std::move(driveOptions));
  }

  SystemClock clock;
  std::string warning;  // already on stderr when set
  PlaybackEngine engine(*drive, OpenAudioSink(options.sink, warning, clock), clock);
  // The value has already been checked, so anything but "off" is "auto" here.
  engine.SetDeemphasis(options.deemphasis != "off");
  MciCdAudio mci(*drive, engine);

  // Runs at the end of the input. It stops playback before closing the device, passes no reply
  // buffer because nobody reads the answers, and then ends the event loop.
  MciCommandShell shell(mci, STDIN_FILENO, stdout, [&] {
    mci.sendString("stop cdaudio", nullptr, 0);
    mci.sendString("close cdaudio", nullptr, 0);
    QCoreApplication::quit();
  });
  // Commands are read from inside this loop, so it must be running for input to be handled and for
  // quit() to take effect.
  return app.exec();
}
