// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cd/TAudioCD.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/mci/MciCdAudio.h"
#include "tests/support/FakeAuxDevices.h"
#include "tests/support/FakeMci.h"
#include "tools/discgen/TempFolder.h"

// TAudioCD over the real "cdaudio" device, playing a generated disc image silently by a clock
// the test moves. Polls run when the test says, one per second of disc time.
class CdImageRig {
 public:
  // A disc of tracks audio tracks of seconds each. Error() tells why it could not be made.
  CdImageRig(int tracks, int seconds);
  ~CdImageRig();
  CdImageRig(const CdImageRig&) = delete;
  CdImageRig& operator=(const CdImageRig&) = delete;

  const std::string& Error() const { return error_; }

  // One poll, as the timer runs it.
  void Tick();
  // One second of playback, then a poll.
  void Second();

  TempFolder folder{"velmora-cd"};
  std::unique_ptr<CueImageDrive> drive;
  ManualClock clock;
  std::unique_ptr<PlaybackEngine> engine;
  std::unique_ptr<MciCdAudio> device;
  std::unique_ptr<FakeMci> mci;  // logs and forwards to device
  FakeAuxDevices aux;
  std::unique_ptr<TAudioCD> cd;

 private:
  std::string error_;
};
