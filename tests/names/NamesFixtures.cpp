// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/names/NamesFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace NamesFixtures {

// Gives the names tests their disc tables and stored answers, and waits by polling a condition
// while the event loop turns, so timers and sockets on the calling thread go on working.
CdToc ExampleToc() {
  CdToc toc;
  const int starts[] = {0, 15213, 32164, 46442, 63264, 80339};
  for (int i = 0; i < 6; ++i) toc.tracks.push_back({i + 1, starts[i], true});
  toc.leadOutSector = 95312;
  return toc;
}

CdToc OtherToc() {
  CdToc toc = ExampleToc();
  toc.leadOutSector += 750;
  return toc;
}

QByteArray Answer(const char* file) {
  QFile f(QStringLiteral(VELMORA_NAMES_ANSWERS "/") + file);
  // A file that cannot be opened looks like an empty answer to the caller.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  // The condition comes before the time limit, so one that already holds returns at once without
  // handling events.
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void Spin(int ms) {
  WaitFor([] { return false; }, ms);
}

}  // namespace NamesFixtures
