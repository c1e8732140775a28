// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/drive/CdDrive.h"
#include "platform/drive/CueDisc.h"

// A disc image (a cue sheet and the files it names) as a drive with a simulated door.
//
// Eject opens the door and takes the disc out: no disc until CloseTray, which reads the sheet
// and its files again (so a sheet changed or files removed meanwhile count as a new disc, or
// as none; LastError says why). Layout and read rules are CueDisc's: reads stop before a data
// track, and a file that can no longer be read gives a short read.
//
// Threading: state queries lock a mutex that is only ever held for a pointer copy; ReadAudio
// reads from its own reference to the loaded disc, so a read never holds up the UI thread and an
// eject during a read lets that read finish on the disc it began on.
class CueImageDrive : public CdDrive {
 public:
  // Null with a message naming the sheet, the line or file, and the reason.
  static std::unique_ptr<CueImageDrive> Open(const std::string& cuePath, std::string& error);

  bool DoorOpen() override;
  bool DiscPresent() override;
  bool ReadToc(CdToc& toc) override;
  int ReadAudio(int sector, int count, std::int16_t* out) override;
  bool Eject() override;
  bool CloseTray() override;
  CdText ReadCdText() override;
  std::string Describe() const override { return path_; }

  // Why the image could not be read again at the last CloseTray; empty when it was.
  std::string LastError() const;

 private:
  CueImageDrive(std::string path, std::shared_ptr<const CueDisc> disc)
      : path_(std::move(path)), disc_(std::move(disc)) {}
  std::shared_ptr<const CueDisc> Disc() const;

  const std::string path_;
  mutable std::mutex mutex_;
  bool doorOpen_ = false;
  std::shared_ptr<const CueDisc> disc_;  // null while the door is open or the image is unreadable
  std::string lastError_;
};
