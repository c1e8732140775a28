// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/TApplication.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/vcl/MessageBox.h"

// Holds the application object's run, quit and activation logic, and the last stop for exceptions
// from event handlers. Qt's state changes reach stateChanged, which runs the matching event inside
// HandlerGuard; whatever escapes a handler goes through report to ShowException, or straight to a
// message box while Application is null.
TApplication* Application = nullptr;

TApplication::TApplication() {
  if (!Application) Application = this;
  if (qApp) {
    // The starting state is read here so that the first signal is compared with the real state,
    // not with false.
    active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TApplication::stateChanged);
  }
}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

int TApplication::Run() {
  if (!Icon.Empty()) QApplication::setWindowIcon(Icon.Handle());
  if (terminated_) return 0;
  if (mainForm_) mainForm_->show();
  return QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Queued, so the messages already waiting are handled first.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void TApplication::BringToFront() {
  // The other windows are raised first and the main form last, so it ends up on top.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) w->raise();
  }
  if (mainForm_ && mainForm_->isVisible()) {
    mainForm_->raise();
    mainForm_->activateWindow();
  }
}

void TApplication::ShowException(const std::exception& e) {
  ShowException(std::string(e.what()));
}

void TApplication::ShowException(const std::string& message) {
  const QString caption = Title.isEmpty() ? tr("Error") : Title;
  ShowMessageBox(message, caption.toStdString(), MB_OK | MB_ICONERROR);
}

void TApplication::stateChanged(Qt::ApplicationState state) {
  const bool active = state == Qt::ApplicationActive;
  // Qt has several states that are not active, so a step from inactive to hidden must not fire
  // OnDeactivate a second time.
  if (active == active_) return;
  active_ = active;
  const TNotifyEvent& ev = active ? OnActivate : OnDeactivate;
  if (ev) HandlerGuard([&] { ev(this); });
}

namespace {

// Without a text (an error that is no std::exception), a message of our own.
void report(const char* text) noexcept {
  try {
    const std::string message =
        text ? std::string(text) : TApplication::tr("An unknown error occurred.").toStdString();
    if (Application) {
      Application->ShowException(message);
    } else {
      ShowMessageBox(message, TApplication::tr("Error").toStdString(), MB_OK | MB_ICONERROR);
    }
  } catch (...) {
    // The report itself failed (a throwing hook, no memory): nothing sensible is left to
    // do, and letting it through would cross the event loop.
  }
}

}  // namespace

void HandlerGuard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report(nullptr);
  }
}
