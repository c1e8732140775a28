// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>

#include "platform/vcl/TObject.h"

// A list box of the form data: a fixed item height and a double-click event.
//
// OnDblClick fires for a left double click anywhere in the list (on an item or not), after
// the list has handled the click itself, so the selection it sees is the one the click left.
// It runs through HandlerGuard: an error raised by the handler is reported and stops there.
class TListBox : public QListWidget, public TObject {
  Q_OBJECT
 public:
  TListBox(QWidget* parent, int itemHeight);

  int ItemHeight() const { return itemHeight_; }
  // The number of selected items.
  int SelCount() const;

  TNotifyEvent OnDblClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int itemHeight_;
};
