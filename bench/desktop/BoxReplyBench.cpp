// SPDX-License-Identifier: GPL-3.0-or-later
// How long a media-control client waits for the player while a drive-error box is open: the
// command that opens the box and a command sent while it is open, against a property read with
// no box (the floor: one round trip through the bus). Each iteration opens the box once. The
// waits are wall-clock nanoseconds (what the caller sees); the benchmark's own time is the
// process's CPU time, all threads. A wait of 100 ms or more fails the run: the program exits 1,
// as it does when the private bus does not run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/MediaControlBridge.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "cd/TAudioCD.h"
#include "desktop/MprisService.h"
#include "desktop/SingleInstance.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/TApplication.h"
#include "tests/desktop/PrivateBus.h"
#include "tests/support/FakePlayerServices.h"

namespace {

constexpr std::int64_t kLimitNs = 100'000'000;
constexpr int kBoxGivesUpMs = 5000;
constexpr unsigned kNotReady = 1001;

std::int64_t wallNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

QDBusMessage call(const char* interface, const char* method, const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(
      QString::fromLatin1(SingleInstance::kBusName), QStringLiteral("/org/mpris/MediaPlayer2"),
      QString::fromLatin1(interface), QString::fromLatin1(method));
  m.setArguments(args);
  return m;
}

// The player on a private bus, its drive refusing to play, its boxes open until closed.
struct Player {
  Player() : client(QString()), server(QString()) {
    if (!bus.Running()) return;
    server = bus.Connect(QStringLiteral("bench-server"));
    client = bus.Connect(QStringLiteral("bench-client"));
    services.Install();
    Startup::CreateForm(Form1, "TForm1");
    services.mci.InsertDisc(3, "04:35:00");
    Form1->audioCD->Poll(nullptr);
    services.mci.failures["play cdaudio from 1"] = kNotReady;
    bridge = std::make_unique<MediaControlBridge>(*Form1);
    mpris = std::make_unique<MprisService>(*bridge, server, QStringLiteral("velmora.bench"));
    QString why;
    ready = mpris->Register(why) &&
            server.registerService(QString::fromLatin1(SingleInstance::kBusName));
    SetMessageBoxHook([this](const std::string&, const std::string&, unsigned) {
      QEventLoop loop;
      closeBox = [&loop] { loop.quit(); };
      QTimer::singleShot(kBoxGivesUpMs, &loop, &QEventLoop::quit);
      if (whileOpen) whileOpen();
      loop.exec();
      closeBox = nullptr;
      return IDCANCEL;
    });
  }
  ~Player() {
    mpris.reset();
    bridge.reset();
    if (Form1) Startup::DestroyForms();
    services.Uninstall();
  }

  // Sends the call; `done` runs with the wall time its reply took.
  void Send(const QDBusMessage& m, std::function<void(std::int64_t)> done) {
    const std::int64_t t0 = wallNow();
    auto* watcher = new QDBusPendingCallWatcher(client.asyncCall(m, 3 * kBoxGivesUpMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, t0, done = std::move(done)] {
                       done(wallNow() - t0);
                       watcher->deleteLater();
                     });
  }
  void SpinUntil(const bool& flag) {
    while (!flag) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  PrivateBus bus;
  QDBusConnection client, server;
  FakePlayerServices services;
  std::unique_ptr<MediaControlBridge> bridge;
  std::unique_ptr<MprisService> mpris;
  bool ready = false;
  std::function<void()> closeBox;
  std::function<void()> whileOpen;
};

Player* player = nullptr;
bool failed = false;

void fail(benchmark::State& state, const std::string& why) {
  failed = true;
  state.SkipWithError(why.c_str());
}

void BM_RepliesWhileABoxIsOpenVsARead(benchmark::State& state) {
  if (!player || !player->ready) {
    fail(state, player && !player->bus.Running() ? "no private bus: " + player->bus.Why()
                                                 : "the player did not register on the bus");
    return;
  }
  Player& p = *player;
  std::int64_t readNs = 0, openingNs = 0, refusedNs = 0, worstNs = 0;
  for (auto _ : state) {
    bool read = false;
    p.Send(call("org.freedesktop.DBus.Properties", "Get",
                {QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Volume")}),
           [&](std::int64_t ns) {
             readNs += ns;
             read = true;
           });
    p.SpinUntil(read);

    // Play opens the drive's error box; Next is sent while it is open. The box closes when
    // both have their replies (or gives up after five seconds).
    bool opening = false, refused = false;
    auto closeWhenBoth = [&] {
      if (opening && refused && p.closeBox) p.closeBox();
    };
    p.whileOpen = [&] {
      p.Send(call("org.mpris.MediaPlayer2.Player", "Next"), [&](std::int64_t ns) {
        refusedNs += ns;
        worstNs = std::max(worstNs, ns);
        refused = true;
        closeWhenBoth();
      });
    };
    p.Send(call("org.mpris.MediaPlayer2.Player", "Play"), [&](std::int64_t ns) {
      openingNs += ns;
      worstNs = std::max(worstNs, ns);
      opening = true;
      closeWhenBoth();
    });
    p.SpinUntil(opening);
    p.SpinUntil(refused);
    p.whileOpen = nullptr;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_no_box_ns"] = readNs / n;
  state.counters["box_opening_command_ns"] = openingNs / n;
  state.counters["command_while_open_ns"] = refusedNs / n;
  state.counters["worst_ns"] = static_cast<double>(worstNs);
  if (worstNs >= kLimitNs) fail(state, "a reply took 100 ms or more");
}
BENCHMARK(BM_RepliesWhileABoxIsOpenVsARead)->MeasureProcessCPUTime()->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TApplication application;
  benchmark::Initialize(&argc, argv);
  {
    Player p;
    player = &p;
    benchmark::RunSpecifiedBenchmarks();
    player = nullptr;
  }
  benchmark::Shutdown();
  return failed ? 1 : 0;
}
