// Velmora: start-up of the program.
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "app/CommandLine.h"
#include "app/PlatformStack.h"
#include "app/PlayerServices.h"
#include "app/Startup.h"
#include "platform/shell/QtShellNotify.h"
#include "platform/vcl/TApplication.h"

namespace {

bool isSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Qt aborts when it finds no display; say it in one line instead.
bool displayAvailable() {
  if (isSet("QT_QPA_PLATFORM") || isSet("WAYLAND_DISPLAY")) return true;
  if (!isSet("DISPLAY")) return false;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool ok = c && !xcb_connection_has_error(c);
  if (c) xcb_disconnect(c);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine cl = CommandLine::Parse(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "velmora: %s\n\n%s", cl.error.c_str(), CommandLine::Usage());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLine::Usage(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("velmora %s\n", VELMORA_VERSION);
    return 0;
  }
  // Reaching the X server takes a round trip; it overlaps opening the drive.
  std::future<bool> display = std::async(std::launch::async, displayAvailable);
  // The drive and the sound output first: a disc image that cannot be used is reported
  // before any window appears.
  PlatformStack platform;
  std::string error;
  const bool opened = platform.Open(cl, error);
  if (!display.get()) {
    std::fputs("velmora: no display available (set DISPLAY or run under a desktop session)\n",
               stderr);
    return 1;
  }

  if (!opened) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 2;
  }
  platform.StartSound(cl);

  QApplication qapp(argc, argv);
  // Hidden to the tray, the main window is not "the last window": closing another window
  // must not end the program. Closing the main window ends it (TForm1::closeEvent).
  QApplication::setQuitOnLastWindowClosed(false);
  platform.Finish();
  TApplication application;
  QtShellNotify shell;
  Services.mci = platform.MciDevice();
  Services.aux = platform.Aux();
  Services.shell = &shell;
  Services.arguments = cl.arguments;
  Services.scale = cl.scale;
  return Startup::Run();
}
