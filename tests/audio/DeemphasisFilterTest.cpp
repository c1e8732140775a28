// SPDX-License-Identifier: GPL-3.0-or-later
// The de-emphasis filter against the analogue 50/15 us curve, its dither, its state from call
// to call, and its two paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/audio/DeemphasisFilter.h"

namespace {

using Path = DeemphasisFilter::Path;
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr int kSettle = 4410;  // frames left out before measuring: the filter's start

// Left a sine at fl, right one at fr (so a swap of the channels shows), amplitude 10000.
std::vector<std::int16_t> Sines(double fl, double fr, int frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    out[2 * i] = static_cast<std::int16_t>(std::lround(10000 * std::sin(2 * kPi * fl * i / kRate)));
    out[2 * i + 1] =
        static_cast<std::int16_t>(std::lround(10000 * std::cos(2 * kPi * fr * i / kRate)));
  }
  return out;
}

// The level of an integer-Hz sine over whole seconds from kSettle on (one DFT bin), in dB.
double LevelDb(const std::vector<std::int16_t>& s, int channel, double hz) {
  const int frames = static_cast<int>(s.size() / 2) - kSettle;
  double re = 0, im = 0;
  for (int i = 0; i < frames; ++i) {
    const double x = s[2 * (kSettle + i) + channel];
    const double w = 2 * kPi * hz * (kSettle + i) / kRate;
    re += x * std::cos(w);
    im += x * std::sin(w);
  }
  return 20 * std::log10(2 * std::hypot(re, im) / frames);
}

struct Row {
  double hz;
  double tolerance;  // dB from the analogue curve
};

// 0.1 dB to 16 kHz, 0.5 dB above (a plain bilinear design is 1 dB out at 16 kHz).
const Row kRows[] = {{20, 0.1},    {50, 0.1},    {100, 0.1},   {200, 0.1},   {500, 0.1},
                     {1000, 0.1},  {2000, 0.1},  {3183, 0.1},  {5000, 0.1},  {7000, 0.1},
                     {10000, 0.1}, {10610, 0.1}, {12000, 0.1}, {14000, 0.1}, {16000, 0.1},
                     {18000, 0.5}, {20000, 0.5}};

TEST(DeemphasisFilter, FollowsTheAnalogueCurveOnBothPathsAndChannels) {
  for (Path path : {Path::Best, Path::Scalar}) {
    std::printf("%s path\n%8s %9s %9s %9s %14s\n", path == Path::Best ? "best" : "scalar", "Hz",
                "analogue", "design", "left", "right (at Hz)");
    for (std::size_t r = 0; r < std::size(kRows); ++r) {
      const Row& row = kRows[r];
      const double other = kRows[(r + 5) % std::size(kRows)].hz;
      std::vector<std::int16_t> s = Sines(row.hz, other, kSettle + kRate);
      const double in = LevelDb(s, 0, row.hz);
      const double inOther = LevelDb(s, 1, other);
      DeemphasisFilter filter(path);
      filter.Prime(nullptr, 0, s.data());
      filter.Process(s.data(), s.size() / 2);
      const double left = LevelDb(s, 0, row.hz) - in;
      const double right = LevelDb(s, 1, other) - inOther;
      const double analogue = DeemphasisFilter::AnalogueDb(row.hz);
      std::printf("%8.0f %9.4f %9.4f %9.4f %9.4f %5.0f\n", row.hz, analogue,
                  DeemphasisFilter::ResponseDb(row.hz), left, right, other);
      EXPECT_NEAR(analogue, left, row.tolerance) << row.hz << " Hz, " << static_cast<int>(path);
      EXPECT_NEAR(DeemphasisFilter::AnalogueDb(other), right,
                  kRows[(r + 5) % std::size(kRows)].tolerance)
          << other << " Hz on the right";
      // The processing is the filter designed: the measured level is its response.
      EXPECT_NEAR(DeemphasisFilter::ResponseDb(row.hz), left, 0.01) << row.hz << " Hz";
      EXPECT_NEAR(DeemphasisFilter::ResponseDb(other), right, 0.01) << other << " Hz";
    }
  }
}

TEST(DeemphasisFilter, NeverRaisesAPeakAndDithersTriangularly) {
  // Squares of several periods: the peak never grows beyond the input's (and the dither's
  // LSB), and at full scale the dither never wraps a sample round. Bounded from below too: a
  // slow square keeps its level, the fastest (Nyquist) comes out at |H| = 0.34.
  for (int period : {2, 8, 50, 441}) {
    for (int peak : {30000, 32767}) {
      std::vector<std::int16_t> s(2 * 44100);
      for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(
            (i / 2) % period < static_cast<std::size_t>(period) / 2 ? peak : -peak);
      DeemphasisFilter filter;
      filter.Prime(nullptr, 0, s.data());
      filter.Process(s.data(), s.size() / 2);
      int most = 0, settled = 0, wrapped = 0;
      for (std::size_t i = 0; i < s.size(); ++i) {
        const int v = std::abs(static_cast<int>(s[i]));
        most = std::max(most, v);
        if (i >= 200) settled = std::max(settled, v);
        // On a slow square's plateau the output sits at the peak: a wrap shows as its opposite.
        const std::size_t phase = (i / 2) % period;
        if (period == 441 && phase > 100 && phase < 220) wrapped += s[i] < peak - 2;
      }
      EXPECT_LE(most, peak + 1) << "period " << period << ", peak " << peak;
      EXPECT_EQ(0, wrapped) << "period " << period << ", peak " << peak;
      if (period == 2) {
        EXPECT_NEAR(0.340 * peak, settled, 0.005 * peak) << "peak " << peak;
      } else if (period == 441) {
        EXPECT_GE(settled, peak - 1) << "peak " << peak;
      }
    }
  }
  // A steady level comes out on it, dithered by -1, 0, +1 LSB in shares 1/8, 3/4, 1/8: TPDF
  // of +-1 LSB (truncation or a rectangular dither would give the level alone).
  std::vector<std::int16_t> s(2 * 88200, 1000);
  DeemphasisFilter filter;
  filter.Prime(nullptr, 0, s.data());
  filter.Process(s.data(), s.size() / 2);
  int counts[3] = {0, 0, 0};
  for (std::int16_t v : s) {
    ASSERT_GE(v, 999);
    ASSERT_LE(v, 1001);
    ++counts[v - 999];
  }
  const double n = static_cast<double>(s.size());
  EXPECT_NEAR(0.125, counts[0] / n, 0.01);
  EXPECT_NEAR(0.75, counts[1] / n, 0.01);
  EXPECT_NEAR(0.125, counts[2] / n, 0.01);
}

int MaxDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                  std::size_t from = 0) {
  int worst = 0;
  for (std::size_t i = from; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Music-like input: two sines and a little noise.
std::vector<std::int16_t> Programme(int frames) {
  std::vector<std::int16_t> s = Sines(440, 3000, frames);
  std::srand(7);
  for (std::int16_t& v : s) v = static_cast<std::int16_t>(v + std::rand() % 2001 - 1000);
  return s;
}

TEST(DeemphasisFilter, TheStateCarriesAcrossCallsOfAnyLengthAndIsPrimedFromHistory) {
  const std::vector<std::int16_t> input = Programme(20000);
  std::vector<std::int16_t> whole = input;
  DeemphasisFilter one;
  one.Prime(nullptr, 0, whole.data());
  one.Process(whole.data(), whole.size() / 2);
  // The same in pieces of odd lengths: the same output, but for a rounding of a float here and
  // there (the vector path sums in another order than the scalar head and tail).
  for (Path path : {Path::Best, Path::Scalar}) {
    std::vector<std::int16_t> pieces = input;
    DeemphasisFilter filter(path);
    filter.Prime(nullptr, 0, pieces.data());
    std::size_t at = 0;
    for (std::size_t n = 1; at < pieces.size() / 2; n = n * 3 % 37 + 1) {
      const std::size_t take = std::min(n, pieces.size() / 2 - at);
      filter.Process(pieces.data() + 2 * at, take);
      at += take;
    }
    EXPECT_LE(MaxDifference(whole, pieces), 1) << static_cast<int>(path);
  }
  // Primed on the frames before a point, it goes on from there as the filter that ran on them
  // does (the dither differs: within 2 LSB).
  for (std::size_t start : {100u, 5000u, 12345u}) {
    std::vector<std::int16_t> late = input;
    DeemphasisFilter filter;
    const std::size_t history = DeemphasisFilter::kMemoryFrames;
    filter.Prime(late.data() + 2 * (start - history), history, late.data() + 2 * start);
    filter.Process(late.data() + 2 * start, late.size() / 2 - start);
    EXPECT_LE(MaxDifference(whole, late, 2 * start), 2) << "from " << start;
  }
}

}  // namespace
