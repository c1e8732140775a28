// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>

#include "access/FaceAccess.h"
#include "access/FaceFocus.h"

class QWidget;

// One control of the face as an assistive technology sees it: a push button with a press
// action, a check box (a toggle, checked or not) with a press action, a slider with a value,
// or a label with its text. It has no QObject of its own: the face is one widget.
//
// Contract: UI thread only. Created and registered by its window's interface, which deletes
// it; the face and the focus outlive both.
class FaceControlAccessible : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleValueInterface,
                              public QAccessibleTextInterface {
 public:
  // parent: the window's interface; window: the face's widget.
  FaceControlAccessible(QAccessibleInterface& parent, QWidget* window, FaceAccess& face,
                        FaceFocus& focus, FaceControl control);

  FaceControl Control() const { return control_; }

  // QAccessibleInterface
  bool isValid() const override { return true; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleActionInterface
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

  // QAccessibleValueInterface
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

  // QAccessibleTextInterface: the label's text, read only, without a caret or selection.
  void selection(int, int* startOffset, int* endOffset) const override;
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  FaceControlKind kind() const { return FaceControls::Row(control_).kind; }
  QString labelText() const;

  QAccessibleInterface& parent_;
  QWidget* window_;
  FaceAccess& face_;
  FaceFocus& focus_;
  FaceControl control_;
};
