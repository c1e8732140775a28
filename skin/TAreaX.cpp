// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/TAreaX.h"

#include "skin/SkinPaint.h"

// Holds an on/off widget whose state names both the side it is on and whether it is pressed. Each
// of the four named draws paints its own cell and then stores its state. PressIfHit, Toggle and
// Draw start from that stored state, so painting is also what changes it.
TAreaX::TAreaX() : TAreaX(0, 0, 0, 0, nullptr) {
  // Undoes the extra pixel that the shared geometry code adds to a zero rectangle.
  width = height = 0;
}

TAreaX::TAreaX(int l, int t, int r, int b, TBitmap* bmp) : state(0) {
  SetWidgetGeometry(*this, l, t, r, b, bmp);
}

TAreaX::TAreaX(TRect dest, TBitmap* bmp)
    : TAreaX(dest.left, dest.top, dest.right, dest.bottom, bmp) {}

bool TAreaX::Contains(int x, int y) const {
  return PointInside(left, top, right, bottom, x, y);
}

void TAreaX::SetOffCell(TRect cell) {
  offCell = cell;
}
void TAreaX::SetOffPressedCell(TRect cell) {
  offPressedCell = cell;
}
void TAreaX::SetOnCell(TRect cell) {
  onCell = cell;
}
void TAreaX::SetOnPressedCell(TRect cell) {
  onPressedCell = cell;
}

void TAreaX::DrawOff(TCanvas* canvas) {
  PaintCell(canvas, destRect, bitmap, offCell);
  state = 0;
}

void TAreaX::DrawOffPressed(TCanvas* canvas) {
  PaintCell(canvas, destRect, bitmap, offPressedCell);
  state = 1;
}

void TAreaX::DrawOn(TCanvas* canvas) {
  PaintCell(canvas, destRect, bitmap, onCell);
  state = 2;
}

void TAreaX::DrawOnPressed(TCanvas* canvas) {
  PaintCell(canvas, destRect, bitmap, onPressedCell);
  state = 3;
}

bool TAreaX::PressIfHit(int x, int y, TCanvas* canvas) {
  // Pressing keeps the side: a hit takes 2 to 3, a miss takes 3 back to 2.
  const bool on = state >= 2;
  if (Contains(x, y)) {
    on ? DrawOnPressed(canvas) : DrawOffPressed(canvas);
    return true;
  }
  on ? DrawOn(canvas) : DrawOff(canvas);
  return false;
}

void TAreaX::Draw(TCanvas* canvas) {
  // Indexed by state; a state outside 0..3 shows the off look.
  const TRect* const looks[] = {&offCell, &offPressedCell, &onCell, &onPressedCell};
  const TRect& cell = (state >= 0 && state <= 3) ? *looks[state] : offCell;
  PaintCell(canvas, destRect, bitmap, cell);
}

// The pressed looks flip with their side, so 1 goes to on and 3 to off; any other state paints
// nothing.
void TAreaX::Toggle(TCanvas* canvas) {
  if (state == 0 || state == 1)
    DrawOn(canvas);
  else if (state == 2 || state == 3)
    DrawOff(canvas);
}
