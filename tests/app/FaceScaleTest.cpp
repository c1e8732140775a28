// SPDX-License-Identifier: GPL-3.0-or-later
// The face at a whole-number scale: the scale chosen, the pixel arithmetic, and the main
// window drawn and pressed at 2x and 3x.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/FaceScale.h"
#include "app/PlayerServices.h"
#include "cd/TAudioCD.h"
#include "tests/app/FormFixture.h"

namespace {

TEST(FaceScale, TheRatioIsRoundedToTheNearestWholeNumberHalvesUp) {
  const struct {
    qreal ratio;
    int k;
  } cases[] = {{0, 1},   {0.5, 1},        {1, 1},          {1.25, 1},      {1.4999, 1},
               {1.5, 2}, {1.75, 2},       {2, 2},          {2.25, 2},      {2.5, 3},
               {3, 3},   {144.0 / 96, 2}, {120.0 / 96, 1}, {288.0 / 96, 3}};
  for (const auto& c : cases) EXPECT_EQ(FaceScale::ForRatio(c.ratio), c.k) << c.ratio;
}

// At every ratio Qt may use and every scale, device pixel (k x + k - 1) is face pixel x, and
// (k x) is too; the logical size gives exactly the device size where a whole one can.
TEST(FaceScale, EveryDevicePixelMapsBackToItsFacePixel) {
  const QSize face(275, 116);
  for (qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
    for (int k = 1; k <= FaceScale::kMaxScale; ++k) {
      const FaceScale s(face, k, ratio);
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " k " << k);
      EXPECT_EQ(s.DeviceSize(), face * k);
      const QSize l = s.LogicalSize();
      if (s.Exact()) {
        EXPECT_EQ(qRound(l.width() * ratio), face.width() * k);
        EXPECT_EQ(qRound(l.height() * ratio), face.height() * k);
      } else {
        EXPECT_GE(l.width() * ratio, face.width() * k - 0.5);
      }
      for (int x : {0, 1, 137, 274}) {
        for (int device : {k * x, k * x + k - 1}) {
          const QPointF logical(device / ratio, device / ratio);
          EXPECT_EQ(s.ToDevice(logical), QPoint(device, device));
          EXPECT_EQ(s.ToFace(logical), QPoint(x, x)) << "device " << device;
        }
      }
      EXPECT_EQ(s.ToFace(QPointF(-0.25, -1 / ratio)), QPoint(-1, -1));
      // A repaint rectangle covers every device pixel of the face rectangle.
      const QRect r = s.LogicalRect(QRect(3, 5, 7, 2));
      EXPECT_LE(r.left() * ratio, 3 * k + 1e-9);
      EXPECT_GE((r.right() + 1) * ratio, (3 + 7) * k - 1e-9);
    }
  }
  EXPECT_TRUE(FaceScale(face, 1, 1.25).Exact());  // 220 x 93 logical is 275 x 116
  EXPECT_FALSE(FaceScale(face, 2, 1.5).Exact());  // 550 is no 1.5 multiple of a whole size
}

TEST(FaceScale, EnlargeCopiesEachPixelAsABlock) {
  QImage face(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) face.setPixel(x, y, qRgb(x * 50, y * 80, 7));
  const FaceScale s(face.size(), 3, 1);
  QImage device(s.DeviceSize(), QImage::Format_RGB32);
  device.fill(Qt::white);
  s.Enlarge(face, QRect(1, 1, 2, 1), device);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 3 && x < 9 && y >= 3 && y < 6;
      EXPECT_EQ(device.pixel(x, y), inside ? face.pixel(x / 3, y / 3) : qRgb(255, 255, 255))
          << x << "," << y;
    }
}

class ScaledForm : public FormTest, public testing::WithParamInterface<int> {};

void sendAt(QWidget* w, QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(t, p, w->mapToGlobal(p), b, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// --scale k: the window is k times the face, shows the face enlarged pixel for pixel, and a
// press at the last device pixel of a face pixel acts on that face pixel.
TEST_P(ScaledForm, DrawsAndTakesPressesOnTheFaceGrid) {
  const int k = GetParam();
  Services.scale = k;
  Create();
  form->show();
  ASSERT_EQ(form->size(), QSize(275 * k, 116 * k));
  const QImage shown = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage want =
      form->Surface().scaled(275 * k, 116 * k, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_EQ(shown, want.convertToFormat(QImage::Format_RGB32));

  // The play button (39, 88)-(61, 106): its last column and row still hit, one past does not.
  const QPointF last(60 * k + k - 1, 105 * k + k - 1);
  sendAt(form, QEvent::MouseButtonPress, last, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(form->playButton->state, 1);
  sendAt(form, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(form->playButton->state, 0);
  sendAt(form, QEvent::MouseButtonPress, QPointF(61 * k, 105 * k), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(form->playButton->state, 0);
  sendAt(form, QEvent::MouseButtonRelease, QPointF(61 * k, 105 * k), Qt::LeftButton, Qt::NoButton);

  // A title bar drag moves the window by k device pixels per face pixel.
  const QPoint start = form->pos();
  sendAt(form, QEvent::MouseButtonPress, QPointF(100 * k + k - 1, 5 * k), Qt::LeftButton,
         Qt::LeftButton);
  EXPECT_EQ(form->dragOriginX, 100);
  sendAt(form, QEvent::MouseMove, QPointF(110 * k, 8 * k + k - 1), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(form->pos(), start + QPoint(10 * k, 3 * k));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledForm, testing::Values(1, 2, 3));

}  // namespace
