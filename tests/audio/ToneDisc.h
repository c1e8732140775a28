// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A disc image whose sound tells where it is: track t is a tone of its own pitch whose
// loudness grows with the time since the track began, so every recorded frame can be traced to
// the one disc frame it was played from.
class ToneDisc {
 public:
  static constexpr int kRate = 44100;

  // The tracks' lengths in sectors; a silent disc plays zeros throughout.
  explicit ToneDisc(std::vector<int> sectors, bool silent = false);

  // Writes tones.cue (with tones.wav) into folder; the cue sheet's path, or empty.
  std::string Write(const std::string& folder, const std::string& name = "tones") const;

  const std::vector<int>& Sectors() const { return sectors_; }
  std::int64_t Frames() const { return trackStart_.back(); }
  std::int64_t TrackStartFrame(int track) const { return trackStart_[track - 1]; }
  // The left (= right) sample of disc frame (0 outside the disc).
  std::int16_t Sample(std::int64_t frame) const;

  // A stretch of a recording that is the disc played straight: recording frames
  // [recFrom, recTo) hold disc frames from discFrom on.
  struct Stretch {
    std::int64_t recFrom;
    std::int64_t recTo;
    std::int64_t discFrom;
    std::int64_t DiscTo() const { return discFrom + recTo - recFrom; }
  };
  // The stretches of a stereo recording, in order, each found to the frame; stretches shorter
  // than 20 ms are left out (they cannot be placed for sure).
  std::vector<Stretch> Stretches(const std::vector<std::int16_t>& rec) const;

 private:
  std::int64_t Place(const std::vector<std::int16_t>& rec, std::int64_t window) const;
  int Mismatch(const std::vector<std::int16_t>& rec, std::int64_t f, std::int64_t disc) const;

  std::vector<int> sectors_;
  bool silent_;
  std::vector<std::int64_t> trackStart_;  // frames, with the disc's end last
};
