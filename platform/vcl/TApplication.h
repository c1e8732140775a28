#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

#include "platform/vcl/TIcon.h"
#include "platform/vcl/TObject.h"

class QWidget;

// The application object: title, main form, activation events, error reports.
class TApplication : public QObject, public TObject {
  Q_OBJECT
 public:
  TApplication();
  ~TApplication() override;

  QString Title;
  // Posts the quit request; the loop ends after the messages already queued.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Raises the application's visible windows above others.
  void BringToFront();
  // Fired when the whole application gains or loses the focus.
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // The platform's error box, captioned with Title, for an error that reached the top.
  void ShowException(const std::exception& e);

  QWidget* MainForm() const { return mainForm_; }
  void SetMainForm(QWidget* form) { mainForm_ = form; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  QWidget* mainForm_ = nullptr;
  bool terminated_ = false;
  bool active_ = false;
};

// The one application object, created by main before any form.
extern TApplication* Application;

// Runs one event handler; an exception that escapes it is shown with the platform's error
// report and the program carries on. Every Qt event override goes through this, so no C++
// exception ever crosses Qt's event loop.
void HandlerGuard(const std::function<void()>& handler);
