// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <shared_mutex>

#include "platform/drive/CdDrive.h"

// The drive the player uses, which a later launch of the program can replace with another
// drive or disc image while the player runs. The engine and the "cdaudio" device are made over
// the slot once; to them a replacement looks like a disc change.
// Contract: as CdDrive. Replace may be called from the UI thread while the engine's reader is
// inside ReadAudio: it waits for that read, and the old drive is destroyed after it.
class DriveSlot : public CdDrive {
 public:
  explicit DriveSlot(std::unique_ptr<CdDrive> drive);
  ~DriveSlot() override;

  void Replace(std::unique_ptr<CdDrive> drive);

  bool DoorOpen() override;
  bool DiscPresent() override;
  bool ReadToc(CdToc& toc) override;
  int ReadAudio(int sector, int count, std::int16_t* out) override;
  bool Eject() override;
  bool CloseTray() override;
  CdText ReadCdText() override;
  std::string Describe() const override;

 private:
  mutable std::shared_mutex mutex_;
  std::unique_ptr<CdDrive> drive_;
};
