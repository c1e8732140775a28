// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/FaceControls.h"

// Where the face's accessibility events go: the assistive technology's bus, or a recorder in
// tests. Contract: UI thread only; each call is one event, sent at once.
class FaceEventSink {
 public:
  virtual ~FaceEventSink() = default;
  virtual void Focus(FaceControl control) = 0;
  virtual void NameChanged(FaceControl control) = 0;
  virtual void CheckedChanged(FaceControl control, bool checked) = 0;
  virtual void ValueChanged(FaceControl control, int value) = 0;
};
