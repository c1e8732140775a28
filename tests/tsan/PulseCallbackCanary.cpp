// SPDX-License-Identifier: GPL-3.0-or-later
// A callback of libpulse's threaded main loop (a timer, as PulseSink's waits use) and a thread
// standing for the engine's both write canaryPulseShared, the engine without the main loop's
// lock: ThreadSanitizer must report it (scripts/tsan.sh checks that it does). The callback's
// stack runs through libpulse, so a suppression that matches libpulse on any frame silences it.
// No sound server is needed.
//
// The flags are relaxed atomics: they order the two writes in time (the callback's comes first,
// every run) without giving ThreadSanitizer a happens-before between them.
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

int canaryPulseShared = 0;

namespace {

std::atomic<bool> callbackWrote{false};

void OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
  canaryPulseShared = 1;
  callbackWrote.store(true, std::memory_order_relaxed);
}

}  // namespace

int main() {
  pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
  if (!loop || pa_threaded_mainloop_start(loop) < 0) {
    std::fputs("cannot start a libpulse main loop\n", stderr);
    return 1;
  }
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
  pa_threaded_mainloop_lock(loop);
  struct timeval when;
  pa_gettimeofday(&when);
  pa_timeval_add(&when, 10000);
  pa_time_event* timer = api->time_new(api, &when, &OnTimer, nullptr);
  pa_threaded_mainloop_unlock(loop);

  std::thread engine([] {
    while (!callbackWrote.load(std::memory_order_relaxed)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    canaryPulseShared = 2;
  });
  engine.join();

  pa_threaded_mainloop_lock(loop);
  api->time_free(timer);
  pa_threaded_mainloop_unlock(loop);
  pa_threaded_mainloop_stop(loop);
  pa_threaded_mainloop_free(loop);
  std::puts("no race reported between a libpulse callback and the engine's thread");
  return 0;
}
