// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/FaceEvents.h"

// Compares the face with a stored picture of it and sends the sink what differs. This method takes
// the picture without sending anything, the first time or after Forget; later calls to Changed
// update it piece by piece as they report.
void FaceEvents::take() {
  title_ = face_.Text(FaceControl::Title);
  shuffle_ = face_.Checked(FaceControl::Shuffle);
  repeat_ = face_.Checked(FaceControl::Repeat);
  position_ = face_.Value(FaceControl::Position);
  volume_ = face_.Value(FaceControl::Volume);
  primed_ = true;
}

void FaceEvents::FocusMoved(std::optional<FaceControl> focused) {
  if (!primed_) take();
  if (!focused) return;
  // The value is read with the focus event; changes count from here.
  if (*focused == FaceControl::Position) position_ = face_.Value(FaceControl::Position);
  if (*focused == FaceControl::Volume) volume_ = face_.Value(FaceControl::Volume);
  sink_.Focus(*focused);
}

void FaceEvents::Changed(std::optional<FaceControl> focused) {
  if (!primed_) {
    take();
    return;
  }
  const std::string title = face_.Text(FaceControl::Title);
  if (title != title_) {
    title_ = title;
    sink_.NameChanged(FaceControl::Title);
  }
  struct Toggle {
    FaceControl control;
    bool FaceEvents::*seen;
  };
  for (const Toggle& t : {Toggle{FaceControl::Shuffle, &FaceEvents::shuffle_},
                          {FaceControl::Repeat, &FaceEvents::repeat_}}) {
    const bool checked = face_.Checked(t.control);
    if (checked == this->*t.seen) continue;
    // Stored before the event goes out, so a nested Changed would not report the same flip twice.
    this->*t.seen = checked;
    sink_.CheckedChanged(t.control, checked);
  }
  if (focused == FaceControl::Volume) {
    const int v = face_.Value(FaceControl::Volume);
    if (v != volume_) {
      volume_ = v;
      sink_.ValueChanged(FaceControl::Volume, v);
    }
  }
  if (focused == FaceControl::Position) {
    const int v = face_.Value(FaceControl::Position);
    const std::int64_t now = nowMs_();
    // A move held back leaves position_ alone, so a later poll still sees it. With 40 sent at 5000
    // ms, 41 at 5400 waits, and 42 at 6000 is sent.
    if (v != position_ && (!positionSentMs_ || now - *positionSentMs_ >= kPositionIntervalMs)) {
      position_ = v;
      positionSentMs_ = now;
      sink_.ValueChanged(FaceControl::Position, v);
    }
  }
}
