// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "platform/vcl/TColor.h"
#include "platform/vcl/TRect.h"

struct TPen {
  TColor Color = clBlack;
};
struct TBrush {
  TColor Color = clWhite;
};

// Paints straight into one image that it does not own (a bitmap's, or a window's persistent
// image). Every operation takes effect at once; OnChanged reports the area touched so that a
// window can flush it before control returns to the event loop.
class TCanvas {
 public:
  explicit TCanvas(QImage* target) : target_(target) {}

  // Stretching nearest-neighbour copy with GDI's semantics: an empty source or destination
  // draws nothing; a destination pixel whose source pixel lies outside the source image
  // keeps its old value. Destination step i shows source step i * |source| / |dest|
  // (truncated). A negative extent runs from its origin downwards and covers
  // origin + extent + 1 .. origin, as StretchBlt does; opposite signs on the two rectangles
  // mirror. Copying a canvas onto itself reads the pixels as they were before the call.
  void CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect);
  // GDI box semantics: right and bottom exclusive, one-pixel pen outline, brush fill.
  void Ellipse(int x1, int y1, int x2, int y2);
  void FillRect(const TRect& r);
  void TextOut(int x, int y, const QString& text);

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);

  QImage* Image() const { return target_; }

  TPen Pen;
  TBrush Brush;
  std::function<void(const TRect&)> OnChanged;

 private:
  void changed(const TRect& r) const;
  // Copies [x0, x1) x [y0, y1) from src shifted by (shiftX, shiftY); true when a pixel changed.
  bool copySameSize(int x0, int x1, int y0, int y1, int shiftX, int shiftY, const QImage& src);
  QImage* target_;
};
