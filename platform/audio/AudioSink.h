// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

// Where the engine's sound goes: interleaved stereo 16-bit frames at 44.1 kHz.
// Contract: Open first, once. Write, Flush and SetPaused are called from the engine's thread
// only; SetVolume, GetVolume and PlayedFrames from any thread, and never wait on a server.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual bool Open(std::string& error) = 0;
  virtual const char* Name() const = 0;
  // Blocks until the frames are accepted (a real device paces the engine this way).
  virtual bool Write(const std::int16_t* samples, std::size_t frames) = 0;
  // Frames heard since the last Flush (written frames less the device's latency).
  virtual std::int64_t PlayedFrames() = 0;
  // Drops everything buffered at once (stop, pause and seek act immediately).
  virtual void Flush() = 0;
  virtual void SetPaused(bool paused) = 0;
  // Per-channel volume words, 0..65535. A value the server did not change reads back as set.
  virtual void SetVolume(std::uint16_t left, std::uint16_t right) = 0;
  virtual void GetVolume(std::uint16_t& left, std::uint16_t& right) = 0;

  // Frames Write would take now without blocking; the engine waits on its clock for room
  // instead of inside Write, so commands reach it at once. The default (no limit) leaves the
  // pacing to a blocking Write.
  virtual std::size_t WritableFrames() { return std::numeric_limits<std::size_t>::max(); }
  // The least room worth writing into: a server that asks for data in steps wakes for every
  // write, so the engine waits until this much is free (0: no preference).
  virtual std::size_t WriteStepFrames() { return 0; }
  // A sink whose room comes in steps calls wake (from any thread) each time room has come
  // free, and returns true; the engine then waits for that rather than guessing by the clock.
  // Set by the engine before it plays and cleared (empty) before it goes.
  virtual bool SetRoomCallback(std::function<void()> wake) {
    (void)wake;
    return false;
  }
  // Nothing more comes before the next Flush: start playing what is buffered, however little.
  virtual void EndOfData() {}
  // An output that connects in the background and was made to wait (OpenAudioSink's
  // connectLater) begins connecting now. Any thread; later calls do nothing.
  virtual void Connect() {}

  // The output has gone (the server died or hung, the device was unplugged): nothing written
  // is heard any more, and PlayedFrames stays where the sound stopped. Any thread.
  virtual bool Lost() { return false; }
  // For tools and tests: waits up to timeoutMs for the first attempt to reach the sound
  // output, so that Name() tells what plays; returns the warning it wrote to stderr, if any.
  // The player itself never waits for it.
  virtual std::string AwaitFirstAttempt(int timeoutMs) {
    (void)timeoutMs;
    return {};
  }
};
