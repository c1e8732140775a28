// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <array>
#include <memory>

#include "access/FaceControlAccessible.h"

// The player's window as an assistive technology sees it: a frame named after the window
// whose children are the face's controls, in table order.
//
// Contract: UI thread only. Qt's accessibility cache owns it (created through the factory of
// FaceAccessibility, deleted with the widget or when Qt's accessibility ends); it registers
// its children and removes them again when it goes. OnGone runs from the destructor.
class FaceWindowAccessible : public QAccessibleWidget {
 public:
  FaceWindowAccessible(QWidget* window, FaceAccess& face, FaceFocus& focus);
  ~FaceWindowAccessible() override;

  FaceControlAccessible* Control(FaceControl control) const;

  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessible::State state() const override;

  std::function<void()> OnGone;

 private:
  std::array<FaceControlAccessible*, FaceControls::kCount> controls_{};
};
