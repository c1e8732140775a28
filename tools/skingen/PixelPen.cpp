// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/skingen/PixelPen.h"

#include <algorithm>
#include <cmath>

// Draws shapes, pixel maps and shaded areas straight into the caller's image. Every drawing
// operation ends in Dot, directly or through Fill, so clipping and the opaque alpha byte are
// settled there. Dot writes whole 32-bit pixels through the scan line, so the image must have a
// 32-bit format.
void PixelPen::Dot(int x, int y, QRgb c) {
  if (image_.valid(x, y)) reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = c | 0xFF000000u;
}

QRgb PixelPen::At(int x, int y) const {
  return image_.valid(x, y) ? image_.pixel(x, y) : 0xFF000000u;
}

void PixelPen::Fill(int l, int t, int r, int b, QRgb c) {
  for (int y = std::max(t, 0); y < std::min(b, image_.height()); ++y)
    for (int x = std::max(l, 0); x < std::min(r, image_.width()); ++x) Dot(x, y, c);
}

void PixelPen::Frame(int l, int t, int r, int b, QRgb c) {
  HLine(l, r, t, c);
  HLine(l, r, b - 1, c);
  VLine(l, t, b, c);
  VLine(r - 1, t, b, c);
}

// The top right and bottom left corner pixels belong to neither shade and keep their old colour.
void PixelPen::Bevel(int l, int t, int r, int b, QRgb light, QRgb dark) {
  HLine(l, r - 1, t, light);
  VLine(l, t, b - 1, light);
  HLine(l + 1, r, b - 1, dark);
  VLine(r - 1, t + 1, b, dark);
}

void PixelPen::Map(int x, int y, std::initializer_list<const char*> rows, const Legend& legend) {
  Map(x, y, std::vector<const char*>(rows), legend);
}

void PixelPen::Map(int x, int y, const std::vector<const char*>& rows, const Legend& legend) {
  int row = 0;
  for (const char* line : rows) {
    for (int col = 0; line[col] != '\0'; ++col)
      for (const auto& [ch, color] : legend)
        if (line[col] == ch) Dot(x + col, y + row, color);
    ++row;
  }
}

void PixelPen::Inset(const std::vector<QRect>& area, QRgb fill, QRgb dark, QRgb light) {
  auto inside = [&area](int x, int y) {
    return std::any_of(area.begin(), area.end(), [x, y](const QRect& r) {
      // Uses left plus width because QRect::right() is one less than that sum.
      return x >= r.left() && x < r.left() + r.width() && y >= r.top() && y < r.top() + r.height();
    });
  };
  QRect bounds;
  for (const QRect& r : area) bounds = bounds.united(r);
  // The scan reaches one pixel beyond the bounds on each side, to take in the ring.
  for (int y = bounds.top() - 1; y <= bounds.top() + bounds.height(); ++y)
    for (int x = bounds.left() - 1; x <= bounds.left() + bounds.width(); ++x) {
      if (inside(x, y)) {
        Dot(x, y, fill);
        continue;
      }
      // Outside pixels touching the area: the side they lie on decides their shade.
      const bool aboveOrLeft = inside(x, y + 1) || inside(x + 1, y) || inside(x + 1, y + 1);
      // In an inner corner of the area both tests can hold, and then dark wins.
      const bool belowOrRight = inside(x, y - 1) || inside(x - 1, y) || inside(x - 1, y - 1);
      if (aboveOrLeft && !belowOrRight)
        Dot(x, y, dark);
      else if (belowOrRight && !aboveOrLeft)
        Dot(x, y, light);
      else if (aboveOrLeft && belowOrRight)
        Dot(x, y, dark);
      else if (inside(x - 1, y + 1))  // the upper right corner
        Dot(x, y, dark);
      else if (inside(x + 1, y - 1))  // the lower left corner
        Dot(x, y, light);
    }
}

void PixelPen::VRamp(int l, int t, int r, int b, QRgb (*ramp)(int), int from, int to) {
  const int h = b - t;
  for (int y = t; y < b; ++y) {
    // Dividing by h - 1 puts `to` exactly on the bottom row; a single row would divide by zero, so
    // it takes `from`. From 10 to 15 over four rows gives 10, 12, 13, 15.
    const int level = h <= 1 ? from
                             : from + static_cast<int>(std::lround(static_cast<double>(to - from) *
                                                                   (y - t) / (h - 1)));
    HLine(l, r, y, ramp(level));
  }
}
