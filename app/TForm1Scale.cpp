// SPDX-License-Identifier: GPL-3.0-or-later
// The face at its scale: the window's size for the screen it is on, and the 275 x 116 face
// drawn at k device pixels a face pixel.
#include <QPaintEvent>
#include <QPainter>

#include "app/FirstPaintStamp.h"
#include "app/PlayerServices.h"
#include "app/TForm1.h"
#include "platform/vcl/NativeWindow.h"

void TForm1::ApplyScale() {
  const qreal ratio = devicePixelRatioF();
  const int k = Services.scale >= 1 && Services.scale <= FaceScale::kMaxScale
                    ? Services.scale
                    : FaceScale::ForRatio(ratio);
  const bool set = !scale_.Face().isEmpty();
  if (set && scale_.K() == k && scale_.Ratio() == ratio) return;
  scale_ = FaceScale(QSize(kClientWidth, kClientHeight), k, ratio);
  device_ = k > 1 ? QImage(scale_.DeviceSize(), QImage::Format_RGB32) : QImage();
  if (k > 1) scale_.Enlarge(surface_, surface_.rect(), device_);
  if (scale_.Exact()) {
    setFixedSize(scale_.LogicalSize());
  } else {
    // Qt's logical sizes cannot say this device size: the window is sized natively (on X11)
    // and must not carry size hints that forbid it.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(scale_.LogicalSize());
    NativeWindow::SetDeviceSize(this, scale_.DeviceSize());
  }
  update();
}

void TForm1::surfaceChanged(const TRect& r) {
  const QRect face(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (scale_.K() == 1 && scale_.Ratio() == 1) {
    update(face);
    return;
  }
  if (scale_.K() > 1) scale_.Enlarge(surface_, face, device_);
  update(scale_.LogicalRect(face));
}

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (scale_.K() == 1 && scale_.Ratio() == 1) {
    p.drawImage(event->rect(), surface_, event->rect());
  } else {
    // The device-size image lands 1:1 on device pixels: no smoothing, no fractional blend.
    if (!scale_.Exact()) p.fillRect(rect(), Qt::black);
    p.drawImage(scale_.LogicalTarget(), scale_.K() == 1 ? surface_ : device_);
  }
  if (access_) access_->PaintFrame(p);
  FirstPaintStamp::Mark();
}
