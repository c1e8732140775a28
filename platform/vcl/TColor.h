// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <cstdint>

// $00BBGGRR, as the skin code writes its colours.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

// Each component keeps only its low 8 bits, so 256 wraps to 0 instead of saturating.
// RGBColor(0x80, 0, 0) gives 0x000080, the value of clMaroon.
constexpr TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline QRgb ToQRgb(TColor c) {
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
// Alpha is dropped here, and ToQRgb yields an opaque pixel.
inline TColor FromQRgb(QRgb c) {
  return RGBColor(qRed(c), qGreen(c), qBlue(c));
}
