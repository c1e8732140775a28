// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/skingen/Palette.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Builds the 256-colour table the artwork shares and maps other colours back to it. A ramp level
// is clamped, turned into a position from 0 to 1 and interpolated between a few fixed stops. The
// constructor fills the table from those same ramps, so a colour taken straight from a ramp is
// found again at distance zero. Lookups are cached, which works because the table stays fixed
// after construction.
struct Stop {
  double t;
  int r, g, b;
};

// Piecewise-linear ramp through the stops, sampled at t in [0, 1].
QRgb sample(std::initializer_list<Stop> stops, double t) {
  const Stop* prev = stops.begin();
  for (const Stop& s : stops) {
    if (t <= s.t) {
      // prev starts as the first stop, so t = 0 gives a zero span and must not divide by it. The
      // stops have to be listed by rising t.
      const double span = s.t - prev->t;
      const double f = span > 0 ? (t - prev->t) / span : 0.0;
      auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
      return qRgb(mix(prev->r, s.r), mix(prev->g, s.g), mix(prev->b, s.b));
    }
    prev = &s;
  }
  const Stop& last = *(stops.end() - 1);
  return qRgb(last.r, last.g, last.b);
}

double at(int level, int levels) {
  return static_cast<double>(std::clamp(level, 0, levels - 1)) / (levels - 1);
}

}  // namespace

// Level 16 sits at 16/63 = 0.254, about 0.508 of the way to the middle stop, giving (63, 65, 69).
QRgb Palette::Grey(int level) {
  // A slightly cool graphite: blue leads a little at every level.
  return sample({{0, 6, 7, 9}, {0.5, 118, 121, 128}, {1, 236, 238, 242}}, at(level, kGreyLevels));
}

QRgb Palette::Amber(int level) {
  return sample({{0, 10, 7, 5},
                 {0.12, 30, 18, 8},
                 {0.35, 112, 58, 12},
                 {0.65, 236, 146, 30},
                 {0.82, 255, 188, 66},
                 {1, 255, 240, 200}},
                at(level, kAmberLevels));
}

QRgb Palette::Red(int level) {
  return sample({{0, 16, 4, 5}, {0.55, 196, 32, 40}, {1, 255, 178, 172}}, at(level, kRedLevels));
}

QRgb Palette::Steel(int level) {
  return sample({{0, 6, 12, 16}, {0.55, 64, 132, 150}, {1, 210, 236, 240}},
                at(level, kSteelLevels));
}

Palette::Palette() {
  // The ramps add up to 64 + 64 + 4 * 32 = 256 entries, exactly the size of the array.
  size_t i = 0;
  for (int l = 0; l < kGreyLevels; ++l) colors_[i++] = Grey(l);
  for (int l = 0; l < kAmberLevels; ++l) colors_[i++] = Amber(l);
  for (int l = 0; l < kRedLevels; ++l) colors_[i++] = Red(l);
  for (int l = 0; l < kSteelLevels; ++l) colors_[i++] = Steel(l);
  // Blends of graphite and amber (antialiased edges, the disc's sheen) land on these two
  // warm ramps rather than on an unrelated colour.
  for (int l = 0; l < kBlendLevels; ++l)
    colors_[i++] =
        sample({{0, 8, 7, 6}, {0.5, 122, 104, 84}, {1, 232, 218, 198}}, at(l, kBlendLevels));
  for (int l = 0; l < kBlendLevels; ++l)
    colors_[i++] =
        sample({{0, 18, 13, 9}, {0.5, 152, 106, 52}, {1, 246, 204, 146}}, at(l, kBlendLevels));
}

const Palette& Palette::Shared() {
  static const Palette palette;
  return palette;
}

int Palette::Nearest(QRgb color) const {
  // Alpha is forced opaque so that colours differing only in alpha share one cache entry.
  color |= 0xFF000000u;
  if (auto it = cache_.find(color); it != cache_.end()) return it->second;
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const QRgb p = colors_[static_cast<size_t>(i)];
    const long dr = qRed(color) - qRed(p), dg = qGreen(color) - qGreen(p),
               db = qBlue(color) - qBlue(p);
    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    // The strict comparison keeps the lowest index when two entries are equally near.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  cache_.emplace(color, best);
  return best;
}
