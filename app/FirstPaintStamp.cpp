// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FirstPaintStamp.h"

#include <QByteArray>
#include <QFile>
#include <ctime>

// Writes the time once, on the first call; the flag is set before the file is tried, so a failure
// is not retried.
void FirstPaintStamp::Mark() {
  static bool marked = false;
  if (marked) return;
  marked = true;
  const QByteArray path = qgetenv("VELMORA_FIRST_PAINT_FILE");
  if (path.isEmpty()) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  QFile f(QString::fromLocal8Bit(path));
  if (!f.open(QIODevice::WriteOnly)) return;
  // Padding to nine digits keeps the fraction right: 5000000 ns is written as .005000000.
  f.write(QByteArray::number(static_cast<qlonglong>(ts.tv_sec)) + "." +
          QByteArray::number(static_cast<qlonglong>(ts.tv_nsec)).rightJustified(9, '0') + "\n");
}
