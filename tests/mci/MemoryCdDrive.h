// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>

#include "platform/drive/CdDrive.h"

// An in-memory drive: a table of contents, a door and a disc that tests put in and take out.
// Audio reads give silence inside the table and nothing outside it. Thread-safe, like a drive.
class MemoryCdDrive : public CdDrive {
 public:
  MemoryCdDrive() = default;
  explicit MemoryCdDrive(CdToc toc) : toc_(std::move(toc)) {}

  // Tracks of the given lengths in sectors, numbered from firstNumber, starting at sector 0;
  // dataTracks lists the table indices of data tracks.
  static CdToc MakeToc(std::initializer_list<int> lengths, int firstNumber = 1,
                       std::initializer_list<int> dataTracks = {});

  void SetToc(const CdToc& toc);
  // Takes the disc out (or puts it back) without moving the door, as a drive does when a
  // disc is pulled while the tray is open and shut again in between polls.
  void SetDiscPresent(bool present);
  void SetTocReadable(bool readable);
  // The disc's names (none until set); its track list may be shorter than the table.
  void SetCdText(CdText text);
  void SetDoorStuck(bool stuck);
  int ReadCalls() const;

  bool DoorOpen() override;
  bool DiscPresent() override;
  bool ReadToc(CdToc& toc) override;
  CdText ReadCdText() override;
  int ReadAudio(int sector, int count, std::int16_t* out) override;
  bool Eject() override;
  bool CloseTray() override;
  std::string Describe() const override { return "fake drive"; }

 private:
  mutable std::mutex mutex_;
  CdToc toc_;
  CdText text_;
  bool doorOpen_ = false;
  bool discPresent_ = true;
  bool tocReadable_ = true;
  bool doorStuck_ = false;
  int readCalls_ = 0;
};
