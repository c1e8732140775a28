// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// One audio file named by a cue sheet, read as CD audio.
// Positions are byte offsets as if the file were raw CD audio (4 bytes per stereo frame); a raw
// file's data tracks use other block sizes, which only the layout needs to know.
// Contract: ReadSectors may run on one thread while another thread only asks SizeBytes.
class ImageFile {
 public:
  static constexpr int kSectorBytes = 2352;
  static constexpr int kSectorSamples = 1176;

  virtual ~ImageFile() = default;

  // The size when the file was opened.
  virtual std::int64_t SizeBytes() const = 0;
  // Reads `sectors` 2352-byte sectors from byteOffset into out as interleaved host-order
  // samples. Bytes past the size at opening (the part sector at the end) read as silence.
  // Returns the whole sectors read; fewer means the file could not be read (truncated,
  // removed, an I/O error).
  virtual int ReadSectors(std::int64_t byteOffset, int sectors, std::int16_t* out) = 0;
};
