// SPDX-License-Identifier: GPL-3.0-or-later
// A QThreadPool task and a slot run by the event loop both write canaryPoolShared with nothing
// ordering them: ThreadSanitizer must report it (scripts/tsan.sh checks that it does). Both
// stacks run through QtCore, so a suppression that matches QtCore on any frame silences it.
//
// The flags are relaxed atomics: they order the two writes in time (the task's comes first,
// every run) without giving ThreadSanitizer a happens-before between them.
#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

int canaryPoolShared = 0;

namespace {

std::atomic<bool> taskWrote{false};
std::atomic<bool> slotWrote{false};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QThreadPool pool;
  pool.start([] {
    canaryPoolShared = 1;
    taskWrote.store(true, std::memory_order_relaxed);
    // Kept busy until the slot has written, so the pool's own hand-back cannot come between.
    while (!slotWrote.load(std::memory_order_relaxed)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &app, [&] {
    if (!taskWrote.load(std::memory_order_relaxed)) return;
    canaryPoolShared = 2;
    slotWrote.store(true, std::memory_order_relaxed);
    app.quit();
  });
  poll.start(5);
  app.exec();
  pool.waitForDone();
  std::puts("no race reported between a pool task and a slot");
  return 0;
}
