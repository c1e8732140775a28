// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/drive/CueImageDrive.h"

namespace {

// The demo disc made by the build: a few pieces of sensible length and level, never clipped,
// faded at both ends.
TEST(DemoDisc, IsAPlayableDiscOfShortPieces) {
  std::string error;
  auto drive = CueImageDrive::Open(VELMORA_DEMO_CUE, error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  ASSERT_GE(toc.tracks.size(), 3u);
  ASSERT_LE(toc.tracks.size(), 4u);
  for (std::size_t t = 0; t < toc.tracks.size(); ++t) {
    SCOPED_TRACE("track " + std::to_string(t + 1));
    const CdTrackInfo& track = toc.tracks[t];
    const int end = t + 1 < toc.tracks.size() ? toc.tracks[t + 1].startSector : toc.leadOutSector;
    const int sectors = end - track.startSector;
    EXPECT_TRUE(track.audio);
    EXPECT_EQ(static_cast<int>(t) + 1, track.number);
    EXPECT_GE(sectors, 20 * 75);
    EXPECT_LE(sectors, 40 * 75);

    std::vector<std::int16_t> pcm(static_cast<std::size_t>(sectors) * 1176);
    ASSERT_EQ(sectors, drive->ReadAudio(track.startSector, sectors, pcm.data()));
    double sum = 0;
    int peak = 0;
    for (std::int16_t s : pcm) {
      sum += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    const double rmsDb = 20 * std::log10(std::sqrt(sum / pcm.size()) / 32768.0);
    EXPECT_LT(peak, 32000);  // no clipping
    EXPECT_GT(rmsDb, -24);
    EXPECT_LT(rmsDb, -12);
    EXPECT_NE(pcm[pcm.size() / 2], pcm[pcm.size() / 2 + 2]);  // there is sound in the middle
    for (std::size_t i = pcm.size() - 1176; i < pcm.size(); ++i) ASSERT_LT(std::abs(pcm[i]), 64);
    EXPECT_LT(std::abs(pcm[0]), 64);
  }
}

}  // namespace
