/*
 * Stands in for a CD drive in memory: the setters choose the disc and its faults, and the drive
 * calls answer from that state. One mutex guards the state and is held by every method here except
 * MakeToc, so a test may change the disc while another thread reads. Opening the door hides the
 * disc without forgetting it.
 */
#include "FakeCdDrive.h"

#include <algorithm>
#include <cstring>

CdToc FakeCdDrive::MakeToc(std::initializer_list<int> lengths, int firstNumber,
                           std::initializer_list<int> dataTracks) {
  CdToc toc;
  int start = 0;
  int index = 0;
  for (int length : lengths) {
    CdTrackInfo t;
    t.number = firstNumber + index;
    t.startSector = start;
    // dataTracks holds zero-based places, not track numbers: {2} marks the third track even when
    // firstNumber is 4.
    t.audio = std::find(dataTracks.begin(), dataTracks.end(), index) == dataTracks.end();
    toc.tracks.push_back(t);
    start += length;
    ++index;
  }
  toc.leadOutSector = start;
  return toc;
}

void FakeCdDrive::SetToc(const CdToc& toc) {
  std::lock_guard lock(mutex_);
  toc_ = toc;
}

void FakeCdDrive::SetDiscPresent(bool present) {
  std::lock_guard lock(mutex_);
  discPresent_ = present;
}

void FakeCdDrive::SetTocReadable(bool readable) {
  std::lock_guard lock(mutex_);
  tocReadable_ = readable;
}

void FakeCdDrive::SetDoorStuck(bool stuck) {
  std::lock_guard lock(mutex_);
  doorStuck_ = stuck;
}

int FakeCdDrive::ReadCalls() const {
  std::lock_guard lock(mutex_);
  return readCalls_;
}

bool FakeCdDrive::DoorOpen() {
  std::lock_guard lock(mutex_);
  return doorOpen_;
}

bool FakeCdDrive::DiscPresent() {
  std::lock_guard lock(mutex_);
  return !doorOpen_ && discPresent_;
}

bool FakeCdDrive::ReadToc(CdToc& toc) {
  std::lock_guard lock(mutex_);
  if (doorOpen_ || !discPresent_ || !tocReadable_) return false;
  toc = toc_;
  return true;
}

int FakeCdDrive::ReadAudio(int sector, int count, std::int16_t* out) {
  std::lock_guard lock(mutex_);
  // Counted before the checks, so refused reads count too.
  ++readCalls_;
  if (doorOpen_ || !discPresent_ || sector < 0 || count <= 0) return 0;
  // Cut at the lead-out: with 600 sectors, 27 asked at 590 give 10, and a start past the end gives
  // 0.
  const int n = std::max(0, std::min(count, toc_.leadOutSector - sector));
  std::memset(out, 0, static_cast<std::size_t>(n) * kSectorBytes);
  return n;
}

bool FakeCdDrive::Eject() {
  std::lock_guard lock(mutex_);
  if (doorStuck_) return false;
  doorOpen_ = true;
  return true;
}

bool FakeCdDrive::CloseTray() {
  std::lock_guard lock(mutex_);
  if (doorStuck_) return false;
  doorOpen_ = false;
  return true;
}
