// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the three queries a player's once-a-second poll sends while a disc plays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MciRig.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/mci/MciCdAudio.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

void Expect(unsigned code) {
  if (code != 0) std::abort();
}

void Poll(Mci& mci, char (&reply)[64]) {
  Expect(mci.sendString("status cdaudio media present", reply, sizeof reply));
  Expect(mci.sendString("status cdaudio mode", reply, sizeof reply));
  Expect(mci.sendString("status cdaudio current track", reply, sizeof reply));
  benchmark::DoNotOptimize(reply);
}

void StartPlaying(Mci& mci) {
  Expect(mci.sendString("open cdaudio shareable", nullptr, 0));
  Expect(mci.sendString("set cdaudio time format tmsf", nullptr, 0));
  Expect(mci.sendString("play cdaudio from 2", nullptr, 0));
}

// A cue+bin image played in real time: the engine's thread reads and paces while we poll.
void BM_PollWhilePlayingImage(benchmark::State& state) {
  TempFolder folder("mci-bench");
  DiscImageWriter::Spec layout;
  layout.tracks = {{.sectors = 1500}, {.sectors = 3000}, {.sectors = 3000}};  // 100 s
  std::string error;
  const std::string cue = DiscImageWriter::Write(layout, folder.Path(), error);
  std::unique_ptr<CueImageDrive> drive = cue.empty() ? nullptr : CueImageDrive::Open(cue, error);
  if (!drive) {
    state.SkipWithError(error.c_str());
    return;
  }
  SystemClock clock;
  PlaybackEngine engine(*drive, std::make_unique<NullSink>(clock), clock);
  MciCdAudio mci(*drive, engine);
  StartPlaying(mci);
  char reply[64];
  for (auto _ : state) Poll(mci, reply);
  Expect(mci.sendString("status cdaudio mode", reply, sizeof reply));
  state.SetLabel(reply);  // "playing" unless the disc ran out
}
BENCHMARK(BM_PollWhilePlayingImage);

// The same over the in-memory drive, time standing still: the device's own share.
void BM_PollWhilePlayingFake(benchmark::State& state) {
  MciRig rig(MemoryCdDrive::MakeToc({20665, 13500, 2260, 15000, 15000, 15000, 15000, 15000}));
  StartPlaying(rig.mci);
  char reply[64];
  for (auto _ : state) Poll(rig.mci, reply);
}
BENCHMARK(BM_PollWhilePlayingFake);

}  // namespace

BENCHMARK_MAIN();
