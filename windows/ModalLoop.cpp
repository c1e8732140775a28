// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ModalLoop.h"

#include <QEvent>
#include <QEventLoop>

#include "platform/vcl/ModalScope.h"
#include "platform/vcl/TApplication.h"

namespace {

// QPointer entries turn null when their window is destroyed, so the list never holds a dangling
// pointer.
QList<QPointer<QWidget>>& enlisted() {
  static QList<QPointer<QWidget>> windows;
  return windows;
}

// Ends the loop when the watched window hides, by whatever path.
class HideWatcher : public QObject {
 public:
  HideWatcher(QWidget* box, QEventLoop* loop) : box_(box), loop_(loop) {
    box->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::Hide) loop_->quit();
    return false;
  }

 private:
  QWidget* box_;
  QEventLoop* loop_;
};

}  // namespace

void ModalLoop::Run(QWidget* box, const QList<QWidget*>& others) {
  const ModalScope waiting;
  QList<QPointer<QWidget>> disabled;
  for (QWidget* w : others) {
    // A window already disabled is left out of the list, so a nested Run does not enable, on its
    // return, what an outer Run disabled.
    if (!w || w == box || !w->isVisible() || !w->isEnabled()) continue;
    w->setEnabled(false);
    disabled.append(w);
  }
  // Handlers run inside the loop may destroy box; this pointer then turns null and the filter
  // removal is skipped.
  QPointer<QWidget> self(box);
  {
    QEventLoop loop;
    HideWatcher watcher(box, &loop);
    box->show();
    box->raise();
    box->activateWindow();
    // A handler may hide box during show(); the watcher's quit() would then come before exec() and
    // be lost, leaving the loop waiting.
    if (box->isVisible()) loop.exec();
    if (self) box->removeEventFilter(&watcher);
  }
  for (const QPointer<QWidget>& w : disabled)
    if (w) w->setEnabled(true);
}

QList<QWidget*> ModalLoop::ProgramWindows(const QWidget* box) {
  QList<QWidget*> windows;
  if (Application) windows.append(Application->MainForm());
  for (const QPointer<QWidget>& w : enlisted())
    if (w && w != box) windows.append(w);
  return windows;
}

void ModalLoop::Enlist(QWidget* window) {
  enlisted().removeAll(nullptr);
  enlisted().append(window);
}
