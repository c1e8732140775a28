// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/CaptureSink.h"

#include <algorithm>

#include "platform/audio/AudioTime.h"

// Records what the engine plays: Write appends to one growing buffer, scales the new samples there
// and tells the pacer, which derives the played position and free room from the clock, with one
// second of capacity. One mutex guards the recording, counters and flags.
CaptureSink::CaptureSink(Clock& clock) : pacer_(clock, audio_time::kSampleRate) {}

bool CaptureSink::Open(std::string& error) {
  error.clear();
  return true;
}

bool CaptureSink::Write(const std::int16_t* samples, std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (failWrites_) return false;
  // Marks where the new samples begin, so earlier ones are not scaled twice: with 200 values held,
  // 50 frames fill 200 to 299.
  const std::size_t at = samples_.size();
  samples_.insert(samples_.end(), samples, samples + 2 * frames);
  gain_.Apply(samples_.data() + at, frames);
  pacer_.Wrote(static_cast<std::int64_t>(frames));
  return true;
}

std::int64_t CaptureSink::PlayedFrames() {
  return pacer_.PlayedFrames();
}

void CaptureSink::Flush() {
  std::lock_guard lock(mutex_);
  ++flushes_;
  // The recording stays whole; only the mark moves, so SamplesSinceFlush is empty until the next
  // Write.
  flushMark_ = samples_.size();
  pacer_.Flush();
}

void CaptureSink::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
  pacer_.SetPaused(paused);
}

void CaptureSink::SetVolume(std::uint16_t left, std::uint16_t right) {
  gain_.Set(left, right);
}
void CaptureSink::GetVolume(std::uint16_t& left, std::uint16_t& right) {
  gain_.Get(left, right);
}

std::size_t CaptureSink::WritableFrames() {
  // Write accepts more than the capacity, which makes the room negative; cast unclamped, it would
  // become a huge size.
  return static_cast<std::size_t>(std::max<std::int64_t>(pacer_.RoomFrames(), 0));
}

void CaptureSink::EndOfData() {
  std::lock_guard lock(mutex_);
  ++endsOfData_;
}

std::vector<std::int16_t> CaptureSink::Samples() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

std::vector<std::int16_t> CaptureSink::SamplesSinceFlush() const {
  std::lock_guard lock(mutex_);
  return {samples_.begin() + static_cast<std::ptrdiff_t>(flushMark_), samples_.end()};
}

int CaptureSink::Flushes() const {
  std::lock_guard lock(mutex_);
  return flushes_;
}

bool CaptureSink::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

int CaptureSink::EndsOfData() const {
  std::lock_guard lock(mutex_);
  return endsOfData_;
}

void CaptureSink::SetFailWrites(bool fail) {
  std::lock_guard lock(mutex_);
  failWrites_ = fail;
}
