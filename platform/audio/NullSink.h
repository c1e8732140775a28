// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioSink.h"
#include "platform/audio/ClockPacer.h"
#include "platform/audio/SoftwareGain.h"

class Clock;

// Plays nothing, in real time by the clock it is given: playback, position and the end of a
// range behave as on a device. The volume is kept as a software gain so it reads back as set.
class NullSink : public AudioSink {
 public:
  explicit NullSink(Clock& clock);

  bool Open(std::string& error) override;
  const char* Name() const override { return "null"; }
  bool Write(const std::int16_t* samples, std::size_t frames) override;
  std::int64_t PlayedFrames() override;
  void Flush() override;
  void SetPaused(bool paused) override;
  void SetVolume(std::uint16_t left, std::uint16_t right) override;
  void GetVolume(std::uint16_t& left, std::uint16_t& right) override;
  std::size_t WritableFrames() override;

 private:
  ClockPacer pacer_;
  SoftwareGain gain_;
};
