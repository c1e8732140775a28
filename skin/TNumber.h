// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TRect.h"

// A row of skin digits (numbers.bmp), 11 pixels apart.
class TNumber {
 public:
  TNumber();
  TNumber(int left, int top, int right, int bottom, TBitmap* bitmap);
  TNumber(TRect dest, TBitmap* bitmap);

  bool Contains(int x, int y) const;
  void SetText(const char* text, TCanvas* canvas);

  int width, height, left, right, top, bottom;
  TRect destRect;
  TBitmap* bitmap;
  std::string text;
};
