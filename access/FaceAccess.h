// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <string>

#include "access/FaceControls.h"

// What access/ reaches of the player's window: where each control of the face is, what it
// shows, and what pressing or setting it does. The main window's side implements it (a link
// object beside the window); access/ never sees the window's class or the CD device.
//
// Contract: UI thread only. Press and SetValue run synchronously inside the window, exactly
// as the pointer's release on the control does, so the face, the menu's check marks and the
// tray stay in step. Between a skin's release and its layout nothing here is called (both run
// inside one handler).
class FaceAccess {
 public:
  virtual ~FaceAccess() = default;

  // The control's rectangle on the 275 x 116 face, right and bottom exclusive.
  virtual QRect FaceRect(FaceControl control) const = 0;
  // A rectangle of the face in the window's logical coordinates, at the face's scale.
  virtual QRect WindowRect(const QRect& faceRect) const = 0;
  // Toggles: on or off.
  virtual bool Checked(FaceControl control) const = 0;
  // Sliders: 0..100.
  virtual int Value(FaceControl control) const = 0;
  // Labels: the text as a person reads it (not upper-cased), in UTF-8; empty when the face
  // shows none.
  virtual std::string Text(FaceControl control) const = 0;
  // Buttons and toggles: what a click's release on the control does.
  virtual void Press(FaceControl control) = 0;
  // Sliders: what a release of the thumb or knob at this value does (0..100, clamped here).
  virtual void SetValue(FaceControl control, int value) = 0;
  // The area of the face whose focus frame changed must be painted again.
  virtual void RepaintFace(const QRect& faceRect) = 0;
};
