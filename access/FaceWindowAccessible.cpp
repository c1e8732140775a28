// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/FaceWindowAccessible.h"

// Builds one child per table row and answers Qt's questions about them by index, position or
// focus. Slot i holds the control of row i, which Control and child rely on. The children have no
// QObject, so they are registered by hand here and removed by hand in the destructor.
FaceWindowAccessible::FaceWindowAccessible(QWidget* window, FaceAccess& face, FaceFocus& focus)
    : QAccessibleWidget(window, QAccessible::Window) {
  for (std::size_t i = 0; i < FaceControls::kCount; ++i) {
    controls_[i] =
        new FaceControlAccessible(*this, window, face, focus, FaceControls::At(i).control);
    QAccessible::registerAccessibleInterface(controls_[i]);  // Qt's cache owns it from here
  }
}

FaceWindowAccessible::~FaceWindowAccessible() {
  // The children refer to this object as their parent, so they go first; OnGone then lets the
  // holder drop its pointer.
  for (FaceControlAccessible* c : controls_)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(c));
  if (OnGone) OnGone();
}

FaceControlAccessible* FaceWindowAccessible::Control(FaceControl control) const {
  return controls_[FaceControls::IndexOf(control)];
}

QAccessibleInterface* FaceWindowAccessible::focusChild() const {
  for (FaceControlAccessible* c : controls_)
    if (c->state().focused) return c;
  return nullptr;
}

// x and y are screen coordinates, like rect(). Where controls overlap, the earlier one in the
// table wins.
QAccessibleInterface* FaceWindowAccessible::childAt(int x, int y) const {
  for (FaceControlAccessible* c : controls_)
    if (c->rect().contains(x, y)) return c;
  return nullptr;
}

QAccessibleInterface* FaceWindowAccessible::child(int index) const {
  if (index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
  return controls_[static_cast<std::size_t>(index)];
}

int FaceWindowAccessible::childCount() const {
  return static_cast<int>(controls_.size());
}

int FaceWindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i] == child) return static_cast<int>(i);
  return -1;
}

QAccessible::State FaceWindowAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.focusable = true;
  return s;
}
