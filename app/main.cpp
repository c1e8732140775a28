// SPDX-License-Identifier: GPL-3.0-or-later
// Velmora: start-up of the program.
#include <xcb/xcb.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/DiscNamesLink.h"
#include "app/FaceAccessLink.h"
#include "app/HeapArenas.h"
#include "app/LaunchHandOver.h"
#include "app/MediaControlBridge.h"
#include "app/PlatformStack.h"
#include "app/PlayerServices.h"
#include "app/SkinPaths.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "desktop/LaunchReceiver.h"
#include "desktop/MprisService.h"
#include "desktop/SingleInstance.h"
#include "names/NamesModule.h"
#include "platform/drive/CdDrive.h"
#include "platform/shell/QtShellNotify.h"
#include "platform/vcl/AfterFirstPaint.h"
#include "platform/vcl/Catalogues.h"
#include "platform/vcl/TApplication.h"
#include "windows/TPlayListForm.h"

namespace {

// A window that does not paint (it starts hidden) still gets its sound this soon.
constexpr int kConnectSoundAtTheLatestMs = 500;
constexpr int kGiveBackHeapMs = 60 * 1000;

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

// Without an address in the environment and no bus at the usual place, libdbus would start a
// bus of its own for the X display; a desktop session always has one of the two.
bool sessionBusConfigured() {
  if (isSet("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && QFileInfo::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

LaunchRequest launchRequest(const CommandLine& cl) {
  LaunchRequest r;
  // The running player has a working folder of its own.
  if (!cl.disc.empty())
    r.disc = QFileInfo(QString::fromLocal8Bit(cl.disc.c_str())).absoluteFilePath();
  r.device = QString::fromLocal8Bit(cl.device.c_str());
  r.play = cl.AsksToPlay();
  return r;
}

// The skin the command line names, in the place of the built-in one.
void applyStartSkin(const std::string& path) {
  const QFileInfo skin(QString::fromLocal8Bit(path.c_str()));
  if (!skin.exists()) {
    std::fprintf(stderr, "velmora: %s does not exist; starting with the built-in skin\n",
                 path.c_str());
    return;
  }
  // A folder or an archive, as the chooser applies it; one that cannot be used leaves the
  // built-in skin in place.
  try {
    SkinPaths::Apply(*Form1, skin.absoluteFilePath());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora: cannot use the skin %s: %s\n", path.c_str(), e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  HeapArenas::ShareOne();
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
  // One player per session: a launch while one runs hands its request over and ends.
  QDBusConnection bus = sessionBusConfigured() ? QDBusConnection::sessionBus()
                                               : QDBusConnection(QStringLiteral("velmora-no-bus"));
  const SingleInstance::Outcome instance =
      SingleInstance::Start(bus, cl.newInstance, launchRequest(cl));
  if (instance.role == SingleInstance::Role::HandedOff) {
    if (instance.message.isEmpty()) return 0;
    std::fprintf(stderr, "velmora: %s\n", qPrintable(instance.message));
    return 2;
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
  // Said once the launch is sure to become a player.
  if (!instance.message.isEmpty())
    std::fprintf(stderr, "velmora: %s\n", qPrintable(instance.message));
  platform.StartSound(cl);

  // On X11 the windows' few changed pixels a second go to the server in the request itself:
  // a shared-memory image costs a round trip and a completion event per flush, which for
  // these small windows is more than the copy it saves (about a sixth of the player's CPU
  // while it plays). A user's own setting is kept.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication qapp(argc, argv);
  // Hidden to the tray, the main window is not "the last window": closing another window
  // must not end the program. Closing the main window ends it (TForm1::closeEvent).
  QApplication::setQuitOnLastWindowClosed(false);
  // The user's language, before the first window is built; stderr stays English.
  Catalogues::InstallForSystem();
  platform.Finish();
  int status = 0;
  {
    TApplication application;
    QtShellNotify shell;
    Services.mci = platform.MciDevice();
    Services.aux = platform.Aux();
    Services.shell = &shell;
    Services.arguments = cl.arguments;
    Services.switchDrive = [&platform](const std::string& disc, const std::string& device,
                                       std::string& why, const std::function<void()>& stop) {
      return platform.SwitchDrive(disc, device, why, stop);
    };
    Services.scale = cl.scale;
    status = Startup::Run([&] {
      if (!cl.skin.empty()) applyStartSkin(cl.skin);
      // The disc's names: its own at once, looked up once the window is up (the network code
      // is loaded then), unless --no-lookup.
      DiscNamesLink names(*Form1->audioCD, [&platform](CdToc& toc, CdText& text) {
        CdDrive* drive = platform.Drive();
        if (!drive || !drive->ReadToc(toc)) return false;
        text = drive->ReadCdText();
        return true;
      });
      names.OnNamesChanged = [] {
        Form1->UpdateTitle();
        if (PlayListForm) PlayListForm->RetitleTracks();
        emit Form1->Refreshed();
      };
      Form1->BeforeRefresh = [&names] { names.Refresh(); };
      QObject namesContext;  // a lookup loaded after the link has gone is not attached
      names.Refresh();
      AfterFirstPaint lookNamesUp(
          [&names, &namesContext, noLookup = cl.noLookup] {
            if (noLookup) return;
            NamesModule::MakeInBackground(
                &namesContext, [&names](std::unique_ptr<DiscNames> lookup, const std::string& why) {
                  if (!lookup)
                    std::fprintf(stderr, "velmora: disc names are off: %s\n", why.c_str());
                  names.Attach(std::move(lookup));
                });
          },
          kConnectSoundAtTheLatestMs);
      MediaControlBridge media(*Form1);
      media.SetNames(&names);
      // The keyboard's focus over the face, and the face for a screen reader when one asks.
      FaceAccessLink access(*Form1);
      std::unique_ptr<MprisService> mpris;
      std::unique_ptr<LaunchReceiver> receiver;
      if (instance.role != SingleInstance::Role::NoBus) {
        QString why;
        mpris = std::make_unique<MprisService>(media, bus, QStringLiteral(VELMORA_APP_ID));
        receiver = std::make_unique<LaunchReceiver>(bus, [&receiver](const LaunchRequest& r) {
          return LaunchHandOver::Take(*Form1, r, [&receiver] { receiver->AnswerNow(); });
        });
        if (!mpris->Register(why) || !receiver->Register(why))
          std::fprintf(stderr, "velmora: media control is off: %s\n", qPrintable(why));
      }
      // The sound output connects once the window is up: the sound libraries and the server's
      // round trips then do not slow the first paint.
      AfterFirstPaint connectSound([&platform] { platform.ConnectSound(); },
                                   kConnectSoundAtTheLatestMs);
      // Free heap pages go back to the system once a minute: the player runs for days.
      QTimer giveBack;
      QObject::connect(&giveBack, &QTimer::timeout, [] { HeapArenas::GiveBackFree(); });
      giveBack.start(kGiveBackHeapMs);
      const int loopStatus = Application->Run();
      Form1->BeforeRefresh = nullptr;
      return loopStatus;
    });
  }
  platform.Close();
  // Everything of ours has ended: the windows, the settings, the sound output, the drive.
  // Qt's Wayland client can hang for good in its own teardown (its event thread waits in
  // wl_display_read_events for a read that the main thread prepared and never makes), which
  // leaves a player without a window holding the session's player name. What it would close,
  // the kernel closes.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
