// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class QEvent;

// Runs a task once, from the event loop, just after the program's first paint of any window,
// or latestMs after construction when nothing has painted by then (a window that starts
// hidden). For start-up work that must not hold back the first paint: the tray icon, the
// sound connection. Contract: UI thread; made after the QApplication; destroying it before
// the task ran cancels the task.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(std::function<void()> task, int latestMs);
  ~AfterFirstPaint() override;
  bool Done() const { return !task_; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void run();

  std::function<void()> task_;
  bool filtering_ = false;
};
