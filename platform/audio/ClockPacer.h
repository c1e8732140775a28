// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>

class Clock;

// The timing of a device that plays frames at 44.1 kHz by a Clock, holding at most
// capacityFrames not yet played. When the writer falls behind (an underrun) the device goes
// quiet, and newly written frames start at the time they arrive.
// Contract: any thread; every call returns at once.
class ClockPacer {
 public:
  ClockPacer(Clock& clock, std::int64_t capacityFrames);

  std::int64_t CapacityFrames() const { return capacity_; }
  std::int64_t RoomFrames();
  void Wrote(std::int64_t frames);
  std::int64_t PlayedFrames();
  void Flush();
  void SetPaused(bool paused);
  // Takes over from another output: heardFrames of writtenFrames had been heard at sinceMicros
  // (now or before), and the rest plays on from then.
  void Rebase(std::int64_t heardFrames, std::int64_t writtenFrames, std::int64_t sinceMicros);

 private:
  std::int64_t PlayedLocked(std::int64_t now) const;

  Clock& clock_;
  const std::int64_t capacity_;
  std::mutex mutex_;
  std::int64_t written_ = 0;
  // Frame anchorFrames_ was (or will be) heard at anchorMicros_; later frames follow at the rate.
  std::int64_t anchorFrames_ = 0;
  std::int64_t anchorMicros_ = 0;
  bool paused_ = false;
};
