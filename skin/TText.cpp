// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/TText.h"

#include <algorithm>
#include <cstring>

#include "skin/SkinGlyphs.h"
#include "skin/SkinPaint.h"

TText::TText() : TText(0, 0, 0, 0, nullptr) {
  width = height = 0;
}

TText::TText(int l, int t, int r, int b, TBitmap* bmp) {
  SetWidgetGeometry(*this, l, t, r, b, bmp);
}

TText::TText(TRect dest, TBitmap* bmp) : TText(dest.left, dest.top, dest.right, dest.bottom, bmp) {}

bool TText::Contains(int x, int y) const {
  return PointInside(left, top, right, bottom, x, y);
}

void TText::SetText(const char* newText, TCanvas* canvas) {
  text = newText ? newText : "";
  // The count divides by the 5-pixel pitch of the places; later characters are not shown.
  const int count =
      std::min<long long>(static_cast<long long>(text.size()), std::max(width, 0) / 5);
  for (int i = 0; i < count; ++i) {
    const TRect cell = SkinGlyphs::TextCell(static_cast<unsigned char>(text[i]));
    // The place is as wide as the cell: 5 pixels, 10 for the at sign, whose right half the
    // next character paints over.
    const int x = left + 5 * i;
    PaintCell(canvas, TRect(x, top, x + cell.Width(), top + 6), bitmap, cell);
  }
}
