// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drive/CdDrive.h"
#include "platform/drive/CueSheet.h"
#include "platform/drive/ImageFile.h"

// A disc image as it would play: a cue sheet's files laid out sector by sector.
//
// Layout: the files follow each other in sheet order and sector 0 is the first sector of the
// first file. A track starts at its INDEX 01; what lies between a track's first index and its
// INDEX 01 (an INDEX 00 pregap) belongs to the track before it in the table of contents, as on a
// pressed disc. PREGAP silence is placed just before the track's part of its file (before an
// INDEX 00 pregap, if there is one); POSTGAP silence right after the track's data.
//
// Reading: silence (PREGAP/POSTGAP of an audio track) reads as zeros. Data tracks are never
// played as noise: a read stops at the first sector of a data track (and a read that starts in
// one returns 0). A file that can no longer be read gives a short read.
//
// Immutable once loaded; Read may run on any thread.
class CueDisc {
 public:
  // Reads the sheet and opens its files. Null with a message that names the sheet, the line
  // and the file where that is known.
  static std::shared_ptr<const CueDisc> Load(const std::string& cuePath, std::string& error);
  // The same from a sheet already read; files are looked for in folder.
  static std::shared_ptr<const CueDisc> Build(const CueSheet& sheet, const std::string& folder,
                                              const std::string& sheetName, std::string& error);

  const CdToc& Toc() const { return toc_; }
  // The sheet's TITLE and PERFORMER lines.
  const CdText& Text() const { return text_; }
  // As CdDrive::ReadAudio.
  int Read(int sector, int count, std::int16_t* out) const;

  // Finds a file as a sheet names it: as written (relative to folder), else without regard to
  // letter case, else (for a Windows path) by its last component. Empty when not found.
  static std::string ResolvePath(const std::string& folder, const std::string& name);

 private:
  enum class Kind { Audio, Silence, Data };
  struct Segment {
    int start = 0;  // disc sector
    int count = 0;
    Kind kind = Kind::Audio;
    int file = -1;
    std::int64_t byteOffset = 0;  // in the file, for Audio
  };

  std::vector<std::unique_ptr<ImageFile>> files_;
  std::vector<Segment> segments_;  // contiguous from sector 0 to the lead-out
  CdToc toc_;
  CdText text_;
};
