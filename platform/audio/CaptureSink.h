// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/ClockPacer.h"
#include "platform/audio/SoftwareGain.h"

class Clock;

// For tests: paced by a clock like NullSink, and keeps every sample written (after the
// software gain), so a test can compare what was played with what the disc holds.
// Writes can be made to fail, as a sound server that went away would.
class CaptureSink : public AudioSink {
 public:
  explicit CaptureSink(Clock& clock);

  bool Open(std::string& error) override;
  const char* Name() const override { return "capture"; }
  bool Write(const std::int16_t* samples, std::size_t frames) override;
  std::int64_t PlayedFrames() override;
  void Flush() override;
  void SetPaused(bool paused) override;
  void SetVolume(std::uint16_t left, std::uint16_t right) override;
  void GetVolume(std::uint16_t& left, std::uint16_t& right) override;
  std::size_t WritableFrames() override;
  void EndOfData() override;

  // Every sample written since construction, interleaved left/right.
  std::vector<std::int16_t> Samples() const;
  // The samples written since the last Flush: after a seek or resume, what is heard next.
  std::vector<std::int16_t> SamplesSinceFlush() const;
  int Flushes() const;
  bool Paused() const;
  int EndsOfData() const;
  void SetFailWrites(bool fail);

 private:
  ClockPacer pacer_;
  SoftwareGain gain_;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::size_t flushMark_ = 0;
  int flushes_ = 0;
  int endsOfData_ = 0;
  bool paused_ = false;
  bool failWrites_ = false;
};
