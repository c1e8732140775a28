// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <array>
#include <unordered_map>

// The one 256-colour palette every built-in image shares: colour ramps of graphite, amber,
// red and steel, and two warm ramps between graphite and amber. Artwork draws with ramp
// colours, so most pixels map back to their entry exactly.
class Palette {
 public:
  static const Palette& Shared();

  static constexpr int kGreyLevels = 64;
  static constexpr int kAmberLevels = 64;
  static constexpr int kRedLevels = 32;
  static constexpr int kSteelLevels = 32;
  static constexpr int kBlendLevels = 32;

  // Ramp colours, clamped to the ramp; level 0 is the darkest.
  static QRgb Grey(int level);
  static QRgb Amber(int level);
  static QRgb Red(int level);
  static QRgb Steel(int level);

  QRgb At(int index) const { return colors_[static_cast<size_t>(index)]; }
  const std::array<QRgb, 256>& Colors() const { return colors_; }
  // Index of the entry closest to the colour (alpha ignored), by a weighted RGB distance.
  int Nearest(QRgb color) const;

 private:
  Palette();
  std::array<QRgb, 256> colors_{};
  mutable std::unordered_map<QRgb, int> cache_;
};
