// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Shows a window modally, the way the class library's ShowModal does: the program's other
// windows are disabled (they take no clicks or keys), the window is shown, and a local event
// loop runs until the window hides. Timers, the CD poll and the notification-area icon keep
// working meanwhile: only our own windows are disabled, never the tray icon's. The loop is a
// ModalScope while it runs.
//
// Contract: UI thread. The loop also ends when the application quits; the windows it
// disabled are enabled again in every case, except those destroyed meanwhile.
class ModalLoop {
 public:
  // others: the windows to disable while box is shown (null entries and hidden or already
  // disabled windows are skipped). Returns when box is hidden.
  static void Run(QWidget* box, const QList<QWidget*>& others);

  // The windows of the program other than box: the main form and the secondary windows
  // that enlisted, in the order they did.
  static QList<QWidget*> ProgramWindows(const QWidget* box);
  // A secondary window enlists itself when it is made; it leaves the list when it is
  // destroyed. (The windows know the loop, the loop knows none of them.)
  static void Enlist(QWidget* window);
};
