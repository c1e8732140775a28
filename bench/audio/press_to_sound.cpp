// SPDX-License-Identifier: GPL-3.0-or-later
// Press-to-sound: from the command to the first frame on the sink's monitor, the player (its
// output connected, as the window's is once it is up) against paplay of the same audio on the
// same private server, in interleaved tries; with a 20 ms recorder on the monitor and without.
// Also how far the first frame heard is from the one asked for.
//   press_to_sound [tries] [pulseaudio|pipewire|both]
// Without the recorder a PulseAudio monitor hands frames over before they sound and misses a
// new stream's head (it remixes the device buffer to start it): those figures say little.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "platform/drive/CueImageDrive.h"
#include "tests/audio/MonitorRecorder.h"
#include "tests/audio/PrivatePulseServer.h"
#include "tests/audio/ToneDisc.h"

namespace {

using namespace std::chrono_literals;
using Kind = PrivatePulseServer::Kind;
using Clock = std::chrono::steady_clock;

struct Try {
  double latencyMs = -1;  // command to the first frame on the monitor
  double headMs = -1;     // how much of the start was missing
};

double Median(std::vector<double> v) {
  v.erase(std::remove(v.begin(), v.end(), -1.0), v.end());
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Starts the ears, runs start() at t0, listens for a second, and finds the first frame.
template <class Start, class Finish>
Try Measure(const ToneDisc& disc, bool recorder, Start start, Finish finish) {
  MonitorRecorder ears;
  std::string why;
  if (!ears.Start(std::string(PrivatePulseServer::kSink) + ".monitor",
                  MonitorRecorder::Mode::Record, recorder ? 20 : 100, recorder, false, why)) {
    std::fprintf(stderr, "press_to_sound: %s\n", why.c_str());
    return {};
  }
  std::this_thread::sleep_for(300ms);
  const auto t0 = Clock::now();
  start();
  std::this_thread::sleep_for(1200ms);
  finish();
  std::this_thread::sleep_for(300ms);
  ears.Stop();
  const auto heard = disc.Stretches(ears.Samples());
  if (heard.empty()) return {};
  Try t;
  t.latencyMs =
      std::chrono::duration<double, std::milli>(ears.TimeOf(heard[0].recFrom) - t0).count();
  t.headMs = heard[0].discFrom * 1000.0 / ToneDisc::kRate;
  return t;
}

int Run(Kind kind, int tries) {
  PrivatePulseServer server(kind);
  std::string why;
  if (!server.Start(why)) {
    std::printf("%s: skipped (%s)\n", PrivatePulseServer::KindName(kind), why.c_str());
    return 0;
  }
  const ToneDisc disc({150});
  const std::string cue = disc.Write(server.Dir());
  std::unique_ptr<CueImageDrive> drive = CueImageDrive::Open(cue, why);
  if (!drive) {
    std::fprintf(stderr, "press_to_sound: %s\n", why.c_str());
    return 1;
  }
  SystemClock clock;
  std::string warning;
  std::unique_ptr<AudioSink> sink = OpenAudioSink("pulse", warning, clock);
  sink->AwaitFirstAttempt(10000);
  PlaybackEngine engine(*drive, std::move(sink), clock);
  std::this_thread::sleep_for(500ms);

  for (bool recorder : {true, false}) {
    std::vector<double> player, paplay, playerHead, paplayHead;
    for (int i = 0; i < tries; ++i) {
      const Try p = Measure(
          disc, recorder, [&] { engine.Play(0, 150); }, [&] { engine.Stop(); });
      pid_t pid = -1;
      const Try q = Measure(
          disc, recorder,
          [&] {
            pid = server.Spawn({"paplay", server.Dir() + "/tones.wav"}, "/dev/null");
          },
          [&] { PrivatePulseServer::Finish(pid, SIGINT); });
      player.push_back(p.latencyMs);
      playerHead.push_back(p.headMs);
      paplay.push_back(q.latencyMs);
      paplayHead.push_back(q.headMs);
    }
    std::printf(
        "%-10s %-22s player %6.1f ms (first frame %5.1f ms in)   paplay %6.1f ms "
        "(%5.1f ms in)   medians of %d\n",
        PrivatePulseServer::KindName(kind), recorder ? "20 ms recorder" : "no low-latency client",
        Median(player), Median(playerHead), Median(paplay), Median(paplayHead), tries);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int tries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string which = argc > 2 ? argv[2] : "both";
  int rc = 0;
  if (which != "pipewire") rc |= Run(Kind::PulseAudio, tries);
  if (which != "pulseaudio") rc |= Run(Kind::PipeWire, tries);
  return rc;
}
