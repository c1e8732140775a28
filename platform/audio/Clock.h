// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// Time for the playback engine, injectable so tests run a whole disc in milliseconds.
// Contract: NowMicros from any thread; SleepUntil only from the engine's own thread; Interrupt
// wakes a sleeper early from any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowMicros() const = 0;
  // Returns when NowMicros() >= deadline or Interrupt was called.
  virtual void SleepUntil(std::int64_t deadlineMicros) = 0;
  virtual void Interrupt() = 0;
};
