// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <initializer_list>
#include <utility>
#include <vector>

// Pixel-exact drawing on an RGB32 image. Rectangles are (left, top, right, bottom) with the
// right and bottom edges outside, as the skin cells are written. Everything is clipped to
// the image.
class PixelPen {
 public:
  // Maps the characters of a pixel map to colours; characters not listed are left alone.
  using Legend = std::vector<std::pair<char, QRgb>>;

  explicit PixelPen(QImage& image) : image_(image) {}

  void Dot(int x, int y, QRgb c);
  QRgb At(int x, int y) const;
  void Fill(int l, int t, int r, int b, QRgb c);
  void HLine(int x0, int x1, int y, QRgb c) { Fill(x0, y, x1, y + 1, c); }
  void VLine(int x, int y0, int y1, QRgb c) { Fill(x, y0, x + 1, y1, c); }
  void Frame(int l, int t, int r, int b, QRgb c);
  // A one-pixel bevel inside the rectangle: light on the top and left, dark on the bottom
  // and right.
  void Bevel(int l, int t, int r, int b, QRgb light, QRgb dark);
  // Rows of a pixel map, top row first, drawn with its top-left corner at (x, y).
  void Map(int x, int y, std::initializer_list<const char*> rows, const Legend& legend);
  void Map(int x, int y, const std::vector<const char*>& rows, const Legend& legend);
  // Fills the union of the rectangles and sinks it into the surface: the ring of pixels
  // just outside it is dark above and left of the area and light below and right of it.
  void Inset(const std::vector<QRect>& area, QRgb fill, QRgb dark, QRgb light);
  // A vertical run of colours from a ramp: level `from` on the top row to `to` on the bottom.
  void VRamp(int l, int t, int r, int b, QRgb (*ramp)(int), int from, int to);

 private:
  QImage& image_;
};
