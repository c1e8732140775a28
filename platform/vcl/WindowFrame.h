// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// The window manager's frame of a top-level window, where Qt cannot express it.
class WindowFrame {
 public:
  // Asks for a caption and border with no buttons at all (no close, minimize or maximize
  // box), with resize handles only when resizable. On X11 this writes the Motif hints with
  // an explicit function list: Qt 6.4 writes none when a window has no buttons, and window
  // managers then offer every button. Call while the native window exists and before it is
  // mapped (a show event does), and again after setWindowFlags. No-op on other platforms.
  static void CaptionWithoutButtons(QWidget* window, bool resizable);
};
