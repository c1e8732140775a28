// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/FakeCdDrive.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Answers drive calls from a table of contents and a formula, with switches that a test can flip
// while another thread reads. One mutex guards the switches and the read count; the table is
// filled here and not changed later. To stage a change in the middle of a read, call Hold, let the
// other thread read, call WaitUntilHeld, flip a switch and then Release: the read looks at the
// other switches only after it wakes.
FakeCdDrive::FakeCdDrive(std::vector<int> trackStarts, int leadOut) {
  int number = 1;
  for (int start : trackStarts) toc_.tracks.push_back({number++, start, true});
  toc_.leadOutSector = leadOut;
}

std::int16_t FakeCdDrive::SampleAt(std::int64_t frame, int channel) {
  // The remainder plus 1 lies between 1 and 32749, so it fits 16 bits, negated too. Frame 0 gives
  // 1 and -2, frame 588 gives 1177 and -1178. The pattern repeats after 32749 frames.
  const auto v = static_cast<std::int16_t>((frame * 2 + channel) % 32749 + 1);
  return channel == 0 ? v : static_cast<std::int16_t>(-v);
}

std::vector<std::int16_t> FakeCdDrive::Expected(std::int64_t fromFrame, std::int64_t toFrame) {
  std::vector<std::int16_t> out;
  for (std::int64_t f = fromFrame; f < toFrame; ++f) {
    out.push_back(SampleAt(f, 0));
    out.push_back(SampleAt(f, 1));
  }
  return out;
}

bool FakeCdDrive::DoorOpen() {
  return false;
}

bool FakeCdDrive::DiscPresent() {
  std::lock_guard lock(mutex_);
  return !removed_;
}

bool FakeCdDrive::ReadToc(CdToc& toc) {
  std::lock_guard lock(mutex_);
  if (removed_) return false;
  toc = toc_;
  return true;
}

int FakeCdDrive::ReadAudio(int sector, int count, std::int16_t* out) {
  std::unique_lock lock(mutex_);
  // Counted before the hold and the failure checks, so reads that throw or return nothing count
  // too.
  ++reads_;
  if (hold_) {
    waiting_ = true;
    changed_.notify_all();
    // Waiting gives up the mutex, which lets WaitUntilHeld see waiting_ and Release clear hold_.
    changed_.wait(lock, [this] { return !hold_; });
    waiting_ = false;
  }
  if (throws_) throw std::runtime_error("drive fault");
  if (removed_ || sector < 0 || count <= 0) return 0;
  // With the lead-out at 100, a read of 10 sectors from 95 yields 5; after FailFrom(97) it yields
  // 2, and a read from 98 yields 0.
  int last = std::min(sector + count, toc_.leadOutSector);
  if (failFrom_ >= 0) last = std::min(last, failFrom_);
  const int n = std::max(last - sector, 0);
  const std::size_t frames = static_cast<std::size_t>(n) * kFramesPerSector;
  if (silent_) {
    std::memset(out, 0, frames * 2 * sizeof(std::int16_t));
    return n;
  }
  const std::int64_t first = static_cast<std::int64_t>(sector) * kFramesPerSector;
  for (std::size_t i = 0; i < frames; ++i) {
    out[2 * i] = SampleAt(first + static_cast<std::int64_t>(i), 0);
    out[2 * i + 1] = SampleAt(first + static_cast<std::int64_t>(i), 1);
  }
  return n;
}

bool FakeCdDrive::Eject() {
  return false;
}
bool FakeCdDrive::CloseTray() {
  return true;
}

void FakeCdDrive::FailFrom(int sector) {
  std::lock_guard lock(mutex_);
  failFrom_ = sector;
}

void FakeCdDrive::SetRemoved(bool removed) {
  std::lock_guard lock(mutex_);
  removed_ = removed;
}

void FakeCdDrive::SetThrows(bool throws) {
  std::lock_guard lock(mutex_);
  throws_ = throws;
}

void FakeCdDrive::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void FakeCdDrive::Hold() {
  std::lock_guard lock(mutex_);
  hold_ = true;
}

void FakeCdDrive::Release() {
  std::lock_guard lock(mutex_);
  hold_ = false;
  changed_.notify_all();
}

void FakeCdDrive::WaitUntilHeld() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_; });
}

int FakeCdDrive::Reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}
