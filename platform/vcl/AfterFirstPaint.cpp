// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

AfterFirstPaint::AfterFirstPaint(std::function<void()> task, int latestMs)
    : task_(std::move(task)) {
  qApp->installEventFilter(this);
  filtering_ = true;
  QTimer::singleShot(latestMs, this, &AfterFirstPaint::run);
}

AfterFirstPaint::~AfterFirstPaint() {
  // qApp is null when the application object was destroyed first.
  if (filtering_ && qApp) qApp->removeEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject*, QEvent* event) {
  // Queued, so the paint that is being delivered completes (and is flushed) first.
  if (event->type() == QEvent::Paint && filtering_) {
    qApp->removeEventFilter(this);
    filtering_ = false;
    QTimer::singleShot(0, this, &AfterFirstPaint::run);
  }
  // Returning false lets each watched event go on to its receiver.
  return false;
}

void AfterFirstPaint::run() {
  if (filtering_) {
    qApp->removeEventFilter(this);
    filtering_ = false;
  }
  // Both timers can fire; whichever comes second finds the task gone.
  if (!task_) return;
  // Taken out before the call, so Done() is already true inside the task.
  std::function<void()> task = std::move(task_);
  task_ = nullptr;
  task();
}
