// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// The controls of the player's face as an assistive technology and the keyboard see them, in
// the order Tab visits them; the labels come last and take no focus. The shade button, which
// has no command, is not among them.
enum class FaceControl {
  Previous,
  Play,
  Pause,
  Stop,
  Next,
  Eject,
  PlayList,
  Minimize,
  Close,
  Shuffle,
  Repeat,
  Position,
  Volume,
  Title,
  Time,
  State,
};

// What a control is to a screen reader and to the keyboard.
enum class FaceControlKind {
  Button,  // pressed with Space or Enter, or through its press action
  Toggle,  // a button with a checked state
  Slider,  // 0..100; Left and Right move it by 5
  Label,   // text only; never focused
};

struct FaceControlRow {
  FaceControl control;
  FaceControlKind kind;
  const char* name;  // the accessible name
};

// The table of the face's controls, in FaceControl order.
class FaceControls {
 public:
  static constexpr std::size_t kCount = 16;
  static const FaceControlRow& Row(FaceControl control);
  static const FaceControlRow& At(std::size_t index);
  static std::size_t IndexOf(FaceControl control) { return static_cast<std::size_t>(control); }
  static bool Focusable(FaceControl control) { return Row(control).kind != FaceControlKind::Label; }
};
