// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TRect.h"

// A slider: a track with a thumb, or (knob mode) a knob face with a dot on an arc. value 0..100.
class TSlideArea {
 public:
  TSlideArea();
  TSlideArea(int left, int top, int right, int bottom, TBitmap* bitmap);
  TSlideArea(TRect dest, TBitmap* bitmap);

  bool Contains(int x, int y) const;
  void SetBackgroundCell(TRect cell);
  void SetSliderCell(TRect cell);
  void SetSliderPressedCell(TRect cell);
  void SetKnobMode(bool on);
  void DrawReleased(TCanvas* canvas);
  void DrawPressed(TCanvas* canvas);
  bool PressAt(int x, int y, TCanvas* canvas);
  void Draw(TCanvas* canvas);
  void SetValue(int value, TCanvas* canvas);

  int value;
  int state;
  int width, height, left, right, top, bottom;
  int thumbWidth;
  int dotX;
  int dotY;
  bool knobMode;
  TRect destRect;
  TBitmap* bitmap;
  TRect sliderPressedCell;
  TRect sliderCell;
  TRect backgroundCell;

 private:
  // Puts (dotX, dotY) on the upper half of the knob's ellipse for the current value.
  void placeDot();
  // The background, then the dot (knob mode) or the thumb with thumbCell at value.
  void paint(const TRect& thumbCell, TCanvas* canvas);
  // The same onto canvas, with the track at dest and the thumb or dot at mark.
  void paintOn(TCanvas* canvas, const TRect& thumbCell, const TRect& dest, const TRect& mark);
};
