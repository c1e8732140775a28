// The cost of the three queries a player's once-a-second poll sends while a disc plays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "MciRig.h"

namespace {

void Expect(unsigned code) {
  if (code != 0) std::abort();
}

void BM_PollWhilePlaying(benchmark::State& state) {
  MciRig rig(FakeCdDrive::MakeToc({20665, 13500, 2260, 15000, 15000, 15000, 15000, 15000}));
  Expect(rig.mci.sendString("open cdaudio shareable", nullptr, 0));
  Expect(rig.mci.sendString("set cdaudio time format tmsf", nullptr, 0));
  Expect(rig.mci.sendString("play cdaudio from 3", nullptr, 0));
  char reply[64];
  for (auto _ : state) {
    Expect(rig.mci.sendString("status cdaudio media present", reply, sizeof reply));
    Expect(rig.mci.sendString("status cdaudio mode", reply, sizeof reply));
    Expect(rig.mci.sendString("status cdaudio current track", reply, sizeof reply));
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_PollWhilePlaying);

}  // namespace

BENCHMARK_MAIN();
