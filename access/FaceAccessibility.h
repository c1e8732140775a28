// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <memory>

#include "access/FaceAccess.h"
#include "access/FaceEventSink.h"
#include "access/FaceEvents.h"
#include "access/FaceFocus.h"

class QAccessibleInterface;
class QObject;
class QPainter;
class QString;
class QWidget;
class FaceWindowAccessible;

// The face's accessibility: the keyboard focus over its controls, and the tree and events an
// assistive technology reads through Qt's accessibility (exported on Linux over AT-SPI). The
// window holds one and calls its hooks; everything else it reaches through FaceAccess.
//
// Nothing of the tree exists, and no event is worked out, until an assistive technology asks
// Qt for the window: Qt calls the factory installed here only then, and Changed returns at
// once while Qt's accessibility is off. The focus model works for the keyboard alone.
//
// Contract: UI thread only; one per process; window and face outlive it. Create it before the
// window is first shown.
class FaceAccessibility : private FaceEventSink {
 public:
  FaceAccessibility(FaceAccess& face, QWidget* window);
  ~FaceAccessibility() override;
  FaceAccessibility(const FaceAccessibility&) = delete;
  FaceAccessibility& operator=(const FaceAccessibility&) = delete;

  FaceFocus& Focus() { return focus_; }

  // Tab (forward) or Shift+Tab on the window: the focus moves; always taken.
  void TabPressed(bool forward);
  // A key pressed on the window; true when the focus used it (Qt key codes).
  bool KeyPressed(int key, bool autoRepeat);
  // Draws the focus frame, when one is shown, over the face painted in logical pixels.
  void PaintFrame(QPainter& painter) const;
  // After every poll of the drive and every command: the events the change is worth.
  void Changed();

 private:
  static QAccessibleInterface* factory(const QString& className, QObject* object);
  FaceWindowAccessible* windowInterface();

  // FaceEventSink: Qt's accessibility events.
  void Focus(FaceControl control) override;
  void NameChanged(FaceControl control) override;
  void CheckedChanged(FaceControl control, bool checked) override;
  void ValueChanged(FaceControl control, int value) override;

  FaceAccess& face_;
  QWidget* window_;
  FaceFocus focus_;
  QElapsedTimer clock_;
  FaceEvents events_;
  FaceWindowAccessible* interface_ = nullptr;
};
