// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchHandOver.h"

#include <QTimer>
#include <string>

#include "app/TForm1.h"
#include "platform/vcl/ModalScope.h"
#include "platform/vcl/TApplication.h"

// Refuses the launch while a modal window is open, otherwise switches the disc at once and returns
// any error text. Raising the window and playing are left to the event loop, after the return.
QString LaunchHandOver::Take(TForm1& form, const LaunchRequest& r,
                             const std::function<void()>& answerNow) {
  if (ModalScope::Open()) return QString::fromLatin1(kBusy);
  const ModalScope::Watcher answerFirst(answerNow);
  std::string error;
  if (!r.disc.isEmpty() || !r.device.isEmpty()) {
    bool switched = false;
    HandlerGuard([&] {
      switched = form.SwitchDisc(r.disc.toLocal8Bit().toStdString(),
                                 r.device.toLocal8Bit().toStdString(), error);
    });
    if (!switched) return QString::fromLocal8Bit(error.c_str());
  }
  // play is copied because the request may be gone when this runs. With the form as context, the
  // call is dropped if the form is destroyed first.
  QTimer::singleShot(0, &form, [&form, play = r.play] {
    // As the media control's Raise does: the tray icon's right press.
    HandlerGuard([&form] { form.TaskbarIcon1RButtonDown(&form); });
    if (play) HandlerGuard([&form] { form.PlayFromStart(); });
  });
  return {};
}
