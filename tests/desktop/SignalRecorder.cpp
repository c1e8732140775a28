// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/SignalRecorder.h"

// Record keeps each delivered message in arrival order; Named filters copies by member name, empty
// when none match.
QList<QDBusMessage> SignalRecorder::Named(const QString& member) const {
  QList<QDBusMessage> named;
  for (const QDBusMessage& m : signals_)
    if (m.member() == member) named.append(m);
  return named;
}

void SignalRecorder::Record(const QDBusMessage& message) {
  signals_.append(message);
}
