// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/ManualClock.h"

#include <algorithm>

// Moves time by a handshake between one sleeper and Advance, over one mutex and one condition
// variable. SleepUntil publishes its deadline, and Advance steps only while QuietLocked holds, so
// neither side runs ahead of the other.
std::int64_t ManualClock::NowMicros() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::SleepUntil(std::int64_t deadlineMicros) {
  std::unique_lock lock(mutex_);
  everSlept_ = true;
  sleeping_ = true;
  deadline_ = deadlineMicros;
  changed_.notify_all();
  changed_.wait(lock, [&] { return interrupted_ || now_ >= deadlineMicros; });
  // Cleared on waking rather than on entry, so an interrupt that came before the sleep still ends
  // it.
  interrupted_ = false;
  sleeping_ = false;
  changed_.notify_all();
}

void ManualClock::Interrupt() {
  std::lock_guard lock(mutex_);
  interrupted_ = true;
  changed_.notify_all();
}

bool ManualClock::QuietLocked() const {
  if (interrupted_) return false;
  if (!everSlept_) return true;
  // A sleeper whose deadline has come still has sleeping_ set until it wakes, so the deadline is
  // compared too.
  return sleeping_ && deadline_ > now_;
}

void ManualClock::Advance(std::int64_t micros) {
  std::unique_lock lock(mutex_);
  const std::int64_t target = now_ + std::max<std::int64_t>(micros, 0);
  for (;;) {
    changed_.wait(lock, [this] { return QuietLocked(); });
    if (now_ >= target) return;
    // From 0 to a target of 100 with a deadline of 40, time stops at 40 until the sleeper is quiet
    // again.
    now_ = sleeping_ ? std::min(target, deadline_) : target;
    changed_.notify_all();
  }
}

void ManualClock::WaitForSleeper() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return everSlept_ && QuietLocked(); });
}
