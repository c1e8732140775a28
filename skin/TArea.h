// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TRect.h"

// A two-look skin widget: normal and pressed. Paints itself at once on the canvas handed in.
class TArea {
 public:
  TArea();
  TArea(int left, int top, int right, int bottom, TBitmap* bitmap);
  TArea(TRect dest, TBitmap* bitmap);

  bool Contains(int x, int y) const;
  void SetPressedCell(TRect cell);
  void SetNormalCell(TRect cell);
  void DrawPressed(TCanvas* canvas);
  void DrawNormal(TCanvas* canvas);
  bool PressIfHit(int x, int y, TCanvas* canvas);
  void Draw(TCanvas* canvas);

  int width, height, left, right, top, bottom;
  TRect destRect;
  TBitmap* bitmap;
  TRect pressedCell;
  TRect normalCell;
  int state;
};
