// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>

#include "desktop/LaunchRequest.h"

// One player per session: the first player holds the MPRIS bus name, and a later launch hands
// its request to it over the bus and ends.
//
// Contract: called once, early in main (no QCoreApplication is needed yet), on the session bus
// connection that the player's objects are exported on later.
class SingleInstance {
 public:
  static constexpr const char* kBusName = "org.mpris.MediaPlayer2.velmora";
  // Where LaunchReceiver listens, under the bus name above.
  static constexpr const char* kLaunchPath = "/io/github/velmora/Velmora";
  static constexpr const char* kLaunchInterface = "io.github.velmora.Velmora";

  enum class Role {
    NoBus,      // no session bus: a player of its own, without media control
    First,      // holds kBusName
    Another,    // a player of its own beside the first (asked for, or the first did not answer)
    HandedOff,  // the running player took the request: this launch ends
  };
  struct Outcome {
    Role role = Role::NoBus;
    QString busName;  // the name held (First, Another)
    QString message;  // a line for stderr, or empty; for HandedOff the running player's error
  };

  // newInstance: run beside a running player instead of handing over to it.
  static Outcome Start(const QDBusConnection& bus, bool newInstance, const LaunchRequest& request);
};
