// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/TSlideArea.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "skin/SkinPaint.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr TColor kDotPen = 10000608;   // $009898E0
constexpr TColor kDotBrush = 2621695;  // $002800FF

// Truncates toward zero; values beyond int (only reachable through absurd geometry) are held
// at its ends instead of overflowing.
int TruncateToInt(double v) {
  if (!(v > INT_MIN)) return INT_MIN;
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

}  // namespace

TSlideArea::TSlideArea() : TSlideArea(0, 0, 0, 0, nullptr) {
  width = height = 0;
  dotX = dotY = 0;
}

TSlideArea::TSlideArea(int l, int t, int r, int b, TBitmap* bmp)
    : value(0), state(0), thumbWidth(0), knobMode(false) {
  SetWidgetGeometry(*this, l, t, r, b, bmp);
  placeDot();
}

TSlideArea::TSlideArea(TRect dest, TBitmap* bmp)
    : TSlideArea(dest.left, dest.top, dest.right, dest.bottom, bmp) {}

bool TSlideArea::Contains(int x, int y) const {
  return PointInside(left, top, right, bottom, x, y);
}

void TSlideArea::SetBackgroundCell(TRect cell) {
  backgroundCell = cell;
}

void TSlideArea::SetSliderCell(TRect cell) {
  sliderCell = cell;
  thumbWidth = cell.right - cell.left;
}

void TSlideArea::SetSliderPressedCell(TRect cell) {
  sliderPressedCell = cell;
  thumbWidth = cell.right - cell.left;
}

void TSlideArea::SetKnobMode(bool on) {
  knobMode = on;
}

void TSlideArea::placeDot() {
  const double theta = value * 0.01 * kPi;
  dotY = TruncateToInt((height - (height - 9) * std::sin(theta)) * 0.5 + top);
  dotX = TruncateToInt((width - (width - 9) * std::cos(theta)) * 0.5 + left);
}

void TSlideArea::paint(const TRect& thumbCell, TCanvas* canvas) {
  // Multiply first, then truncate: the thumb reaches one pixel past right at value 100.
  const int thumbLeft =
      ClampToInt(static_cast<std::int64_t>(width - thumbWidth) * value / 100 + left);
  const TRect thumb(thumbLeft, top, ClampToInt(std::int64_t{thumbLeft} + thumbWidth), bottom);
  const TRect dot(dotX - 2, dotY - 2, dotX + 2, dotY + 2);
  const TRect mark = knobMode ? dot : thumb;
  // The background wipes the thumb or dot before it is drawn again, so drawn straight onto the
  // window every refresh would report a change (and cost a repaint and a flush) even where
  // the slider has not moved. It is composed aside and copied over in one go instead; the copy
  // reports only pixels that differ.
  QImage* const face = canvas ? canvas->Image() : nullptr;
  // (Only where a plain box covers everything drawn, and the face is opaque as the copy makes
  // it; anything else is drawn straight on.)
  const bool aside = bitmap && destRect.Width() > 0 && destRect.Height() > 0 && mark.Width() > 0 &&
                     mark.Height() > 0 && face && !face->isNull() &&
                     face->format() == QImage::Format_RGB32;
  if (!aside) {
    paintOn(canvas, thumbCell, destRect, mark);
    return;
  }
  const int x0 = std::max(std::min(destRect.left, mark.left), 0);
  const int y0 = std::max(std::min(destRect.top, mark.top), 0);
  const int x1 = std::min(std::max(destRect.right, mark.right), face->width());
  const int y1 = std::min(std::max(destRect.bottom, mark.bottom), face->height());
  if (knobMode) {
    canvas->Pen.Color = kDotPen;  // as drawing the dot straight on leaves them
    canvas->Brush.Color = kDotBrush;
  }
  if (x0 >= x1 || y0 >= y1) return;  // nothing of it lies on the face
  QImage composed = face->copy(x0, y0, x1 - x0, y1 - y0);
  TCanvas draft(&composed);
  const auto moved = [x0, y0](const TRect& r) {
    return TRect(r.left - x0, r.top - y0, r.right - x0, r.bottom - y0);
  };
  paintOn(&draft, thumbCell, moved(destRect), moved(mark));
  canvas->CopyRect(TRect(x0, y0, x1, y1), &draft, TRect(0, 0, x1 - x0, y1 - y0));
}

void TSlideArea::paintOn(TCanvas* canvas, const TRect& thumbCell, const TRect& dest,
                         const TRect& mark) {
  PaintCell(canvas, dest, bitmap, backgroundCell);
  if (knobMode) {
    if (!canvas) return;
    canvas->Pen.Color = kDotPen;
    canvas->Brush.Color = kDotBrush;
    canvas->Ellipse(mark.left, mark.top, mark.right, mark.bottom);
    return;
  }
  PaintCell(canvas, mark, bitmap, thumbCell);
}

void TSlideArea::DrawReleased(TCanvas* canvas) {
  paint(sliderCell, canvas);
  state = 0;
}

void TSlideArea::DrawPressed(TCanvas* canvas) {
  paint(sliderPressedCell, canvas);
  state = 1;
}

bool TSlideArea::PressAt(int x, int y, TCanvas* canvas) {
  if (!Contains(x, y)) {
    DrawReleased(canvas);
    return false;
  }
  // A hit means right > left, so width is at least 2.
  const std::int64_t v = (std::int64_t{x} - left) * 100 / width;
  value = static_cast<int>(std::clamp<std::int64_t>(v, 0, 100));
  placeDot();
  DrawPressed(canvas);
  return true;
}

void TSlideArea::Draw(TCanvas* canvas) {
  paint(state == 1 ? sliderPressedCell : sliderCell, canvas);
}

void TSlideArea::SetValue(int newValue, TCanvas* canvas) {
  value = newValue;
  placeDot();
  Draw(canvas);
}
