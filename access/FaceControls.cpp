// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/FaceControls.h"

#include <QtGlobal>

namespace {

// Holds the fixed description of the face's controls that the focus model and the accessible tree
// share. Rows are found by position, not by search, so their order must match the FaceControl
// enum, and it is also the order of Tab and of the window's children. The names stay in English
// here; QT_TRANSLATE_NOOP just marks them, and FaceControlAccessible::text translates them when
// read.
const FaceControlRow kRows[FaceControls::kCount] = {
    {FaceControl::Previous, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Previous")},
    {FaceControl::Play, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Play")},
    {FaceControl::Pause, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Pause")},
    {FaceControl::Stop, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Stop")},
    {FaceControl::Next, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Next")},
    {FaceControl::Eject, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Eject")},
    {FaceControl::PlayList, FaceControlKind::Button,
     QT_TRANSLATE_NOOP("FaceControls", "Play list")},
    {FaceControl::Minimize, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Minimize")},
    {FaceControl::Close, FaceControlKind::Button, QT_TRANSLATE_NOOP("FaceControls", "Close")},
    {FaceControl::Shuffle, FaceControlKind::Toggle, QT_TRANSLATE_NOOP("FaceControls", "Shuffle")},
    {FaceControl::Repeat, FaceControlKind::Toggle, QT_TRANSLATE_NOOP("FaceControls", "Repeat")},
    {FaceControl::Position, FaceControlKind::Slider, QT_TRANSLATE_NOOP("FaceControls", "Position")},
    {FaceControl::Volume, FaceControlKind::Slider, QT_TRANSLATE_NOOP("FaceControls", "Volume")},
    {FaceControl::Title, FaceControlKind::Label, QT_TRANSLATE_NOOP("FaceControls", "Title")},
    {FaceControl::Time, FaceControlKind::Label, QT_TRANSLATE_NOOP("FaceControls", "Time")},
    {FaceControl::State, FaceControlKind::Label, QT_TRANSLATE_NOOP("FaceControls", "State")},
};

}  // namespace

// The enum value is the index: Pause is 2, so it gets the third row.
const FaceControlRow& FaceControls::Row(FaceControl control) {
  return kRows[IndexOf(control)];
}

// Precondition: index is below kCount, as in the loops that walk the table.
const FaceControlRow& FaceControls::At(std::size_t index) {
  return kRows[index];
}
