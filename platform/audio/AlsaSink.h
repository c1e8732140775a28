// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/SoftwareGain.h"

// Output to the ALSA "default" device, for systems without a sound server. The device is
// opened non-blocking with about a second of buffer in quarter-second periods; the engine
// writes only what fits, so a write never blocks. The volume is a software gain applied to the
// samples (the device's mixer belongs to the whole system).
// Contract as AudioSink; every call on the device runs under one lock, so PlayedFrames may
// come from the UI thread.
class AlsaSink : public AudioSink {
 public:
  explicit AlsaSink(const char* device = "default");
  ~AlsaSink() override;
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  bool Open(std::string& error) override;
  const char* Name() const override { return "alsa"; }
  bool Write(const std::int16_t* samples, std::size_t frames) override;
  std::int64_t PlayedFrames() override;
  void Flush() override;
  void SetPaused(bool paused) override;
  void SetVolume(std::uint16_t left, std::uint16_t right) override;
  void GetVolume(std::uint16_t& left, std::uint16_t& right) override;
  std::size_t WritableFrames() override;
  void EndOfData() override;
  // The device failed beyond recovery (a USB headset unplugged).
  bool Lost() override;

 private:
  void DropLocked();

  const char* device_;
  std::mutex mutex_;
  snd_pcm_t* pcm_ = nullptr;
  bool broken_ = false;
  std::int64_t written_ = 0;  // frames since the last flush
  std::int64_t lastPlayed_ = 0;
  std::vector<std::int16_t> scratch_;
  SoftwareGain gain_;
};
