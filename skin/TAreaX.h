// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TRect.h"

// A four-look skin widget: off, off pressed, on, on pressed (states 0..3).
class TAreaX {
 public:
  TAreaX();
  TAreaX(int left, int top, int right, int bottom, TBitmap* bitmap);
  TAreaX(TRect dest, TBitmap* bitmap);

  bool Contains(int x, int y) const;
  void SetOffCell(TRect cell);
  void SetOffPressedCell(TRect cell);
  void SetOnCell(TRect cell);
  void SetOnPressedCell(TRect cell);
  void DrawOff(TCanvas* canvas);
  void DrawOffPressed(TCanvas* canvas);
  void DrawOn(TCanvas* canvas);
  void DrawOnPressed(TCanvas* canvas);
  // Returns whether the point hit, but repaints either way and never switches between off and on.
  bool PressIfHit(int x, int y, TCanvas* canvas);
  void Draw(TCanvas* canvas);
  // Leaves the widget in an unpressed look, whichever look it had before.
  void Toggle(TCanvas* canvas);

  int width, height, left, right, top, bottom;
  TRect destRect;
  TBitmap* bitmap;
  TRect offPressedCell;
  TRect offCell;
  TRect onPressedCell;
  TRect onCell;
  // Index of the look last drawn; 2 and above count as on. Draw reads it without changing it.
  int state;
};
