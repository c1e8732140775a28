// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>

#include "desktop/HeldReply.h"
#include "desktop/LaunchRequest.h"

// The running player's end of the hand-off: a later launch calls HandOff with its request.
// Contract: UI thread; the handler runs inside the call and gives an error text for the
// launch to show, or an empty one. A handler that is about to wait on a box calls AnswerNow
// first, so that the launch is not kept waiting for the user.
class LaunchReceiver : public QObject, public QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.velmora.Velmora")
 public:
  using Handler = std::function<QString(const LaunchRequest&)>;
  LaunchReceiver(const QDBusConnection& bus, Handler handler);
  ~LaunchReceiver() override;

  bool Register(QString& error);
  // Answers the hand-over under way now, with no error text (the player shows what goes wrong
  // itself); nothing when none is under way or it was answered already.
  void AnswerNow();

 public slots:
  Q_SCRIPTABLE QString HandOff(const QString& disc, const QString& device, bool play);

 private:
  QDBusConnection bus_;
  Handler handler_;
  bool registered_ = false;
  HeldReply* held_ = nullptr;  // the reply of the hand-over under way
};
