// SPDX-License-Identifier: GPL-3.0-or-later
// CPU cost of the engine itself: one second of audio through the null sink under a manual
// clock (so the time measured is the work, not the waiting).
#include <benchmark/benchmark.h>

#include "platform/audio/CaptureSink.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "tests/audio/FakeCdDrive.h"

namespace {

constexpr int kDiscSectors = 74 * 60 * 75;

// Plays on through the null sink, one second of audio per iteration. A silent drive leaves
// out the cost of making the disc's pattern, which is not the engine's.
void PlayOneSecond(benchmark::State& state, bool silentDrive) {
  FakeCdDrive drive({0}, kDiscSectors);
  drive.SetSilent(silentDrive);
  ManualClock clock;
  PlaybackEngine engine(drive, std::make_unique<NullSink>(clock), clock);
  engine.Play(0, kDiscSectors);
  for (auto _ : state) {
    clock.Advance(1000000);
    if (engine.GetState() != PlaybackEngine::State::Playing) {
      state.PauseTiming();
      engine.Play(0, kDiscSectors);
      clock.Settle();
      state.ResumeTiming();
    }
  }
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlayOneSecondThroughNullSink(benchmark::State& state) {
  PlayOneSecond(state, true);
}
void BM_PlayOneSecondWithDiscPattern(benchmark::State& state) {
  PlayOneSecond(state, false);
}
// The engine's thread does the work while the caller waits, so wall time is the measure.
BENCHMARK(BM_PlayOneSecondThroughNullSink)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayOneSecondWithDiscPattern)->UseRealTime()->Unit(benchmark::kMicrosecond);

// What the UI's once-a-second poll costs.
void BM_PositionQuery(benchmark::State& state) {
  FakeCdDrive drive({0}, kDiscSectors);
  drive.SetSilent(true);
  ManualClock clock;
  PlaybackEngine engine(drive, std::make_unique<NullSink>(clock), clock);
  engine.Play(0, kDiscSectors);
  clock.Advance(1000000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.Position());
    benchmark::DoNotOptimize(engine.GetState());
  }
}
BENCHMARK(BM_PositionQuery);

}  // namespace

BENCHMARK_MAIN();
