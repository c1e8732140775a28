// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include "platform/vcl/NativeWindow.h"

namespace {

// Headless runs use the offscreen platform: the requests must do nothing, harmlessly,
// before and after the window is shown. The X11 behaviour is checked under a real X server
// by nativewindow_x11_test.
TEST(NativeWindow, RequestsAreHarmlessWithoutX11) {
  if (NativeWindow::IsX11()) GTEST_SKIP() << "running on X11";
  QWidget w;
  NativeWindow::SetSkipTaskbar(&w);
  w.show();
  NativeWindow::SetSkipTaskbar(&w);
  EXPECT_FALSE(NativeWindow::IsWayland());
  NativeWindow::StartMove(&w);
  EXPECT_FALSE(NativeWindow::StartMove(nullptr));
  NativeWindow::SetSkipTaskbar(nullptr);
  w.hide();
}

}  // namespace
