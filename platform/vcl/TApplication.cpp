#include "platform/vcl/TApplication.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/vcl/MessageBox.h"

TApplication* Application = nullptr;

TApplication::TApplication() {
  if (!Application) Application = this;
  if (qApp) qApp->installEventFilter(this);
}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

void TApplication::Terminate() {
  terminated_ = true;
  // Queued, so the messages already waiting are handled first.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void TApplication::BringToFront() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) w->raise();
  }
  if (mainForm_ && mainForm_->isVisible()) mainForm_->activateWindow();
}

void TApplication::ShowException(const std::exception& e) {
  const QString caption = Title.isEmpty() ? QStringLiteral("Error") : Title;
  ShowMessageBox(e.what(), caption.toStdString(), MB_OK | MB_ICONERROR);
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationStateChange) {
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (active != active_) {
      active_ = active;
      const TNotifyEvent& ev = active ? OnActivate : OnDeactivate;
      if (ev) HandlerGuard([&] { ev(this); });
    }
  }
  return QObject::eventFilter(watched, event);
}

void HandlerGuard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    if (Application) {
      Application->ShowException(e);
    } else {
      ShowMessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
    }
  } catch (...) {
    ShowMessageBox("An unknown error occurred.", "Error", MB_OK | MB_ICONERROR);
  }
}
