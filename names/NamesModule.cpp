// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NamesModule.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <system_error>
#include <thread>

#include "platform/module/RuntimeModule.h"

namespace {

using MakeFn = DiscNames* (*)();

std::unique_ptr<DiscNames> Made(MakeFn make) {
  return make ? std::unique_ptr<DiscNames>(make()) : nullptr;
}

}  // namespace

std::unique_ptr<DiscNames> NamesModule::Make(std::string& error) {
  return Made(RuntimeModule::Function<MakeFn>(kFile, "velmora_names_make", error));
}

void NamesModule::MakeInBackground(QObject* context, Done done) {
  // The worker hands its result over through an atomic flag that the UI thread looks at,
  // never through an object of the UI thread's that might be gone (or going) by then.
  struct Loading {
    MakeFn make = nullptr;
    std::string error;
    std::atomic<bool> done{false};
  };
  auto loading = std::make_shared<Loading>();
  const auto load = [loading] {
    loading->make = RuntimeModule::Function<MakeFn>(kFile, "velmora_names_make", loading->error);
    loading->done.store(true, std::memory_order_release);
  };
  try {
    std::thread(load).detach();
  } catch (const std::system_error&) {
    load();  // no thread to spare: loaded here
  }
  // The lookup's objects belong to the UI thread: they are made there. The timer goes with
  // context, and done with it.
  auto* poll = new QTimer(context);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, loading, done = std::move(done)] {
    if (!loading->done.load(std::memory_order_acquire)) return;
    poll->stop();
    poll->deleteLater();
    done(Made(loading->make), loading->error);
  });
  poll->start();
}
