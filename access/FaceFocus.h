// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <functional>
#include <optional>

#include "access/FaceAccess.h"

// Keyboard focus over the face's controls. Tab and Shift+Tab move through the buttons, toggles
// and sliders in table order, round from the last to the first; Space or Enter presses the
// focused button or toggle; Left and Right move the focused slider by 5, stopping at its ends. The
// focus frame is drawn only once Tab (or Shift+Tab) has been pressed, so the face looks as the skin
// draws it for anyone who never uses the keyboard this way. No widgets.
//
// Contract: UI thread only; the face outlives this object.
class FaceFocus {
 public:
  static constexpr int kSliderStep = 5;
  // A slider's value one step up or down, stopping at 0 and at 100: the window is never handed
  // a value past the slider's end (a press of Right at 98 sets 100).
  static int Stepped(int value, bool up);

  explicit FaceFocus(FaceAccess& face) : face_(face) {}

  std::optional<FaceControl> Focused() const { return focused_; }
  // Tab (forward) or Shift+Tab: the next focusable control; from none, the first or last.
  void Move(bool forward);
  // Focus put on a control from outside (an assistive technology); a label is refused.
  bool Focus(FaceControl control);
  // A key pressed while the window has the focus (Qt key codes). True when it was used:
  // Space, Return or Enter on a button or toggle, Left or Right on a slider.
  bool KeyPressed(int key, bool autoRepeat);

  // The face rectangle the focus frame goes round; empty while no frame is drawn.
  QRect FrameRect() const;

  // Called after every change of the focused control.
  std::function<void(std::optional<FaceControl>)> OnFocusChanged;

 private:
  void setFocus(std::optional<FaceControl> control, bool showFrame);

  FaceAccess& face_;
  std::optional<FaceControl> focused_;
  bool frameShown_ = false;
};
