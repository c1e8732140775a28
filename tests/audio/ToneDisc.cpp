// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/ToneDisc.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numbers>

namespace {

constexpr double kPitch[] = {300, 1200, 2700, 600, 1800};
constexpr double kBaseAmplitude = 1500;
constexpr double kAmplitudePerSecond = 3000;
constexpr int kWindow = ToneDisc::kRate / 100;  // 10 ms
// A recorded sample this close to the disc's is that sample (the servers pass samples through
// untouched at full volume; the margin covers a float round trip).
constexpr int kSampleSlack = 48;
// This many frames in a row unlike the disc end a stretch.
constexpr int kEndRun = 16;
constexpr std::int64_t kShortest = ToneDisc::kRate / 50;

}  // namespace

ToneDisc::ToneDisc(std::vector<int> sectors, bool silent, Right right)
    : sectors_(std::move(sectors)), silent_(silent), right_(right) {
  trackStart_.push_back(0);
  for (int s : sectors_) trackStart_.push_back(trackStart_.back() + std::int64_t{s} * 588);
}

std::int16_t ToneDisc::Sample(std::int64_t frame) const {
  if (silent_ || frame < 0 || frame >= Frames()) return 0;
  const auto next = std::upper_bound(trackStart_.begin(), trackStart_.end(), frame);
  const auto track = static_cast<std::size_t>(next - trackStart_.begin() - 1);
  const double t = static_cast<double>(frame - trackStart_[track]) / kRate;
  const double pitch = kPitch[track % std::size(kPitch)];
  return static_cast<std::int16_t>(std::lround((kBaseAmplitude + kAmplitudePerSecond * t) *
                                               std::sin(2 * std::numbers::pi * pitch * t)));
}

std::int16_t ToneDisc::RightSample(std::int64_t frame) const {
  if (right_ == Right::Tone) return Sample(frame);
  if (silent_ || frame < 0 || frame >= Frames()) return 0;
  // 83 on from one frame to the next, wrapping at 16 bits: every skip the tone hides (49 frames
  // or a few times that, to a frame) puts it thousands off.
  return static_cast<std::int16_t>((frame * 83) % 65536 - 32768);
}

std::string ToneDisc::Write(const std::string& folder, const std::string& name) const {
  const std::string wav = folder + "/" + name + ".wav";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
  if (!file) return {};
  std::ofstream cue(folder + "/" + name + ".cue");
  cue << "FILE \"" << name << ".wav\" WAVE\n";
  for (std::size_t t = 0; t < sectors_.size(); ++t) {
    const std::int64_t at = trackStart_[t] / 588;
    char index[32];
    std::snprintf(index, sizeof index, "%02d:%02d:%02d", static_cast<int>(at / 75 / 60),
                  static_cast<int>(at / 75 % 60), static_cast<int>(at % 75));
    cue << "  TRACK " << (t < 9 ? "0" : "") << t + 1 << " AUDIO\n    INDEX 01 " << index << "\n";
  }
  std::vector<std::int16_t> samples;
  for (std::int64_t f = 0; f < Frames(); ++f) {
    samples.push_back(Sample(f));
    samples.push_back(RightSample(f));
  }
  sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
  sf_close(file);
  return folder + "/" + name + ".cue";
}

int ToneDisc::Mismatch(const std::vector<std::int16_t>& rec, std::int64_t f,
                       std::int64_t disc) const {
  if (disc < 0 || disc >= Frames()) return std::numeric_limits<int>::max();
  return std::max(std::abs(rec[2 * f] - Sample(disc)),
                  std::abs(rec[2 * f + 1] - RightSample(disc)));
}

// The disc frame of recording frame window (the start of a 10 ms window), or -1: the pitch
// names the track and the loudness the time within it, roughly; then the one offset that
// matches every sample of the window.
std::int64_t ToneDisc::Place(const std::vector<std::int16_t>& rec, std::int64_t window) const {
  int peak = 0;
  int crossings = 0;
  for (std::int64_t f = window; f < window + kWindow; ++f) {
    peak = std::max(peak, std::abs(static_cast<int>(rec[2 * f])));
    if (f > window && (rec[2 * f] >= 0) != (rec[2 * f - 2] >= 0)) ++crossings;
  }
  if (peak < kBaseAmplitude / 2 || window == 0) return -1;
  const double pitch = crossings * 100.0 / 2;
  std::int64_t best = -1;
  long bestError = std::numeric_limits<long>::max();
  for (std::size_t track = 0; track < sectors_.size(); ++track) {
    const double trackPitch = kPitch[track % std::size(kPitch)];
    if (std::abs(pitch - trackPitch) > trackPitch * 0.15) continue;
    // A sine's amplitude from each sample and its neighbours: s[n]^2 + (ds / 2 sin w)^2.
    const double w = 2 * std::numbers::pi * trackPitch / kRate;
    double amplitude = 0;
    for (std::int64_t f = window; f < window + kWindow; ++f) {
      const double s = rec[2 * f];
      const double ds = (rec[2 * f + 2] - rec[2 * f - 2]) / (2 * std::sin(w));
      amplitude += std::sqrt(s * s + ds * ds);
    }
    amplitude /= kWindow;
    const double t = (amplitude - kBaseAmplitude) / kAmplitudePerSecond;
    const auto guess = trackStart_[track] + static_cast<std::int64_t>(t * kRate) - kWindow / 2;
    for (std::int64_t d = guess - kWindow; d <= guess + kWindow; ++d) {
      long error = 0;
      for (std::int64_t f = 0; f < kWindow && error < bestError; f += 3) {
        error += std::min(Mismatch(rec, window + f, d + f), 1 << 16);
      }
      if (error < bestError) {
        bestError = error;
        best = d;
      }
    }
  }
  if (best < 0 || bestError > long{kSampleSlack} * (kWindow / 3)) return -1;
  return best;
}

std::vector<ToneDisc::Stretch> ToneDisc::Stretches(const std::vector<std::int16_t>& rec) const {
  std::vector<Stretch> found;
  const auto frames = static_cast<std::int64_t>(rec.size() / 2);
  std::int64_t from = 0;  // nothing before this is left to place
  for (std::int64_t w = 0; w + kWindow < frames; w += kWindow / 2) {
    if (w < from) continue;
    const std::int64_t disc = Place(rec, w);
    if (disc < 0) continue;
    const std::int64_t offset = disc - w;
    // Out to the frames either side that are no longer this stretch of the disc.
    const auto extend = [&](std::int64_t f, int step, std::int64_t bound) {
      std::int64_t last = f;
      int run = 0;
      for (; f != bound && run < kEndRun; f += step) {
        if (Mismatch(rec, f, f + offset) <= kSampleSlack) {
          last = f;
          run = 0;
        } else {
          ++run;
        }
      }
      return last;
    };
    const std::int64_t first = extend(w, -1, from - 1);
    const std::int64_t last = extend(w, 1, frames);
    if (last + 1 - first >= kShortest) found.push_back({first, last + 1, first + offset});
    from = last + 1;
  }
  return found;
}
