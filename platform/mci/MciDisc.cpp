// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/MciDisc.h"

#include <algorithm>

// Checks a table once, then answers look-ups on the stored copy. Assign clears first and stores
// last, so a refusal at any step leaves the disc empty. Starts rise strictly and stay below the
// lead-out, which lets IndexAt use a binary search and gives each track at least one sector.
bool MciDisc::Assign(const CdToc& toc) {
  Clear();
  const auto& tracks = toc.tracks;
  if (tracks.empty() || tracks.size() > 99) return false;
  if (toc.leadOutSector <= 0 || toc.leadOutSector > kMaxSectors) return false;
  int lastNumber = 0;
  int lastStart = -1;
  for (const CdTrackInfo& t : tracks) {
    if (t.number <= lastNumber || t.number > 99) return false;
    if (t.startSector <= lastStart || t.startSector >= toc.leadOutSector) return false;
    lastNumber = t.number;
    lastStart = t.startSector;
  }
  toc_ = toc;
  return true;
}

bool MciDisc::Same(const CdToc& toc) const {
  return toc.leadOutSector == toc_.leadOutSector &&
         std::equal(toc.tracks.begin(), toc.tracks.end(), toc_.tracks.begin(), toc_.tracks.end(),
                    [](const CdTrackInfo& a, const CdTrackInfo& b) {
                      return a.number == b.number && a.startSector == b.startSector &&
                             a.audio == b.audio;
                    });
}

int MciDisc::TrackEnd(int index) const {
  return index + 1 < TrackCount() ? toc_.tracks[index + 1].startSector : toc_.leadOutSector;
}

int MciDisc::IndexAt(int sector) const {
  const auto& tracks = toc_.tracks;
  // Finds the first track starting after sector; the one before it is the answer. With starts 0
  // and 1000, sector 999 gives 0 and sector 1000 gives 1.
  auto after = std::upper_bound(tracks.begin(), tracks.end(), sector,
                                [](int s, const CdTrackInfo& t) { return s < t.startSector; });
  return after == tracks.begin() ? 0 : static_cast<int>(after - tracks.begin()) - 1;
}

// The track at index itself is not tested, only those after it.
int MciDisc::AudioEnd(int index) const {
  for (int i = index + 1; i < TrackCount(); ++i) {
    if (!toc_.tracks[i].audio) return toc_.tracks[i].startSector;
  }
  return toc_.leadOutSector;
}
