// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive/CueImageDrive.h"

// Presents a cue sheet image as a drive by swapping one shared pointer to a loaded, immutable
// disc. ReadToc, ReadCdText and ReadAudio take their own reference through Disc() and use it after
// the mutex is released. Eject empties the pointer, and CloseTray fills it again from path_.
// Without a disc, ReadAudio returns 0, the CD text is empty and ReadToc leaves its argument
// untouched.
std::unique_ptr<CueImageDrive> CueImageDrive::Open(const std::string& cuePath, std::string& error) {
  std::shared_ptr<const CueDisc> disc = CueDisc::Load(cuePath, error);
  if (!disc) return nullptr;
  return std::unique_ptr<CueImageDrive>(new CueImageDrive(cuePath, std::move(disc)));
}

std::shared_ptr<const CueDisc> CueImageDrive::Disc() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return disc_;
}

bool CueImageDrive::DoorOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return doorOpen_;
}

bool CueImageDrive::DiscPresent() {
  return Disc() != nullptr;
}

bool CueImageDrive::ReadToc(CdToc& toc) {
  const std::shared_ptr<const CueDisc> disc = Disc();
  if (!disc) return false;
  toc = disc->Toc();
  return true;
}

CdText CueImageDrive::ReadCdText() {
  const std::shared_ptr<const CueDisc> disc = Disc();
  return disc ? disc->Text() : CdText();
}

int CueImageDrive::ReadAudio(int sector, int count, std::int16_t* out) {
  const std::shared_ptr<const CueDisc> disc = Disc();
  return disc ? disc->Read(sector, count, out) : 0;
}

bool CueImageDrive::Eject() {
  // Declared outside the locked block so that the last reference is dropped after the mutex is
  // released.
  std::shared_ptr<const CueDisc> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    doorOpen_ = true;
    old = std::move(disc_);
    disc_.reset();
  }
  return true;  // the files close here, or when a read in progress lets go of them
}

bool CueImageDrive::CloseTray() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!doorOpen_) return true;
  }
  std::string error;
  // Loading happens without the lock, so doorOpen_ must be checked again afterwards.
  std::shared_ptr<const CueDisc> disc = CueDisc::Load(path_, error);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!doorOpen_) return true;  // closed meanwhile by another caller
  doorOpen_ = false;
  disc_ = std::move(disc);
  lastError_ = disc_ ? std::string() : error;
  return true;
}

std::string CueImageDrive::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}
