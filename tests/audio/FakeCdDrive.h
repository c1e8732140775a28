// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/drive/CdDrive.h"

// An in-memory disc whose every sample is a known function of its place, so a test can tell
// exactly which frames were played. Reads can be made to fail from a sector on, to throw, to
// find the disc gone, or to block until released (a slow drive).
class FakeCdDrive : public CdDrive {
 public:
  // Tracks start at the given sectors; the disc ends at leadOut.
  FakeCdDrive(std::vector<int> trackStarts, int leadOut);

  // The sample the disc holds at an absolute frame (sector * 588 + frame), channel 0 or 1.
  // Never zero, so a recording can be lined up by its first non-zero sample.
  static std::int16_t SampleAt(std::int64_t frame, int channel);
  // The interleaved samples of frames [from, to).
  static std::vector<std::int16_t> Expected(std::int64_t fromFrame, std::int64_t toFrame);

  bool DoorOpen() override;
  bool DiscPresent() override;
  bool ReadToc(CdToc& toc) override;
  int ReadAudio(int sector, int count, std::int16_t* out) override;
  bool Eject() override;
  bool CloseTray() override;
  std::string Describe() const override { return "fake"; }

  // Reads stop short at this sector (a scratch or the end of a truncated image); -1 for none.
  void FailFrom(int sector);
  void SetRemoved(bool removed);
  void SetThrows(bool throws);
  // Reads fill zeros instead of the pattern (fast, for benchmarks and whole-disc runs).
  void SetSilent(bool silent);
  // While held, a read waits inside ReadAudio until Release.
  void Hold();
  void Release();
  // Waits until a read is waiting inside ReadAudio because of Hold.
  void WaitUntilHeld();
  int Reads() const;

 private:
  CdToc toc_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int failFrom_ = -1;
  bool removed_ = false;
  bool throws_ = false;
  bool silent_ = false;
  bool hold_ = false;
  bool waiting_ = false;
  int reads_ = 0;
};
