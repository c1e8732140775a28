// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TCanvas.h"
#include "platform/vcl/TRect.h"

// The one drawing step every skin widget look is made of: the cell of the widget's bitmap,
// stretched onto dest of the canvas. A widget without a bitmap or a canvas paints nothing.
void PaintCell(TCanvas* canvas, const TRect& dest, TBitmap* bitmap, const TRect& cell);

// The point test all five widget classes share: left <= x < right and top <= y < bottom.
constexpr bool PointInside(int left, int top, int right, int bottom, int x, int y) {
  return left <= x && x < right && top <= y && y < bottom;
}

// Fills the geometry fields that every widget class carries under the same names: width and
// height count one pixel more than the painted rectangle.
template <class Widget>
void SetWidgetGeometry(Widget& w, int left, int top, int right, int bottom, TBitmap* bitmap) {
  w.left = left;
  w.top = top;
  w.right = right;
  w.bottom = bottom;
  w.width = right - left + 1;
  w.height = bottom - top + 1;
  w.destRect = TRect(left, top, right, bottom);
  w.bitmap = bitmap;
}
