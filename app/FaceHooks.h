// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPainter;

// What the main window hands the face's accessibility link (FaceAccessLink): Tab, the keys it
// does not use itself, its paint, and the end of every command given with the keys or the
// pointer. The window owns this interface and holds a pointer to the link; without a link
// (tests of other concerns) every hook is skipped.
//
// Contract: UI thread only; the link is set before the window is first shown and cleared
// before the link goes.
class FaceHooks {
 public:
  virtual ~FaceHooks() = default;
  // Tab (forward) or Shift+Tab.
  virtual void TabPressed(bool forward) = 0;
  // A key pressed over the window (Qt key code); true when the focus used it.
  virtual bool KeyPressed(int key, bool autoRepeat) = 0;
  // Over the face just painted, in the window's logical pixels.
  virtual void PaintFrame(QPainter& painter) const = 0;
  // After a command given with the keys or the pointer.
  virtual void Changed() = 0;
};
