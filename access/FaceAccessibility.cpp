// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/FaceAccessibility.h"

#include <QAccessible>
#include <QPainter>
#include <QWidget>

#include "access/FaceWindowAccessible.h"

namespace {

// Connects the face's keyboard focus and change tracking to Qt's accessibility. The key hooks go
// to focus_, whose callback feeds events_; events_ decides what is worth reporting and calls back
// into the private sink methods, which find the control's interface and hand Qt the event. Qt
// takes the factory as a plain function pointer, so this variable is how it reaches the object:
// the constructor sets it and the destructor clears it.
FaceAccessibility* instance = nullptr;

}  // namespace

FaceAccessibility::FaceAccessibility(FaceAccess& face, QWidget* window)
    : face_(face),
      window_(window),
      focus_(face),
      events_(face, *this, [this] { return clock_.elapsed(); }) {
  clock_.start();
  instance = this;
  QAccessible::installFactory(&FaceAccessibility::factory);
  focus_.OnFocusChanged = [this](std::optional<FaceControl> c) {
    if (QAccessible::isActive()) events_.FocusMoved(c);
  };
}

FaceAccessibility::~FaceAccessibility() {
  QAccessible::removeFactory(&FaceAccessibility::factory);
  instance = nullptr;
  // The tree reads the face and the focus, which go with this object: Qt must not keep it
  // for the rest of the window's life.
  if (interface_) {
    // Cleared before the deletion, because the interface's destructor calls OnGone and this object
    // is already being torn down.
    interface_->OnGone = nullptr;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface_));
  }
}

QAccessibleInterface* FaceAccessibility::factory(const QString&, QObject* object) {
  // Qt asks its factories about other objects too; null leaves those to the rest of the chain.
  if (!instance || object != instance->window_) return nullptr;
  auto* iface = new FaceWindowAccessible(instance->window_, instance->face_, instance->focus_);
  instance->interface_ = iface;
  iface->OnGone = [] {
    if (instance) instance->interface_ = nullptr;
  };
  return iface;
}

FaceWindowAccessible* FaceAccessibility::windowInterface() {
  // Asking Qt creates the interface through the factory when it does not exist yet.
  if (!interface_) QAccessible::queryAccessibleInterface(window_);
  return interface_;
}

void FaceAccessibility::TabPressed(bool forward) {
  focus_.Move(forward);
}

bool FaceAccessibility::KeyPressed(int key, bool autoRepeat) {
  return focus_.KeyPressed(key, autoRepeat);
}

void FaceAccessibility::PaintFrame(QPainter& painter) const {
  const QRect face = focus_.FrameRect();
  if (face.isEmpty()) return;
  const QRect r = face_.WindowRect(face);
  painter.save();
  // Dotted and inverting, so the frame shows on any skin; one device pixel wide.
  QPen pen(Qt::white, 0, Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // A one-pixel outline lands one pixel past the rectangle's right and bottom, hence the -1: at
  // scale 1, an r that starts at 20 and is 10 wide is framed on columns 20 and 29.
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.restore();
}

void FaceAccessibility::Changed() {
  if (!QAccessible::isActive()) {
    // Drops the last picture, so the first Changed after accessibility comes on records the face
    // instead of reporting what moved meanwhile.
    events_.Forget();
    return;
  }
  events_.Changed(focus_.Focused());
}

void FaceAccessibility::Focus(FaceControl control) {
  if (FaceWindowAccessible* w = windowInterface()) {
    QAccessibleEvent e(w->Control(control), QAccessible::Focus);
    QAccessible::updateAccessibility(&e);
  }
}

void FaceAccessibility::NameChanged(FaceControl control) {
  if (FaceWindowAccessible* w = windowInterface()) {
    QAccessibleEvent e(w->Control(control), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
  }
}

void FaceAccessibility::CheckedChanged(FaceControl control, bool) {
  if (FaceWindowAccessible* w = windowInterface()) {
    // The event says which state flipped, not its new value; a listener reads that from the
    // control's state().
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent e(w->Control(control), changed);
    QAccessible::updateAccessibility(&e);
  }
}

void FaceAccessibility::ValueChanged(FaceControl control, int value) {
  if (FaceWindowAccessible* w = windowInterface()) {
    QAccessibleValueChangeEvent e(w->Control(control), value);
    QAccessible::updateAccessibility(&e);
  }
}
