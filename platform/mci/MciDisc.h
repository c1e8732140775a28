// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/drive/CdDrive.h"

// A checked table of contents with the look-ups the device needs. Assign refuses a table that
// is empty, unordered or outside what a disc can hold, so every look-up after it stays inside
// the table.
//
// Track numbers here are the device's: 1..TrackCount in disc order, whatever the disc itself
// calls them (a disc of a set may begin at track 4). The disc's own numbers stay in Track().
class MciDisc {
 public:
  // Ten hours of sectors: far above any disc, small enough that millisecond arithmetic on
  // sector numbers stays well inside 64 bits.
  static constexpr int kMaxSectors = 10 * 3600 * CdDrive::kSectorsPerSecond;

  // False (and the disc becomes empty) when the table does not describe a playable layout:
  // no tracks, more than 99, numbers outside 1..99 or not rising, starts negative, not rising
  // or not before the lead-out.
  bool Assign(const CdToc& toc);
  void Clear() { toc_ = CdToc{}; }
  // Whether toc is the table this disc was assigned.
  bool Same(const CdToc& toc) const;
  bool Empty() const { return toc_.tracks.empty(); }

  int TrackCount() const { return static_cast<int>(toc_.tracks.size()); }
  // Index into the table of the track the device numbers so, or -1.
  int IndexOf(int number) const { return number >= 1 && number <= TrackCount() ? number - 1 : -1; }
  // The device's number of the track at index.
  static int NumberOf(int index) { return index + 1; }
  // The disc's own number of its first track.
  int FirstDiscNumber() const { return toc_.tracks.front().number; }
  const CdTrackInfo& Track(int index) const { return toc_.tracks[index]; }
  // One past the last sector of the track at index: the next track's start or the lead-out.
  int TrackEnd(int index) const;
  int FirstSector() const { return toc_.tracks.front().startSector; }
  int LeadOut() const { return toc_.leadOutSector; }
  // Index of the track holding sector: the last one starting at or before it (the first one for
  // a sector before the first track).
  int IndexAt(int sector) const;
  // Where playing from the track at index has to end: the start of the next data track, else
  // the lead-out.
  int AudioEnd(int index) const;

 private:
  CdToc toc_;
};
