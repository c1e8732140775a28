// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusMessage>
#include <QList>
#include <QObject>

// Collects the bus signals it is connected to.
class SignalRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QDBusMessage> signals_;
  // The recorded signals of this member, in order.
  QList<QDBusMessage> Named(const QString& member) const;

 public slots:
  void Record(const QDBusMessage& message);
};
