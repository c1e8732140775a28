// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NamesModule.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include "platform/module/RuntimeModule.h"

namespace {

using MakeFn = DiscNames* (*)();

// Both ways of making the lookup resolve the module's factory by name and hand the pointer to this
// helper, which turns a failed resolve into a null result. The background way resolves on a pool
// thread and constructs on context's thread.
std::unique_ptr<DiscNames> Made(MakeFn make) {
  return make ? std::unique_ptr<DiscNames>(make()) : nullptr;
}

}  // namespace

std::unique_ptr<DiscNames> NamesModule::Make(std::string& error) {
  return Made(RuntimeModule::Function<MakeFn>(kFile, "velmora_names_make", error));
}

void NamesModule::MakeInBackground(QObject* context, Done done) {
  QPointer<QObject> guard(context);
  // The closure is mutable so that done can be moved on into the posted call.
  QThreadPool::globalInstance()->start([guard, done = std::move(done)]() mutable {
    std::string error;
    const MakeFn make = RuntimeModule::Function<MakeFn>(kFile, "velmora_names_make", error);
    if (!guard) return;
    // The lookup's objects belong to the UI thread: they are made there.
    QMetaObject::invokeMethod(
        guard.data(),
        [make, error, done = std::move(done)] {
          std::string why = error;
          done(Made(make), why);
        },
        Qt::QueuedConnection);
  });
}
