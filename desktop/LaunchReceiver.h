#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

#include "desktop/LaunchRequest.h"

// The running player's end of the hand-off: a later launch calls HandOff with its request.
// Contract: UI thread; the handler runs inside the call and gives an error text for the
// launch to show, or an empty one.
class LaunchReceiver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.velmora.Velmora")
 public:
  using Handler = std::function<QString(const LaunchRequest&)>;
  LaunchReceiver(const QDBusConnection& bus, Handler handler);
  ~LaunchReceiver() override;

  bool Register(QString& error);

 public slots:
  Q_SCRIPTABLE QString HandOff(const QString& disc, const QString& device, bool play);

 private:
  QDBusConnection bus_;
  Handler handler_;
  bool registered_ = false;
};
