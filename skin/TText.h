// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TRect.h"

// A line of text in the skin's 5 x 6 font (text.bmp).
class TText {
 public:
  TText();
  TText(int left, int top, int right, int bottom, TBitmap* bitmap);
  TText(TRect dest, TBitmap* bitmap);

  bool Contains(int x, int y) const;
  void SetText(const char* text, TCanvas* canvas);

  int width, height, left, right, top, bottom;
  TRect destRect;
  TBitmap* bitmap;
  std::string text;
};
