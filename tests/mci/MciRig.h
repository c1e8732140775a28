// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "MemoryCdDrive.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/mci/MciCdAudio.h"

// A device over a fake drive, a silent engine and a clock the test moves.
struct MciRig {
  // Over a MemoryCdDrive holding toc.
  explicit MciRig(const CdToc& toc);
  // Over any drive, a disc image for instance.
  explicit MciRig(std::unique_ptr<CdDrive> drive);
  ~MciRig();

  // The fake drive of the first constructor.
  MemoryCdDrive& fake() { return static_cast<MemoryCdDrive&>(drive); }

  // The reply, or "error N" for a failed command.
  std::string Send(const std::string& command);
  // Lets playback run for this many sectors of disc time (and the engine catch up with it).
  void Play(int sectors);

  std::unique_ptr<CdDrive> owned;
  CdDrive& drive;
  ManualClock clock;
  PlaybackEngine engine;
  MciCdAudio mci;
};
