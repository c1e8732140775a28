// SPDX-License-Identifier: GPL-3.0-or-later
// What de-emphasis costs: the engine playing a flagged track against the same engine playing
// it unflagged, in the same run, and the filter alone; CPU of all the process's threads
// (CLOCK_PROCESS_CPUTIME_ID) in nanoseconds per second of audio (88200 samples, dither
// included). Exits non-zero when playing a flagged track costs more than kBoundNs over the
// unflagged path (0.005 % of a core), or the filter alone does.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/DeemphasisFilter.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/drive/CdDrive.h"
#include "tests/audio/FakeCdDrive.h"

namespace {

constexpr double kBoundNs = 50000;  // 0.005 % of a core: 50 us of CPU per second of audio
constexpr int kDiscSectors = 74 * 60 * 75;

// CPU time of every thread of this process so far, in nanoseconds (the kernel counts the
// running ones up to now, unlike their schedstat, which moves at ticks and switches).
std::int64_t ProcessCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::map<std::string, double> gNsPerAudioSecond;

void Report(benchmark::State& state, const std::string& name, std::int64_t cpuNs) {
  const double perSecond = static_cast<double>(cpuNs) / static_cast<double>(state.iterations());
  state.counters["cpu_ns_per_audio_s"] = perSecond;
  // The least of the repetitions: what other work on the machine adds is not the filter's.
  const auto known = gNsPerAudioSecond.find(name);
  gNsPerAudioSecond[name] =
      known == gNsPerAudioSecond.end() ? perSecond : std::min(known->second, perSecond);
}

// An engine over the null sink under a manual clock, so the CPU counted is the work and not
// the waiting; its one track flagged or not.
struct Player {
  explicit Player(bool flagged) : engine(drive, std::make_unique<NullSink>(clock), clock) {
    drive.SetSilent(true);  // the disc pattern's cost is not the engine's
    CdToc toc;
    toc.tracks.push_back({1, 0, true, flagged});
    toc.leadOutSector = kDiscSectors;
    engine.SetTrackTable(toc);
    engine.Play(0, kDiscSectors);
    clock.Advance(1000000);
  }
  // One second of audio; the CPU it took.
  std::int64_t Second() {
    const std::int64_t before = ProcessCpuNs();
    clock.Advance(1000000);
    const std::int64_t used = ProcessCpuNs() - before;
    if (engine.GetState() != PlaybackEngine::State::Playing) {
      engine.Play(0, kDiscSectors);
      clock.Settle();
    }
    return used;
  }
  FakeCdDrive drive{{0}, kDiscSectors};
  ManualClock clock;
  PlaybackEngine engine;
};

// The two engines take turns, a second each, so that whatever else the machine does weighs on
// both alike (the kernel's share of the hand-overs to the engine's thread varies with it).
void BM_EngineFlaggedAgainstUnflagged(benchmark::State& state) {
  Player plain(false), flagged(true);
  std::int64_t plainNs = 0, flaggedNs = 0;
  for (auto _ : state) {
    plainNs += plain.Second();
    flaggedNs += flagged.Second();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["unflagged_ns_per_audio_s"] = static_cast<double>(plainNs) / n;
  state.counters["flagged_ns_per_audio_s"] = static_cast<double>(flaggedNs) / n;
  gNsPerAudioSecond["unflagged"] = static_cast<double>(plainNs) / n;
  gNsPerAudioSecond["flagged"] = static_cast<double>(flaggedNs) / n;
}
BENCHMARK(BM_EngineFlaggedAgainstUnflagged)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

// The filter alone on a second of music-like audio, in the engine's chunk of 30 sectors.
void BM_FilterOneSecond(benchmark::State& state) {
  std::vector<std::int16_t> second(2 * 44100);
  for (std::size_t i = 0; i < second.size(); ++i)
    second[i] = static_cast<std::int16_t>(12000 * std::sin(0.05 * static_cast<double>(i)));
  std::vector<std::int16_t> work = second;
  DeemphasisFilter filter;
  filter.Prime(nullptr, 0, work.data());
  constexpr std::size_t kChunk = 30 * CdDrive::kFramesPerSector;
  std::int64_t cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    work = second;
    state.ResumeTiming();
    const std::int64_t before = ProcessCpuNs();
    for (std::size_t at = 0; at < 44100; at += kChunk)
      filter.Process(work.data() + 2 * at, std::min(kChunk, 44100 - at));
    cpu += ProcessCpuNs() - before;
    benchmark::DoNotOptimize(work.data());
  }
  Report(state, "filter", cpu);
}
BENCHMARK(BM_FilterOneSecond)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto has = [](const char* name) { return gNsPerAudioSecond.count(name) > 0; };
  bool over = false;
  if (has("flagged") && has("unflagged")) {
    const double extra = gNsPerAudioSecond["flagged"] - gNsPerAudioSecond["unflagged"];
    std::printf(
        "a flagged track costs %.0f ns of CPU per second of audio over an unflagged one "
        "(bound %.0f)\n",
        extra, kBoundNs);
    over = over || extra > kBoundNs;
  }
  if (has("filter")) {
    std::printf("the filter alone: %.0f ns per second of audio (bound %.0f)\n",
                gNsPerAudioSecond["filter"], kBoundNs);
    over = over || gNsPerAudioSecond["filter"] > kBoundNs;
  }
  return over ? 1 : 0;
}
