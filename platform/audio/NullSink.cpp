// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/NullSink.h"

#include <algorithm>

#include "platform/audio/AudioTime.h"

namespace {
// The capacity given to the pacer, which bounds how far ahead of the clock a writer that heeds
// WritableFrames can get.
constexpr std::int64_t kBufferFrames = audio_time::kSampleRate;  // one second
}

NullSink::NullSink(Clock& clock) : pacer_(clock, kBufferFrames) {}

bool NullSink::Open(std::string& error) {
  error.clear();
  return true;
}

bool NullSink::Write(const std::int16_t*, std::size_t frames) {
  // The samples are never read; their count alone moves the timing on.
  pacer_.Wrote(static_cast<std::int64_t>(frames));
  return true;
}

std::int64_t NullSink::PlayedFrames() {
  return pacer_.PlayedFrames();
}
void NullSink::Flush() {
  pacer_.Flush();
}
void NullSink::SetPaused(bool paused) {
  pacer_.SetPaused(paused);
}
void NullSink::SetVolume(std::uint16_t left, std::uint16_t right) {
  gain_.Set(left, right);
}
void NullSink::GetVolume(std::uint16_t& left, std::uint16_t& right) {
  gain_.Get(left, right);
}

std::size_t NullSink::WritableFrames() {
  // Clamped before the cast, since a negative room would become a huge unsigned count.
  return static_cast<std::size_t>(std::max<std::int64_t>(pacer_.RoomFrames(), 0));
}
