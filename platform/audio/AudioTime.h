// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The one sample format the engine and every sink speak, and conversions between clock
// microseconds and frames. Frames are counted down (floor) and waits up (ceil), so a sleep of
// MicrosFor(n) always lets at least n more frames be played.
namespace audio_time {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kBytesPerFrame = 4;

inline constexpr std::int64_t FramesIn(std::int64_t micros) {
  return micros * kSampleRate / 1000000;
}

inline constexpr std::int64_t MicrosFor(std::int64_t frames) {
  return (frames * 1000000 + kSampleRate - 1) / kSampleRate;
}

}  // namespace audio_time
