// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FaceScale.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// A tolerance for ratios and positions that are whole numbers in exact arithmetic.
constexpr qreal kSlack = 1e-6;

// The whole logical length that Qt turns into exactly `device` pixels, if there is one.
int exactLogical(int device, qreal ratio, bool& exact) {
  // Tries the two whole lengths around the quotient. For 550 pixels at ratio 1.5, 366 gives 549
  // and 367 gives 551, so neither is exact and the result is 367, which covers all 550.
  const int low = static_cast<int>(std::floor(device / ratio));
  for (int l : {low, low + 1}) {
    if (l > 0 && qRound(l * ratio) == device) {
      exact = true;
      return l;
    }
  }
  exact = false;
  // Without the slack, a quotient that is whole but for a rounding error just above it would be
  // taken one too high.
  return static_cast<int>(std::ceil(device / ratio - kSlack));
}

int floorDiv(int a, int b) {
  // Rounds down for negative values too, where C++ division goes towards zero: -1 / 2 gives -1 and
  // -3 / 2 gives -2. b must be positive.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

int FaceScale::ForRatio(qreal ratio) {
  // Written as a negation so that NaN is caught along with zero and negative ratios.
  if (!(ratio > 0)) return 1;
  return std::clamp(static_cast<int>(std::floor(ratio + 0.5 + kSlack)), 1, 64);
}

FaceScale::FaceScale(QSize face, int k, qreal ratio)
    : face_(face), k_(std::max(1, k)), ratio_(ratio > 0 ? ratio : 1) {
  bool exactW = false, exactH = false;
  // Needs face_ and k_, which the initializer list has already set.
  const QSize device = DeviceSize();
  logical_ = QSize(exactLogical(device.width(), ratio_, exactW),
                   exactLogical(device.height(), ratio_, exactH));
  exact_ = exactW && exactH;
}

QPoint FaceScale::ToDevice(QPointF logical) const {
  // The slack keeps a product just below a whole number, such as 0.9999999, from landing in the
  // pixel before it.
  return QPoint(static_cast<int>(std::floor(logical.x() * ratio_ + kSlack)),
                static_cast<int>(std::floor(logical.y() * ratio_ + kSlack)));
}

QPoint FaceScale::ToFace(QPointF logical) const {
  return DeviceToFace(ToDevice(logical));
}

QPoint FaceScale::DeviceToFace(QPoint d) const {
  return QPoint(floorDiv(d.x(), k_), floorDiv(d.y(), k_));
}

QRect FaceScale::LogicalRect(const QRect& faceRect) const {
  // QRect's right and bottom are inclusive, hence the + 1 before scaling and the - 1 after. With k
  // 2 and ratio 1.5, face columns 1 to 9 span 1.33 to 13.33 and become logical columns 1 to 13.
  const qreal f = k_ / ratio_;
  const int left = static_cast<int>(std::floor(faceRect.left() * f));
  const int top = static_cast<int>(std::floor(faceRect.top() * f));
  const int right = static_cast<int>(std::ceil((faceRect.right() + 1) * f));
  const int bottom = static_cast<int>(std::ceil((faceRect.bottom() + 1) * f));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRectF FaceScale::LogicalTarget() const {
  const QSize d = DeviceSize();
  // Kept fractional on purpose: rounding the size would stretch the image and blur its pixels.
  return QRectF(0, 0, d.width() / ratio_, d.height() / ratio_);
}

void FaceScale::Enlarge(const QImage& face, const QRect& faceRect, QImage& device) const {
  const QRect r = faceRect.intersected(face.rect());
  // An image of another size is left untouched, since the row and column offsets below would not
  // fit it.
  if (r.isEmpty() || device.size() != DeviceSize()) return;
  const int k = k_;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    // Both images must hold 32 bits per pixel, as the rows are read and written as QRgb.
    const auto* src = reinterpret_cast<const QRgb*>(face.constScanLine(y)) + r.left();
    auto* first = reinterpret_cast<QRgb*>(device.scanLine(y * k)) + r.left() * k;
    QRgb* out = first;
    for (int x = 0; x < r.width(); ++x)
      for (int i = 0; i < k; ++i) *out++ = src[x];
    const std::size_t bytes = static_cast<std::size_t>(r.width()) * k * sizeof(QRgb);
    // Only the first row of each block is built pixel by pixel. With k 3, face row 5 fills device
    // row 15, which is then copied to 16 and 17.
    for (int i = 1; i < k; ++i)
      std::copy_n(reinterpret_cast<const uchar*>(first), bytes,
                  reinterpret_cast<uchar*>(device.scanLine(y * k + i)) + r.left() * k * 4);
  }
}
