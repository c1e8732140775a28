// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include "access/FaceAccess.h"
#include "access/FaceEventSink.h"

// A face without a window: every control has a rectangle of its own, the toggles, values
// and texts are fields, and presses, settings and repaints are recorded.
class FakeFace : public FaceAccess {
 public:
  QRect FaceRect(FaceControl control) const override;
  QRect WindowRect(const QRect& faceRect) const override { return faceRect; }
  bool Checked(FaceControl control) const override { return checked.count(control) > 0; }
  int Value(FaceControl control) const override;
  std::string Text(FaceControl control) const override;
  void Press(FaceControl control) override { pressed.push_back(control); }
  void SetValue(FaceControl control, int value) override;
  void RepaintFace(const QRect& faceRect) override { repainted.push_back(faceRect); }

  std::map<FaceControl, bool> checked;
  std::map<FaceControl, int> values;
  std::map<FaceControl, std::string> texts;
  std::vector<FaceControl> pressed;
  std::vector<std::pair<FaceControl, int>> set;
  std::vector<QRect> repainted;
};

// The events, as text: "focus Play", "name Title", "checked Shuffle 1", "value Position 40".
class RecordingSink : public FaceEventSink {
 public:
  void Focus(FaceControl control) override;
  void NameChanged(FaceControl control) override;
  void CheckedChanged(FaceControl control, bool checked) override;
  void ValueChanged(FaceControl control, int value) override;

  std::vector<std::string> events;
};
