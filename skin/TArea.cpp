// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/TArea.h"

#include "skin/SkinPaint.h"

// Keeps one rectangle, two bitmap cells and the last look painted; the drawing calls record that
// look in state, and Draw repaints from it.
TArea::TArea() : TArea(0, 0, 0, 0, nullptr) {
  // The delegated constructor counts one extra pixel, which would make this empty area 1 by 1.
  width = height = 0;
}

TArea::TArea(int l, int t, int r, int b, TBitmap* bmp) : state(0) {
  SetWidgetGeometry(*this, l, t, r, b, bmp);
}

TArea::TArea(TRect dest, TBitmap* bmp) : TArea(dest.left, dest.top, dest.right, dest.bottom, bmp) {}

bool TArea::Contains(int x, int y) const {
  return PointInside(left, top, right, bottom, x, y);
}

void TArea::SetPressedCell(TRect cell) {
  pressedCell = cell;
}
void TArea::SetNormalCell(TRect cell) {
  normalCell = cell;
}

void TArea::DrawPressed(TCanvas* canvas) {
  PaintCell(canvas, destRect, bitmap, pressedCell);
  state = 1;
}

void TArea::DrawNormal(TCanvas* canvas) {
  PaintCell(canvas, destRect, bitmap, normalCell);
  state = 0;
}

// A miss paints too, so a pressed widget returns to normal.
bool TArea::PressIfHit(int x, int y, TCanvas* canvas) {
  if (Contains(x, y)) {
    DrawPressed(canvas);
    return true;
  }
  DrawNormal(canvas);
  return false;
}

void TArea::Draw(TCanvas* canvas) {
  PaintCell(canvas, destRect, bitmap, state == 1 ? pressedCell : normalCell);
}
