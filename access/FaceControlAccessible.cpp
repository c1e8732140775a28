// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/FaceControlAccessible.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

// Presents one control to Qt's accessibility, with behaviour chosen by its kind in the
// FaceControls table. No value or text is stored here: queries read the face and the focus at the
// moment of the call, so answers cannot go stale. Actions and value changes go back through the
// same two objects, Press and SetValue on the face and Focus on the focus model, and so take the
// same route as the keyboard.
FaceControlAccessible::FaceControlAccessible(QAccessibleInterface& parent, QWidget* window,
                                             FaceAccess& face, FaceFocus& focus,
                                             FaceControl control)
    : parent_(parent), window_(window), face_(face), focus_(focus), control_(control) {}

QWindow* FaceControlAccessible::window() const {
  return parent_.window();
}

QAccessibleInterface* FaceControlAccessible::parent() const {
  return &parent_;
}

QString FaceControlAccessible::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
      // The context must match the one in the table's QT_TRANSLATE_NOOP entries, or the lookup
      // finds no translation and the English name comes back.
      return QCoreApplication::translate("FaceControls", FaceControls::Row(control_).name);
    case QAccessible::Value:
      if (kind() == FaceControlKind::Slider) return QString::number(face_.Value(control_));
      if (kind() == FaceControlKind::Label) return labelText();
      return QString();
    default:
      return QString();
  }
}

QRect FaceControlAccessible::rect() const {
  const QWidget* w = window_;
  const QRect r = face_.WindowRect(face_.FaceRect(control_));
  // Qt expects screen coordinates here. Moving the corner is enough, as WindowRect has already
  // applied the face's scale to the size.
  return QRect(w->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role FaceControlAccessible::role() const {
  switch (kind()) {
    case FaceControlKind::Button:
      return QAccessible::Button;
    case FaceControlKind::Toggle:
      // A check box: Qt 6.4's AT-SPI bridge exports no checkable state, so a checkable push
      // button reads as a plain one while off; this role says it is a toggle either way.
      return QAccessible::CheckBox;
    case FaceControlKind::Slider:
      return QAccessible::Slider;
    case FaceControlKind::Label:
      break;
  }
  return QAccessible::StaticText;
}

QAccessible::State FaceControlAccessible::state() const {
  QAccessible::State s;
  const QWidget* w = window_;
  if (!w->isVisible()) s.invisible = true;
  if (kind() == FaceControlKind::Label) {
    s.readOnly = true;
    return s;
  }
  s.focusable = true;
  // Focused() is an optional: while nothing has the focus it equals no control, so this is false.
  s.focused = focus_.Focused() == control_;
  if (kind() == FaceControlKind::Toggle) {
    s.checkable = true;
    s.checked = face_.Checked(control_);
  }
  return s;
}

// The class inherits all three extra interfaces, so the kind decides which are offered. The
// static_casts matter because the result is a void pointer: each base sits at its own address
// within the object, and a plain this would hand the caller the wrong one.
void* FaceControlAccessible::interface_cast(QAccessible::InterfaceType type) {
  switch (type) {
    case QAccessible::ActionInterface:
      return kind() == FaceControlKind::Label ? nullptr
                                              : static_cast<QAccessibleActionInterface*>(this);
    case QAccessible::ValueInterface:
      return kind() == FaceControlKind::Slider ? static_cast<QAccessibleValueInterface*>(this)
                                               : nullptr;
    case QAccessible::TextInterface:
      return kind() == FaceControlKind::Label ? static_cast<QAccessibleTextInterface*>(this)
                                              : nullptr;
    default:
      return nullptr;
  }
}

QStringList FaceControlAccessible::actionNames() const {
  switch (kind()) {
    case FaceControlKind::Button:
    case FaceControlKind::Toggle:
      return {pressAction(), setFocusAction()};
    case FaceControlKind::Slider:
      return {increaseAction(), decreaseAction(), setFocusAction()};
    case FaceControlKind::Label:
      break;
  }
  return {};
}

void FaceControlAccessible::doAction(const QString& actionName) {
  const bool button = kind() == FaceControlKind::Button || kind() == FaceControlKind::Toggle;
  const bool slider = kind() == FaceControlKind::Slider;
  if (button && actionName == pressAction()) {
    face_.Press(control_);
  } else if (slider && (actionName == increaseAction() || actionName == decreaseAction())) {
    // Uses the keyboard's step, so both move alike: from 40, increase sets 45 and decrease 35;
    // from 98, increase stops at 100.
    face_.SetValue(control_,
                   FaceFocus::Stepped(face_.Value(control_), actionName == increaseAction()));
  } else if (actionName == setFocusAction()) {
    // Open to labels as well, but FaceFocus::Focus refuses them, so nothing happens there.
    focus_.Focus(control_);
  }
}

QStringList FaceControlAccessible::keyBindingsForAction(const QString&) const {
  return {};
}

QVariant FaceControlAccessible::currentValue() const {
  return face_.Value(control_);
}

void FaceControlAccessible::setCurrentValue(const QVariant& value) {
  bool ok = false;
  // Text that is no number clears ok, while a NaN can leave it set and would pass through clamp
  // unchanged, hence the second test. 62.5 sets 63, and 1e12 sets 100.
  const double v = value.toDouble(&ok);
  // A value past an end sets that end (rounded unclamped, a huge one would wrap to the other);
  // what is no number sets nothing.
  if (ok && !std::isnan(v)) face_.SetValue(control_, qRound(std::clamp(v, 0.0, 100.0)));
}

QString FaceControlAccessible::labelText() const {
  return QString::fromUtf8(face_.Text(control_));
}

// There is never a selection, but the caller's offsets are still filled in, as an empty range at
// 0.
void FaceControlAccessible::selection(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = 0;
}

// Offsets count QString's UTF-16 units, end exclusive, and a negative end means the end of the
// text. For "Track 1", (0, 5) gives "Track", (2, -1) gives "ack 1" and (5, 3) gives an empty
// string. The text is fetched once, so the limits and the copy agree even if the track changes
// later.
QString FaceControlAccessible::text(int startOffset, int endOffset) const {
  const QString t = labelText();
  if (startOffset < 0) startOffset = 0;
  if (endOffset < 0 || endOffset > t.size()) endOffset = static_cast<int>(t.size());
  if (startOffset >= endOffset) return QString();
  return t.mid(startOffset, endOffset - startOffset);
}

int FaceControlAccessible::characterCount() const {
  return static_cast<int>(labelText().size());
}

// Reports the whole text as one run without attributes, whichever offset is asked about.
QString FaceControlAccessible::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return QString();
}
