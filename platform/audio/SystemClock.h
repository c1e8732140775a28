// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/audio/Clock.h"

// Real time from the steady clock. An Interrupt that finds no sleeper is kept, so the next
// SleepUntil returns at once: a command posted just before the engine goes to sleep is never
// lost.
class SystemClock : public Clock {
 public:
  std::int64_t NowMicros() const override;
  void SleepUntil(std::int64_t deadlineMicros) override;
  void Interrupt() override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};
