#pragma once

#include <memory>
#include <string>

#include "FakeCdDrive.h"
#include "platform/audio/Clock.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/mci/MciCdAudio.h"

// Test clock (to be replaced)
class RigClock : public Clock {
 public:
  std::int64_t NowMicros() const override { return now_; }
  void SleepUntil(std::int64_t) override {}
  void Interrupt() override {}
  void Advance(std::int64_t micros) { now_ += micros; }

 private:
  std::int64_t now_ = 0;
};

// A device over a fake drive, a silent engine and a clock the test moves.
struct MciRig {
  explicit MciRig(const CdToc& toc);
  ~MciRig();

  // The reply, or "error N" for a failed command.
  std::string Send(const std::string& command);
  // Lets playback run for this many sectors of disc time.
  void Play(int sectors);

  FakeCdDrive drive;
  RigClock clock;
  PlaybackEngine engine;
  MciCdAudio mci;
};
