#include "platform/vcl/TCanvas.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace {

// Floor division for the mirrored case, where numerators go negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

void TCanvas::changed(const TRect& r) const {
  if (OnChanged) OnChanged(r);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect) {
  if (!source || !target_ || target_->isNull()) return;
  const QImage* src = source->target_;
  if (!src || src->isNull()) return;
  const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  const int sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;

  // Work on a normalised destination; a mirrored destination flips the source walk.
  const int dx0 = std::min(dest.left, dest.right), dx1 = std::max(dest.left, dest.right);
  const int dy0 = std::min(dest.top, dest.bottom), dy1 = std::max(dest.top, dest.bottom);
  const int adw = dx1 - dx0, adh = dy1 - dy0;
  const bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  const int sx0 = std::min(sourceRect.left, sourceRect.right);
  const int sy0 = std::min(sourceRect.top, sourceRect.bottom);
  const int asw = std::abs(sw), ash = std::abs(sh);

  // A self-copy reads from a snapshot so overlapping areas behave like a blit.
  QImage snapshot;
  if (src == target_) {
    snapshot = src->copy();
    src = &snapshot;
  }

  const int x0 = std::max(dx0, 0), x1 = std::min(dx1, target_->width());
  const int y0 = std::max(dy0, 0), y1 = std::min(dy1, target_->height());
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    int j = y - dy0;
    if (flipY) j = adh - 1 - j;
    const std::int64_t sy = sy0 + floorDiv(static_cast<std::int64_t>(j) * ash, adh);
    if (sy < 0 || sy >= src->height()) continue;
    const QRgb* srow = reinterpret_cast<const QRgb*>(src->constScanLine(static_cast<int>(sy)));
    QRgb* drow = reinterpret_cast<QRgb*>(target_->scanLine(y));
    for (int x = x0; x < x1; ++x) {
      int i = x - dx0;
      if (flipX) i = adw - 1 - i;
      const std::int64_t sx = sx0 + floorDiv(static_cast<std::int64_t>(i) * asw, adw);
      if (sx < 0 || sx >= src->width()) continue;
      drow[x] = srow[sx] | 0xFF000000u;
    }
  }
  changed(TRect(x0, y0, x1, y1));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (!target_ || target_->isNull()) return;
  const int l = std::min(x1, x2), r = std::max(x1, x2);
  const int t = std::min(y1, y2), b = std::max(y1, y2);
  const int w = r - l, h = b - t;
  if (w <= 0 || h <= 0) return;
  // A pixel belongs to the ellipse when its centre lies inside the box's inscribed ellipse;
  // it is outline when one of its four neighbours does not.
  const double cx = l + w / 2.0, cy = t + h / 2.0, rx = w / 2.0, ry = h / 2.0;
  auto inside = [&](int x, int y) {
    if (x < l || x >= r || y < t || y >= b) return false;
    const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
    return nx * nx + ny * ny <= 1.0;
  };
  const QRgb pen = ToQRgb(Pen.Color), brush = ToQRgb(Brush.Color);
  for (int y = std::max(t, 0); y < std::min(b, target_->height()); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(target_->scanLine(y));
    for (int x = std::max(l, 0); x < std::min(r, target_->width()); ++x) {
      if (!inside(x, y)) continue;
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      row[x] = edge ? pen : brush;
    }
  }
  changed(TRect(l, t, r, b));
}

void TCanvas::FillRect(const TRect& r) {
  if (!target_ || target_->isNull()) return;
  const int x0 = std::max(std::min(r.left, r.right), 0);
  const int x1 = std::min(std::max(r.left, r.right), target_->width());
  const int y0 = std::max(std::min(r.top, r.bottom), 0);
  const int y1 = std::min(std::max(r.top, r.bottom), target_->height());
  const QRgb c = ToQRgb(Brush.Color);
  for (int y = y0; y < y1; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(target_->scanLine(y));
    for (int x = x0; x < x1; ++x) row[x] = c;
  }
  if (x0 < x1 && y0 < y1) changed(TRect(x0, y0, x1, y1));
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  if (!target_ || target_->isNull() || text.isEmpty()) return;
  QPainter p(target_);
  p.setPen(QColor(ToQRgb(Pen.Color)));
  const QFontMetrics fm = p.fontMetrics();
  p.drawText(x, y + fm.ascent(), text);
  changed(TRect(x, y, x + fm.horizontalAdvance(text), y + fm.height()));
}

TColor TCanvas::Pixel(int x, int y) const {
  if (!target_ || !target_->valid(x, y)) return clBlack;
  return FromQRgb(target_->pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  if (!target_ || !target_->valid(x, y)) return;
  target_->setPixel(x, y, ToQRgb(c));
  changed(TRect(x, y, x + 1, y + 1));
}
