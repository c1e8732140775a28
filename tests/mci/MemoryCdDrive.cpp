// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryCdDrive.h"

#include <algorithm>
#include <cstring>

// Imitates a CD drive from a few fields in memory: tests set the table, disc, door and names, and
// the drive calls answer from them. One mutex guards those fields, so a test can change the disc
// while another thread polls or reads. Door and disc are separate flags, and a disc counts as
// present only while the door is shut.
CdToc MemoryCdDrive::MakeToc(std::initializer_list<int> lengths, int firstNumber,
                             std::initializer_list<int> dataTracks) {
  CdToc toc;
  int start = 0;
  int index = 0;
  for (int length : lengths) {
    CdTrackInfo t;
    t.number = firstNumber + index;
    t.startSector = start;
    // dataTracks holds positions from 0, not track numbers: with firstNumber 5, an entry of 1
    // marks track 6.
    t.audio = std::find(dataTracks.begin(), dataTracks.end(), index) == dataTracks.end();
    toc.tracks.push_back(t);
    start += length;
    ++index;
  }
  // The lead-out is the sum of the lengths: 900 and 150 give starts 0 and 900 and a lead-out of
  // 1050.
  toc.leadOutSector = start;
  return toc;
}

void MemoryCdDrive::SetToc(const CdToc& toc) {
  std::lock_guard lock(mutex_);
  toc_ = toc;
}

void MemoryCdDrive::SetDiscPresent(bool present) {
  std::lock_guard lock(mutex_);
  discPresent_ = present;
}

void MemoryCdDrive::SetTocReadable(bool readable) {
  std::lock_guard lock(mutex_);
  tocReadable_ = readable;
}

void MemoryCdDrive::SetCdText(CdText text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

CdText MemoryCdDrive::ReadCdText() {
  std::lock_guard lock(mutex_);
  return text_;
}

void MemoryCdDrive::SetDoorStuck(bool stuck) {
  std::lock_guard lock(mutex_);
  doorStuck_ = stuck;
}

int MemoryCdDrive::ReadCalls() const {
  std::lock_guard lock(mutex_);
  return readCalls_;
}

bool MemoryCdDrive::DoorOpen() {
  std::lock_guard lock(mutex_);
  return doorOpen_;
}

bool MemoryCdDrive::DiscPresent() {
  std::lock_guard lock(mutex_);
  return !doorOpen_ && discPresent_;
}

bool MemoryCdDrive::ReadToc(CdToc& toc) {
  std::lock_guard lock(mutex_);
  // An unreadable table fails here while DiscPresent still says true, so tests can tell the two
  // states apart.
  if (doorOpen_ || !discPresent_ || !tocReadable_) return false;
  toc = toc_;
  return true;
}

int MemoryCdDrive::ReadAudio(int sector, int count, std::int16_t* out) {
  std::lock_guard lock(mutex_);
  // Counted before the checks, so refused reads count too.
  ++readCalls_;
  if (doorOpen_ || !discPresent_ || sector < 0 || count <= 0) return 0;
  // With a lead-out of 1050, 10 sectors from 1045 become 5. From 1060 the difference is -10, and
  // the outer max makes it 0 before it is turned into an unsigned size.
  const int n = std::max(0, std::min(count, toc_.leadOutSector - sector));
  std::memset(out, 0, static_cast<std::size_t>(n) * kSectorBytes);
  return n;
}

bool MemoryCdDrive::Eject() {
  std::lock_guard lock(mutex_);
  if (doorStuck_) return false;
  doorOpen_ = true;
  return true;
}

bool MemoryCdDrive::CloseTray() {
  std::lock_guard lock(mutex_);
  if (doorStuck_) return false;
  doorOpen_ = false;
  return true;
}
