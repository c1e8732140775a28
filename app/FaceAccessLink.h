#pragma once

#include "access/FaceAccess.h"

class TForm1;

// What access/ reaches of the main window: the face's controls mapped onto the skin widgets
// of the current layout and the commands their release runs.
//
// Contract: UI thread only; the window outlives the link. Press and SetValue run as the
// pointer's release on the control does (FormMouseUp at the control's centre), inside the
// handler guard.
class FaceAccessLink : public FaceAccess {
 public:
  explicit FaceAccessLink(TForm1& form) : form_(form) {}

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
};
