// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SystemClock.h"

#include <chrono>
#include <limits>

// Gives steady time in microseconds and lets a thread sleep until a deadline on that scale or an
// interrupt. Interrupt sets a flag under the mutex and then notifies; the sleeper rechecks flag
// and time after each wake-up, so a spurious one does not end the sleep.
std::int64_t SystemClock::NowMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemClock::SleepUntil(std::int64_t deadlineMicros) {
  std::unique_lock lock(mutex_);
  const auto ready = [this, deadlineMicros] {
    return interrupted_ || NowMicros() >= deadlineMicros;
  };
  while (!ready()) {
    // The maximum means no deadline. Converting it to a clock that ticks in nanoseconds would
    // overflow, so only Interrupt ends this wait.
    if (deadlineMicros == std::numeric_limits<std::int64_t>::max()) {
      wake_.wait(lock);
    } else {
      const auto until =
          std::chrono::steady_clock::time_point(std::chrono::microseconds(deadlineMicros));
      wake_.wait_until(lock, until);
    }
  }
  // Cleared however the sleep ended, so an interrupt does not carry over into the next one.
  interrupted_ = false;
}

void SystemClock::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}
