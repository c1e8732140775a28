// SPDX-License-Identifier: GPL-3.0-or-later
// The once-a-second poll while a disc plays, against the real "cdaudio" device over a
// generated image: three queries and the OnChange call.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "tests/cd/CdImageRig.h"

namespace {

void BM_PollWhilePlaying(benchmark::State& state) {
  CdImageRig rig(10, 60);
  if (!rig.cd) {
    state.SkipWithError(rig.Error().c_str());
    return;
  }
  rig.Tick();  // reads the table
  if (!rig.cd->mediaPresent || !rig.cd->PlayCurrent()) {
    state.SkipWithError("the image did not play");
    return;
  }
  rig.Second();
  for (auto _ : state) rig.Tick();
  // The clock stands still, so every poll sees the same playing track and changes nothing.
  if (!rig.cd->playing || rig.cd->currentTrack != 1) state.SkipWithError("playback changed");
}
BENCHMARK(BM_PollWhilePlaying);

void BM_PollWithoutDisc(benchmark::State& state) {
  CdImageRig rig(1, 10);
  if (!rig.cd || !rig.drive->Eject()) {
    state.SkipWithError("no image");
    return;
  }
  for (auto _ : state) rig.Tick();
}
BENCHMARK(BM_PollWithoutDisc);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the poll timer needs one
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
