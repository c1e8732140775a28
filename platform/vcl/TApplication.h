// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <string>

#include "platform/vcl/TIcon.h"
#include "platform/vcl/TObject.h"

class QWidget;

// The application object: title, main form, activation events, error reports. Lives on the
// UI thread; created by main after the QApplication and before any form.
class TApplication : public QObject, public TObject {
  Q_OBJECT
 public:
  TApplication();
  ~TApplication() override;

  // Nothing to prepare beyond the QApplication; kept for the start-up sequence.
  void Initialize() {}
  // Shows the main form (unless Terminate came first) and runs the event loop until quit.
  // Applies Icon as the application's window icon first. Returns the loop's exit code.
  int Run();

  QString Title;
  TIcon Icon;
  // Posts the quit request; the loop ends after the messages already queued.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Raises the application's visible windows above others and activates the main form.
  void BringToFront();
  // Fired when the whole application gains or loses the focus (Qt's application state).
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  bool Active() const { return active_; }

  // The platform's error box for an error that reached the top: OK only, error icon,
  // captioned with Title ("Error" while Title is empty), the exception's message as text.
  void ShowException(const std::exception& e);
  void ShowException(const std::string& message);

  QWidget* MainForm() const { return mainForm_; }
  void SetMainForm(QWidget* form) { mainForm_ = form; }

 private:
  void stateChanged(Qt::ApplicationState state);
  QWidget* mainForm_ = nullptr;
  bool terminated_ = false;
  bool active_ = false;
};

// The one application object, created by main before any form.
extern TApplication* Application;

// Runs one event handler; an exception that escapes it is shown with the platform's error
// report (Application->ShowException, or an "Error" box when there is no application
// object) and the program carries on. Every Qt event override goes through this, so no C++
// exception ever crosses Qt's event loop; nothing escapes HandlerGuard itself either.
void HandlerGuard(const std::function<void()>& handler) noexcept;
