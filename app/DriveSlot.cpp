// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DriveSlot.h"

#include <mutex>

// Forwards each drive call to the current drive under a shared lock, while Replace takes the lock
// exclusively to swap the pointer. The calls use drive_ without a null check, so the constructor
// and Replace must be given a real drive.
DriveSlot::DriveSlot(std::unique_ptr<CdDrive> drive) : drive_(std::move(drive)) {}

DriveSlot::~DriveSlot() = default;

void DriveSlot::Replace(std::unique_ptr<CdDrive> drive) {
  {
    std::unique_lock lock(mutex_);
    drive_.swap(drive);
  }
  // The old drive goes here, outside the lock: closing a physical drive can take a while.
}

bool DriveSlot::DoorOpen() {
  std::shared_lock lock(mutex_);
  return drive_->DoorOpen();
}

bool DriveSlot::DiscPresent() {
  std::shared_lock lock(mutex_);
  return drive_->DiscPresent();
}

bool DriveSlot::ReadToc(CdToc& toc) {
  std::shared_lock lock(mutex_);
  return drive_->ReadToc(toc);
}

int DriveSlot::ReadAudio(int sector, int count, std::int16_t* out) {
  // The lock is shared, so a long read does not by itself keep another thread out of DoorOpen or
  // ReadToc. It does not put the calls in sequence either: the drive must cope with calls that
  // overlap.
  std::shared_lock lock(mutex_);
  return drive_->ReadAudio(sector, count, out);
}

bool DriveSlot::Eject() {
  std::shared_lock lock(mutex_);
  return drive_->Eject();
}

bool DriveSlot::CloseTray() {
  std::shared_lock lock(mutex_);
  return drive_->CloseTray();
}

CdText DriveSlot::ReadCdText() {
  std::shared_lock lock(mutex_);
  return drive_->ReadCdText();
}

std::string DriveSlot::Describe() const {
  std::shared_lock lock(mutex_);
  return drive_->Describe();
}
