// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <memory>

#include "access/FaceAccess.h"
#include "app/FaceHooks.h"

class FaceAccessibility;
class TForm1;

// What access/ reaches of the main window: the face's controls mapped onto the skin widgets
// of the current layout and the commands their release runs.
//
// It holds the face's accessibility (access/) and hands it the window's keys, its paint and
// its refreshes: the window sees only FaceHooks. It sets itself as the window's hooks for its
// lifetime.
//
// Contract: UI thread only; the window outlives the link. Press and SetValue run as the
// pointer's release on the control does (FormMouseUp at the control's centre), inside the
// handler guard.
class FaceAccessLink : public FaceAccess, public FaceHooks {
 public:
  explicit FaceAccessLink(TForm1& form);
  ~FaceAccessLink() override;

  // FaceHooks
  void TabPressed(bool forward) override;
  bool KeyPressed(int key, bool autoRepeat) override;
  void PaintFrame(QPainter& painter) const override;
  void Changed() override;

  QRect FaceRect(FaceControl control) const override;
  QRect WindowRect(const QRect& faceRect) const override;
  bool Checked(FaceControl control) const override;
  int Value(FaceControl control) const override;
  std::string Text(FaceControl control) const override;
  void Press(FaceControl control) override;
  void SetValue(FaceControl control, int value) override;
  void RepaintFace(const QRect& faceRect) override;

 private:
  void releaseAt(FaceControl control);

  TForm1& form_;
  std::unique_ptr<FaceAccessibility> access_;
  QMetaObject::Connection refreshed_;
};
