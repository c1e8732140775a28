// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sndfile.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/drive/ImageFile.h"

// An audio file read through libsndfile (WAVE, FLAC, AIFF, Ogg, MP3 ...). It must hold
// 44.1 kHz stereo; any sample format libsndfile decodes is taken and rounded to 16 bits
// (saturated, never wrapped).
// A libsndfile handle seeks and reads in two steps, so reads are serialised inside.
class SndImageFile : public ImageFile {
 public:
  // Null with reason when libsndfile cannot read the file or it is not CD audio.
  static std::unique_ptr<SndImageFile> Open(const std::string& path, std::string& reason);
  ~SndImageFile() override;

  std::int64_t SizeBytes() const override { return frames_ * 4; }
  int ReadSectors(std::int64_t byteOffset, int sectors, std::int16_t* out) override;

 private:
  SndImageFile(SNDFILE* file, std::int64_t frames) : file_(file), frames_(frames) {}

  std::mutex mutex_;
  SNDFILE* file_;
  std::int64_t frames_;
  std::int64_t position_ = 0;  // the frame libsndfile reads next
};
