// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/SkinPaint.h"

// Checks both pointers before it dereferences the bitmap and the canvas.
void PaintCell(TCanvas* canvas, const TRect& dest, TBitmap* bitmap, const TRect& cell) {
  if (!canvas || !bitmap) return;
  canvas->CopyRect(dest, bitmap->Canvas(), cell);
}
