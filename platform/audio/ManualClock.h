// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/audio/Clock.h"

// Test time that moves only when told to. Advance runs the time forward in steps, stopping at
// every deadline the sleeping thread asked for, and after each step waits until that thread is
// asleep again with nothing left to do at the new time. So when Advance(n) returns, everything
// the engine does within n microseconds has been done, and what tests read afterwards is
// exactly n of playback, with no race.
// Serves one sleeping thread (one engine) at a time. A thread that has slept once must keep
// coming back to SleepUntil (the engine does until it is destroyed); Advance waits for it.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::int64_t startMicros = 0) : now_(startMicros) {}

  std::int64_t NowMicros() const override;
  void SleepUntil(std::int64_t deadlineMicros) override;
  void Interrupt() override;

  void Advance(std::int64_t micros);
  // Lets the sleeper act on commands already posted, without moving the time.
  void Settle() { Advance(0); }
  // Waits until a thread has gone to sleep on this clock and is idle there.
  void WaitForSleeper();

 private:
  bool QuietLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t now_;
  std::int64_t deadline_ = 0;
  bool sleeping_ = false;
  bool everSlept_ = false;
  bool interrupted_ = false;
};
