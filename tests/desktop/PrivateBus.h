// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QString>
#include <string>

// A session bus of the test's own: a dbus-daemon started for it and ended by its PID, and
// connections to it under names of the test's choosing. A test that needs it starts with
//   VELMORA_SKIP_UNLESS_INSTALLED(bus.Installed(), bus.Why());
//   ASSERT_TRUE(bus.Running()) << bus.Why();
// so that a missing dbus-daemon skips (outside CI) and an installed one that fails is a failure.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // False when there is no dbus-daemon on PATH.
  bool Installed() const { return installed_; }
  // True once the daemon has printed its address.
  bool Running() const { return !address_.isEmpty(); }
  // Why it is not running ("" when it is).
  const std::string& Why() const { return why_; }
  const QString& Address() const { return address_; }
  // A new connection (closed by the destructor).
  QDBusConnection Connect(const QString& name);

 private:
  void Start();

  pid_t pid_ = -1;
  bool installed_ = false;
  std::string why_;
  QString address_;
  QStringList names_;
};
