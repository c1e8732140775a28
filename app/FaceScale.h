// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// The main window's face drawn at a whole-number scale k: the arithmetic between the face's
// own grid (275 x 116), device pixels (k per face pixel, nearest neighbour) and Qt's logical
// pixels (device pixels divided by the screen's ratio, which may be fractional). No widgets.
class FaceScale {
 public:
  static constexpr int kMaxScale = 4;

  // The screen's device-pixel ratio rounded to the nearest whole number, halves up, never
  // below 1: 1.25 -> 1, 1.5 -> 2, 1.75 -> 2, 2.5 -> 3.
  static int ForRatio(qreal ratio);

  FaceScale() = default;
  FaceScale(QSize face, int k, qreal ratio);

  int K() const { return k_; }
  qreal Ratio() const { return ratio_; }
  QSize Face() const { return face_; }
  QSize DeviceSize() const { return face_ * k_; }
  // The logical size that Qt turns into exactly DeviceSize() (it rounds logical x ratio to
  // the nearest pixel), or, where no whole logical size does, the smallest one that covers it.
  QSize LogicalSize() const { return logical_; }
  bool Exact() const { return exact_; }

  // A pointer position (logical, as Qt reports it) in device pixels, and on the face grid:
  // device pixel (k x + k - 1) is face pixel x. Positions left of or above the window stay
  // negative (floor, not truncation), so drags that leave the window keep their sense.
  QPoint ToDevice(QPointF logical) const;
  QPoint ToFace(QPointF logical) const;
  QPoint DeviceToFace(QPoint device) const;
  // The logical rectangle that covers a rectangle of the face (what to repaint).
  QRect LogicalRect(const QRect& faceRect) const;
  // The target rectangle, in logical pixels, that maps the device-size image 1:1 onto the
  // device pixels from the window's origin.
  QRectF LogicalTarget() const;

  // Copies faceRect of face into device (DeviceSize(), same format), each face pixel as a
  // k x k block.
  void Enlarge(const QImage& face, const QRect& faceRect, QImage& device) const;

 private:
  QSize face_;
  int k_ = 1;
  qreal ratio_ = 1;
  QSize logical_;
  bool exact_ = true;
};
