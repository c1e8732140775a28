// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/TCanvas.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// One axis of a GDI stretch. A positive extent covers origin .. origin + extent - 1; a
// negative one covers origin + extent + 1 .. origin, walked from origin downwards (so
// (w - 1, -w) mirrors a w-pixel span onto itself).
struct Axis {
  int origin;
  int extent;
  int Low() const { return extent > 0 ? origin : origin + extent + 1; }
  int High() const { return extent > 0 ? origin + extent : origin + 1; }  // exclusive
  std::int64_t Step(int pixel) const {
    return extent > 0 ? std::int64_t{pixel} - origin : std::int64_t{origin} - pixel;
  }
  std::int64_t Pixel(std::int64_t step) const { return extent > 0 ? origin + step : origin - step; }
};

// For each destination pixel in [lo, hi): the source pixel it shows, or -1 when that lies
// outside [0, limit). Writes hi - lo entries into map.
void mapAxis(const Axis& dst, const Axis& src, int lo, int hi, int limit, int* map) {
  const std::int64_t dn = std::abs(std::int64_t{dst.extent});
  const std::int64_t sn = std::abs(std::int64_t{src.extent});
  for (int p = lo; p < hi; ++p) {
    const std::int64_t s = src.Pixel(dst.Step(p) * sn / dn);
    map[p - lo] = (s >= 0 && s < limit) ? static_cast<int>(s) : -1;
  }
}

// Room for the column and row maps of a copy that fits the player's windows, so the copies
// made every second allocate nothing; larger ones fall back to the heap.
constexpr int kInlineMap = 512;

}  // namespace

void TCanvas::changed(const TRect& r) const {
  if (OnChanged) OnChanged(r);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect) {
  if (!source || !target_ || target_->isNull()) return;
  const QImage* src = source->target_;
  if (!src || src->isNull()) return;
  const Axis dx{dest.left, dest.right - dest.left}, dy{dest.top, dest.bottom - dest.top};
  const Axis sx{sourceRect.left, sourceRect.right - sourceRect.left};
  const Axis sy{sourceRect.top, sourceRect.bottom - sourceRect.top};
  if (dx.extent == 0 || dy.extent == 0 || sx.extent == 0 || sy.extent == 0) return;

  const int x0 = std::max(dx.Low(), 0), x1 = std::min(dx.High(), target_->width());
  const int y0 = std::max(dy.Low(), 0), y1 = std::min(dy.High(), target_->height());
  if (x0 >= x1 || y0 >= y1) return;

  // A self-copy reads from a snapshot so overlapping areas behave like a blit. The snapshot
  // shares the pixels; the first write below detaches the target from it.
  QImage snapshot;
  if (src == target_) {
    snapshot = *src;
    src = &snapshot;
  }
  // A copy at its own size (the common case: every cell of the face) walks rows straight.
  if (dx.extent == sx.extent && dy.extent == sy.extent && dx.extent > 0 && dy.extent > 0) {
    if (copySameSize(x0, x1, y0, y1, sx.origin - dx.origin, sy.origin - dy.origin, *src))
      changed(TRect(x0, y0, x1, y1));
    return;
  }
  int inlineMap[kInlineMap];
  std::vector<int> heapMap;
  const int w = x1 - x0, h = y1 - y0;
  int* cols = inlineMap;
  if (w + h > kInlineMap) {
    heapMap.resize(static_cast<size_t>(w + h));
    cols = heapMap.data();
  }
  int* rows = cols + w;
  mapAxis(dx, sx, x0, x1, src->width(), cols);
  mapAxis(dy, sy, y0, y1, src->height(), rows);
  // Only a copy that alters some pixel is reported: redrawing an unchanged title or knob
  // every second then costs the window no flush. Rows are written only where they differ,
  // so an unchanged target is not even detached from a shared image.
  bool any = false;
  for (int y = y0; y < y1; ++y) {
    const int r = rows[y - y0];
    if (r < 0) continue;
    const QRgb* srow = reinterpret_cast<const QRgb*>(src->constScanLine(r));
    const QRgb* crow = reinterpret_cast<const QRgb*>(target_->constScanLine(y));
    QRgb* drow = nullptr;
    for (int x = x0; x < x1; ++x) {
      const int c = cols[x - x0];
      if (c < 0) continue;
      const QRgb v = srow[c] | 0xFF000000u;
      if (crow[x] == v) continue;
      if (!drow) {
        drow = reinterpret_cast<QRgb*>(target_->scanLine(y));
        crow = drow;
      }
      drow[x] = v;
      any = true;
    }
  }
  if (any) changed(TRect(x0, y0, x1, y1));
}

bool TCanvas::copySameSize(int x0, int x1, int y0, int y1, int shiftX, int shiftY,
                           const QImage& src) {
  // Only the part whose source lies inside the source image is copied, as the mapped copy
  // leaves the rest.
  x0 = std::max(x0, -shiftX);
  x1 = std::min(x1, src.width() - shiftX);
  y0 = std::max(y0, -shiftY);
  y1 = std::min(y1, src.height() - shiftY);
  bool any = false;
  for (int y = y0; y < y1; ++y) {
    const QRgb* srow = reinterpret_cast<const QRgb*>(src.constScanLine(y + shiftY)) + shiftX;
    const QRgb* crow = reinterpret_cast<const QRgb*>(target_->constScanLine(y));
    int x = x0;
    while (x < x1 && crow[x] == (srow[x] | 0xFF000000u)) ++x;
    if (x == x1) continue;  // rows are written only where they differ, as below
    QRgb* drow = reinterpret_cast<QRgb*>(target_->scanLine(y));
    for (; x < x1; ++x) drow[x] = srow[x] | 0xFF000000u;
    any = true;
  }
  return any;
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
  bool any = false;  // an ellipse drawn over itself is not reported
  for (int y = std::max(t, 0); y < std::min(b, target_->height()); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(target_->constScanLine(y));
    for (int x = std::max(l, 0); x < std::min(r, target_->width()); ++x) {
      if (!inside(x, y)) continue;
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      const QRgb v = edge ? pen : brush;
      if (row[x] == v) continue;
      QRgb* w = reinterpret_cast<QRgb*>(target_->scanLine(y));
      row = w;
      w[x] = v;
      any = true;
    }
  }
  const int cx0 = std::max(l, 0), cx1 = std::min(r, target_->width());
  const int cy0 = std::max(t, 0), cy1 = std::min(b, target_->height());
  if (any && cx0 < cx1 && cy0 < cy1) changed(TRect(cx0, cy0, cx1, cy1));
}

void TCanvas::FillRect(const TRect& r) {
  if (!target_ || target_->isNull()) return;
  const int x0 = std::max(std::min(r.left, r.right), 0);
  const int x1 = std::min(std::max(r.left, r.right), target_->width());
  const int y0 = std::max(std::min(r.top, r.bottom), 0);
  const int y1 = std::min(std::max(r.top, r.bottom), target_->height());
  const QRgb c = ToQRgb(Brush.Color);
  bool any = false;  // a fill over its own colour is not reported
  for (int y = y0; y < y1; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(target_->constScanLine(y));
    int x = x0;
    while (x < x1 && row[x] == c) ++x;
    if (x == x1) continue;
    QRgb* w = reinterpret_cast<QRgb*>(target_->scanLine(y));
    for (; x < x1; ++x) w[x] = c;
    any = true;
  }
  if (any && x0 < x1 && y0 < y1) changed(TRect(x0, y0, x1, y1));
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
