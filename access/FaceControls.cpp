// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/FaceControls.h"

namespace {

const FaceControlRow kRows[FaceControls::kCount] = {
    {FaceControl::Previous, FaceControlKind::Button, "Previous"},
    {FaceControl::Play, FaceControlKind::Button, "Play"},
    {FaceControl::Pause, FaceControlKind::Button, "Pause"},
    {FaceControl::Stop, FaceControlKind::Button, "Stop"},
    {FaceControl::Next, FaceControlKind::Button, "Next"},
    {FaceControl::Eject, FaceControlKind::Button, "Eject"},
    {FaceControl::PlayList, FaceControlKind::Button, "Play list"},
    {FaceControl::Minimize, FaceControlKind::Button, "Minimize"},
    {FaceControl::Close, FaceControlKind::Button, "Close"},
    {FaceControl::Shuffle, FaceControlKind::Toggle, "Shuffle"},
    {FaceControl::Repeat, FaceControlKind::Toggle, "Repeat"},
    {FaceControl::Position, FaceControlKind::Slider, "Position"},
    {FaceControl::Volume, FaceControlKind::Slider, "Volume"},
    {FaceControl::Title, FaceControlKind::Label, "Title"},
    {FaceControl::Time, FaceControlKind::Label, "Time"},
    {FaceControl::State, FaceControlKind::Label, "State"},
};

}  // namespace

const FaceControlRow& FaceControls::Row(FaceControl control) {
  return kRows[IndexOf(control)];
}

const FaceControlRow& FaceControls::At(std::size_t index) {
  return kRows[index];
}
