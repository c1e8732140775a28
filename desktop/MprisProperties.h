// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

class MprisHost;

// org.freedesktop.DBus.Properties of the player's object, in place of Qt's own: a refused
// write (LoopStatus "Track") must answer with an error, which Qt's handler cannot give.
// Reads and writes go to the properties of the adaptor that carries the interface.
class MprisProperties : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")

 public:
  // Made by the host, as a child of its object PARENT.
  MprisProperties(QObject* parent, MprisHost& host);

 public slots:
  QDBusVariant Get(const QString& interface, const QString& name);
  QVariantMap GetAll(const QString& interface);
  void Set(const QString& interface, const QString& name, const QDBusVariant& value);

 signals:
  void PropertiesChanged(const QString& interface, const QVariantMap& changed,
                         const QStringList& invalidated);

 private:
  // The adaptor of the interface, or null (with the error sent).
  QObject* adaptor(const QString& interface);

  MprisHost& host_;
};
