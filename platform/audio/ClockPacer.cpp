// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/ClockPacer.h"

#include <algorithm>

#include "platform/audio/AudioTime.h"
#include "platform/audio/Clock.h"

// Works out how much a silent device would have played from the clock alone, with no thread or
// timer. An anchor pairs a frame count with a time, and the count due grows from there, capped at
// the frames written. Writes after a gap, pauses, flushes and rebases move the anchor under the
// mutex, which PlayedLocked expects to be held already.
ClockPacer::ClockPacer(Clock& clock, std::int64_t capacityFrames)
    : clock_(clock), capacity_(capacityFrames), anchorMicros_(clock.NowMicros()) {}

std::int64_t ClockPacer::PlayedLocked(std::int64_t now) const {
  if (paused_) return anchorFrames_;
  const std::int64_t due =
      anchorFrames_ + audio_time::FramesIn(std::max<std::int64_t>(now - anchorMicros_, 0));
  return std::min(written_, due);
}

std::int64_t ClockPacer::RoomFrames() {
  std::lock_guard lock(mutex_);
  return capacity_ - (written_ - PlayedLocked(clock_.NowMicros()));
}

void ClockPacer::Wrote(std::int64_t frames) {
  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_.NowMicros();
  const std::int64_t due =
      anchorFrames_ + audio_time::FramesIn(std::max<std::int64_t>(now - anchorMicros_, 0));
  // Only a real gap moves the anchor: a writer exactly on time keeps the timing exact.
  if (!paused_ && due > written_) {
    // With 4410 frames written at time 0 and the next write at 0.3 s, 13230 are due; without
    // re-anchoring, up to 8820 new frames would count as played on arrival.
    anchorFrames_ = written_;
    anchorMicros_ = now;
  }
  written_ += frames;
}

std::int64_t ClockPacer::PlayedFrames() {
  std::lock_guard lock(mutex_);
  return PlayedLocked(clock_.NowMicros());
}

void ClockPacer::Flush() {
  std::lock_guard lock(mutex_);
  written_ = 0;
  anchorFrames_ = 0;
  // The paused state survives a flush.
  anchorMicros_ = clock_.NowMicros();
}

void ClockPacer::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused == paused_) return;
  const std::int64_t now = clock_.NowMicros();
  if (paused) {
    // Needs paused_ still false, or PlayedLocked would return the old anchor.
    anchorFrames_ = PlayedLocked(now);
  } else {
    anchorMicros_ = now;
  }
  paused_ = paused;
}

void ClockPacer::Rebase(std::int64_t heardFrames, std::int64_t writtenFrames,
                        std::int64_t sinceMicros) {
  std::lock_guard lock(mutex_);
  written_ = writtenFrames;
  anchorFrames_ = std::min(heardFrames, writtenFrames);
  anchorMicros_ = std::min(sinceMicros, clock_.NowMicros());
}
