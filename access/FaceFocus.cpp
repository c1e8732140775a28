// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/FaceFocus.h"

#include <Qt>
#include <algorithm>

namespace {

// Keeps which control has the focus and turns keys into presses or slider steps on the face. Focus
// changes from Tab and from outside meet in setFocus, which updates the state, repaints the frame
// and then tells OnFocusChanged.
bool isPress(int key) {
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

int FaceFocus::Stepped(int value, bool up) {
  return std::clamp(value + (up ? kSliderStep : -kSliderStep), 0, 100);
}

void FaceFocus::Move(bool forward) {
  const int n = static_cast<int>(FaceControls::kCount);
  // With no focus, the start lies just outside the table. Forward goes from -1 to 0, Previous;
  // backward goes from 16 to 15, then passes the three labels to reach 12, Volume.
  int i = focused_ ? static_cast<int>(FaceControls::IndexOf(*focused_)) : (forward ? -1 : n);
  for (int step = 0; step < n; ++step) {
    i = forward ? (i + 1) % n : (i - 1 + n) % n;
    const FaceControl c = FaceControls::At(static_cast<std::size_t>(i)).control;
    if (!FaceControls::Focusable(c)) continue;
    setFocus(c, true);
    return;
  }
}

bool FaceFocus::Focus(FaceControl control) {
  if (!FaceControls::Focusable(control)) return false;
  // Keeps the frame as it was, so focus set from outside does not make it appear.
  setFocus(control, frameShown_);
  return true;
}

bool FaceFocus::KeyPressed(int key, bool autoRepeat) {
  if (!focused_) return false;
  switch (FaceControls::Row(*focused_).kind) {
    case FaceControlKind::Button:
    case FaceControlKind::Toggle:
      if (!isPress(key)) return false;
      // One press per key stroke: a held key does not press again and again.
      if (!autoRepeat) face_.Press(*focused_);
      return true;
    case FaceControlKind::Slider:
      if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
      face_.SetValue(*focused_, Stepped(face_.Value(*focused_), key == Qt::Key_Right));
      return true;
    case FaceControlKind::Label:
      break;
  }
  return false;
}

QRect FaceFocus::FrameRect() const {
  if (!frameShown_ || !focused_) return QRect();
  return face_.FaceRect(*focused_);
}

void FaceFocus::setFocus(std::optional<FaceControl> control, bool showFrame) {
  // Read before the fields change, since FrameRect depends on them; the old place needs repainting
  // to erase the frame.
  const QRect before = FrameRect();
  const bool changed = control != focused_;
  focused_ = control;
  frameShown_ = showFrame;
  const QRect after = FrameRect();
  if (before != after) {
    if (!before.isEmpty()) face_.RepaintFace(before);
    if (!after.isEmpty()) face_.RepaintFace(after);
  }
  if (changed && OnFocusChanged) OnFocusChanged(focused_);
}
