// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QString>

// A session bus of the test's own: a dbus-daemon started for it and ended by its PID, and
// connections to it under names of the test's choosing.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // False when dbus-daemon is missing or did not start (the test skips then).
  bool Running() const { return !address_.isEmpty(); }
  const QString& Address() const { return address_; }
  // A new connection (closed by the destructor).
  QDBusConnection Connect(const QString& name);

 private:
  pid_t pid_ = -1;
  QString address_;
  QStringList names_;
};
