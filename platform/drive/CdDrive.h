// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of a disc's table of contents.
struct CdTrackInfo {
  int number = 0;       // as on the disc: the first track may be 4
  int startSector = 0;  // logical sector of INDEX 01; sector 0 is MSF 00:02:00
  bool audio = true;
  // Mastered with the 50/15 us treble boost (the control bits' pre-emphasis flag): played
  // through the matching de-emphasis.
  bool preEmphasis = false;

  bool operator==(const CdTrackInfo&) const = default;
};

struct CdToc {
  std::vector<CdTrackInfo> tracks;  // in disc order
  int leadOutSector = 0;            // one past the last sector of the last track

  bool operator==(const CdToc&) const = default;
};

// The names a disc carries (CD-Text, or a cue sheet's TITLE and PERFORMER lines), in UTF-8.
// An empty string is a name the disc does not give.
struct CdText {
  struct Track {
    std::string title;
    std::string performer;
  };
  std::string title;          // the album
  std::string performer;      // the album's artist
  std::vector<Track> tracks;  // in disc order, like CdToc::tracks; may be shorter than the table

  bool Empty() const {
    if (!title.empty() || !performer.empty()) return false;
    for (const Track& track : tracks) {
      if (!track.title.empty() || !track.performer.empty()) return false;
    }
    return true;
  }
};

// A CD drive: a physical one or a disc image.
// Contract: every method may be called from the UI thread while the playback engine's reader
// thread is inside ReadAudio; implementations lock inside themselves. State queries are cheap
// (they answer from what the drive last noticed and never spin up a disc for long).
class CdDrive {
 public:
  static constexpr int kSectorBytes = 2352;
  static constexpr int kFramesPerSector = 588;  // stereo 16-bit frames at 44.1 kHz
  static constexpr int kSectorsPerSecond = 75;

  virtual ~CdDrive() = default;

  virtual bool DoorOpen() = 0;
  virtual bool DiscPresent() = 0;
  // False when there is no disc or its table cannot be read.
  virtual bool ReadToc(CdToc& toc) = 0;
  // Reads up to count sectors from sector on as interleaved left/right samples in host order
  // (count * 1176 values). Returns the number of sectors read; fewer means an error or the end
  // of the disc. Never reads outside the table of contents. Data is never played as sound: a
  // read ends before the first sector of a data track, and one that starts in it returns 0.
  virtual int ReadAudio(int sector, int count, std::int16_t* out) = 0;
  virtual bool Eject() = 0;
  virtual bool CloseTray() = 0;
  // The disc's names, read with its table of contents (and as cheap as ReadToc). Empty without
  // a disc, or for a disc that carries none.
  virtual CdText ReadCdText() { return {}; }
  // For messages: the device path or the sheet's file name.
  virtual std::string Describe() const = 0;
};
