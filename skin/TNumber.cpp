// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/TNumber.h"

#include <algorithm>

#include "skin/SkinGlyphs.h"
#include "skin/SkinPaint.h"

TNumber::TNumber() : TNumber(0, 0, 0, 0, nullptr) {
  width = height = 0;
}

TNumber::TNumber(int l, int t, int r, int b, TBitmap* bmp) {
  SetWidgetGeometry(*this, l, t, r, b, bmp);
}

TNumber::TNumber(TRect dest, TBitmap* bmp)
    : TNumber(dest.left, dest.top, dest.right, dest.bottom, bmp) {}

bool TNumber::Contains(int x, int y) const {
  return PointInside(left, top, right, bottom, x, y);
}

void TNumber::SetText(const char* newText, TCanvas* canvas) {
  text = newText ? newText : "";
  // The count uses the text font's 5-pixel divisor although digits sit 11 pixels apart, so
  // the last place may reach past right; places are never clipped to the widget.
  const int count =
      std::min<long long>(static_cast<long long>(text.size()), std::max(width, 0) / 5);
  for (int i = 0; i < count; ++i) {
    const TRect cell = SkinGlyphs::DigitCell(static_cast<unsigned char>(text[i]));
    const int x = left + 11 * i;
    // The 8-pixel blank cell is stretched to the 9-pixel place like any other look.
    PaintCell(canvas, TRect(x, top, x + 9, top + 13), bitmap, cell);
  }
}
