// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NamesModule.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <memory>
#include <mutex>

#include "platform/module/RuntimeModule.h"

namespace {

using MakeFn = DiscNames* (*)();

// Both ways of making the lookup resolve the module's factory by name and hand the pointer to this
// helper, which turns a failed resolve into a null result. The background way resolves on a pool
// thread and constructs on context's thread.
std::unique_ptr<DiscNames> Made(MakeFn make) {
  return make ? std::unique_ptr<DiscNames>(make()) : nullptr;
}

struct Job {
  QPointer<QObject> context;  // read on the UI thread only: it is destroyed there
  NamesModule::Done done;
  MakeFn make = nullptr;
  std::string error;
};

// QThreadPool and the event loop hand the closures over under Qt's own locks, which
// ThreadSanitizer does not see (its build leaves what happens inside Qt unchecked,
// tests/tsan.supp); each side takes this lock before it reads what the other wrote, so the
// hand-overs are seen.
std::mutex gHandOver;

}  // namespace

std::unique_ptr<DiscNames> NamesModule::Make(std::string& error) {
  return Made(RuntimeModule::Function<MakeFn>(kFile, "velmora_names_make", error));
}

void NamesModule::MakeInBackground(QObject* context, Done done) {
  auto job = std::make_shared<Job>();
  job->context = context;
  job->done = std::move(done);
  std::function<void()> load = [job] {
    std::unique_lock lock(gHandOver);
    std::shared_ptr<Job> mine = job;
    lock.unlock();
    mine->make = RuntimeModule::Function<MakeFn>(kFile, "velmora_names_make", mine->error);
    // The application object outlives the pool's tasks (its end waits for them) and lives on
    // the UI thread, where the context is looked at: a context checked here could be destroyed
    // before the call reached it.
    lock.lock();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the program is ending
    QMetaObject::invokeMethod(
        app,
        [mine] {
          std::unique_lock handOver(gHandOver);
          const std::shared_ptr<Job> back = mine;
          handOver.unlock();
          if (!back->context) return;
          // The lookup's objects belong to the UI thread: they are made there.
          const std::string why = back->error;
          back->done(Made(back->make), why);
        },
        Qt::QueuedConnection);
  };
  { std::lock_guard lock(gHandOver); }
  QThreadPool::globalInstance()->start(std::move(load));
}
