// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/drive/CdDrive.h"

// A one-track disc read from a file of raw CD audio (interleaved 16-bit little-endian
// stereo, as in a BIN image), so a benchmark reads its audio the way an image is read.
class RawFileDrive : public CdDrive {
 public:
  explicit RawFileDrive(const std::string& path);
  ~RawFileDrive() override;
  RawFileDrive(const RawFileDrive&) = delete;
  RawFileDrive& operator=(const RawFileDrive&) = delete;

  bool Ok() const { return fd_ >= 0; }
  int Sectors() const { return sectors_; }

  bool DoorOpen() override { return false; }
  bool DiscPresent() override { return Ok(); }
  bool ReadToc(CdToc& toc) override;
  int ReadAudio(int sector, int count, std::int16_t* out) override;
  bool Eject() override { return false; }
  bool CloseTray() override { return true; }
  std::string Describe() const override { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  int sectors_ = 0;
};
