// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A disc image whose sound tells where it is: on the left, track t is a tone of its own pitch
// whose loudness grows with the time since the track began, so every recorded frame can be
// traced to the one disc frame it was played from. The right is the same tone, or (coded) a
// code that moves on by 83 every frame, so that a skip is seen where it happens: each tone
// repeats itself after 147 frames (1/300 s; the highest after 49) and its loudness hardly
// changes over a few of those, so on the tone alone a skip of that length shows only where
// the stretch ends.
class ToneDisc {
 public:
  static constexpr int kRate = 44100;

  enum class Right { Tone, Code };
  // The tracks' lengths in sectors; a silent disc plays zeros throughout.
  explicit ToneDisc(std::vector<int> sectors, bool silent = false, Right right = Right::Tone);

  // Writes tones.cue (with tones.wav) into folder; the cue sheet's path, or empty.
  std::string Write(const std::string& folder, const std::string& name = "tones") const;

  const std::vector<int>& Sectors() const { return sectors_; }
  std::int64_t Frames() const { return trackStart_.back(); }
  std::int64_t TrackStartFrame(int track) const { return trackStart_[track - 1]; }
  // The left sample of disc frame (0 outside the disc).
  std::int16_t Sample(std::int64_t frame) const;
  // The right sample of disc frame (0 outside the disc).
  std::int16_t RightSample(std::int64_t frame) const;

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
  Right right_;
  std::vector<std::int64_t> trackStart_;  // frames, with the disc's end last
};
