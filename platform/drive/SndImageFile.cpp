// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive/SndImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Serves runs of CD sectors out of an audio file that libsndfile decodes, as 16-bit stereo. Open
// turns away what is not 44100 Hz, two channels and seekable, so ReadSectors can treat byte
// offsets as frames of four bytes. Reads share one handle and its position under the mutex, and
// seek only when the position differs from the frame wanted.
constexpr int kFramesPerSector = 588;
}

std::unique_ptr<SndImageFile> SndImageFile::Open(const std::string& path, std::string& reason) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    reason = std::string("not an audio file libsndfile can read (") + sf_strerror(nullptr) + ")";
    return nullptr;
  }
  if (info.samplerate != 44100 || info.channels != 2) {
    reason = "holds " + std::to_string(info.samplerate) + " Hz with " +
             std::to_string(info.channels) + " channels; CD audio is 44100 Hz stereo";
    sf_close(file);
    return nullptr;
  }
  if (info.frames < 0 || !info.seekable) {
    reason = "cannot be read at random positions";
    sf_close(file);
    return nullptr;
  }
  return std::unique_ptr<SndImageFile>(new SndImageFile(file, info.frames));
}

SndImageFile::~SndImageFile() {
  sf_close(file_);
}

int SndImageFile::ReadSectors(std::int64_t byteOffset, int sectors, std::int16_t* out) {
  if (sectors <= 0 || byteOffset < 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // Byte offset 2352 is frame 588, the start of the second sector.
  const std::int64_t first = byteOffset / 4;
  const std::int64_t wanted = static_cast<std::int64_t>(sectors) * kFramesPerSector;
  const std::int64_t present = std::clamp<std::int64_t>(frames_ - first, 0, wanted);
  std::int64_t got = 0;
  if (present > 0) {
    if (position_ != first) {
      if (sf_seek(file_, first, SEEK_SET) != first) {
        // No frame is -1, so the next read has to seek before it trusts the handle again.
        position_ = -1;
        return 0;
      }
      position_ = first;
    }
    // Read as float (libsndfile scales every format to [-1, 1), 16-bit exactly) and round to
    // 16 bits here: its own float-to-short path truncates, or scales by the file's peak.
    constexpr std::int64_t kChunk = 4096;
    float buffer[kChunk * 2];
    while (got < present) {
      const sf_count_t n = sf_readf_float(file_, buffer, std::min(kChunk, present - got));
      if (n <= 0) break;
      std::int16_t* dest = out + got * 2;
      for (sf_count_t i = 0; i < n * 2; ++i) {
        // A NaN would pass through the clamp and has no defined integer value, so it plays as
        // silence.
        const float scaled = std::isnan(buffer[i]) ? 0.0f : buffer[i] * 32768.0f;
        // A sample of +1.0 scales to 32768, one more than 16 bits hold.
        const float v = std::clamp(scaled, -32768.0f, 32767.0f);
        dest[i] = static_cast<std::int16_t>(std::lrint(v));
      }
      got += n;
    }
    position_ = got == present ? first + got : -1;
  }
  // Decoding stopped early: 1000 frames of 1176 count as one sector.
  if (got < present) return static_cast<int>(got / kFramesPerSector);
  std::memset(out + got * 2, 0, static_cast<std::size_t>(wanted - got) * 4);
  return sectors;
}
