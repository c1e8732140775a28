// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cdio/cdio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/drive/CdDrive.h"
#include "platform/drive/CdioLibrary.h"

// A CD drive through libcdio, read through libcdio-paranoia; or one of the images libcdio
// reads with its own drivers (cdrdao .toc, Nero .nrg, BIN/CUE), through the very same code.
//
// The source is the path given, else libcdio's default drive, looked for again while there is
// none (a drive plugged in later is found). Trouble is said once, in words, through the report
// callback: no drive at all, a drive the user may not open (naming the group that may), a busy
// drive (tried again at the next refresh), an image libcdio cannot read.
//
// State (tray, disc, table of contents, CD-Text) is refreshed by a worker thread, at most every
// 500 ms and only while someone asks: from the tray status, then the media-changed flag (a
// drive that cannot tell has its table of contents read again); a new disc is read on a new
// handle, since libcdio reads a table once per handle. Nothing is mounted. A state query asks
// for a refresh when one is due and waits for it at most kQueryWait; a slow drive's queries
// answer from the last refresh, so the UI thread is never held up by the drive.
//
// Pre-emphasis: the table's flag per track, and on a drive the Q sub-channel of the first
// sectors of a track the table leaves unflagged (read once per disc).
//
// Reading: paranoia in full mode, a bounded number of retries per sector. Where paranoia
// reports trouble (or after a seek) sectors are first read raw, with the same bound; a sector
// that stays unreadable plays as silence and the disc goes on, as a player goes on over a
// scratch. While reading audio the drive is slowed to `speed` (quiet, and still well ahead of
// real time); its fastest speed is asked for again when the handle closes. Reads stop before a
// data track.
//
// Images: the door is simulated (Eject takes the disc out, CloseTray puts it back and reads it
// again); libcdio's eject, tray and speed calls are never made on them. An image is read when
// the drive is made and when its door closes, on the caller's thread (it is a local file).
//
// Threading: one mutex guards the handle (worker, reader thread, Eject and CloseTray take it);
// another the last refresh's results, held only to copy them. ReadAudio takes the handle sector
// by sector, so Eject waits for at most one sector. Eject and CloseTray run on the caller's
// thread: they move the tray and so take as long as the drive needs.
class PhysicalCdDrive : public CdDrive {
 public:
  static constexpr int kDefaultSpeed = 4;
  static constexpr int kRetriesPerSector = 5;
  static constexpr std::chrono::milliseconds kRefreshInterval{500};
  static constexpr std::chrono::milliseconds kQueryWait{40};

  struct Options {
    driver_id_t driver = DRIVER_DEVICE;
    int speed = kDefaultSpeed;       // while reading audio; 0 leaves the drive's speed alone
    CdioLibrary* library = nullptr;  // null: the real libcdio
    std::chrono::milliseconds refreshInterval = kRefreshInterval;
    // Messages for the user (each said once); null: "PROGRAM: MESSAGE" on stderr.
    std::function<void(const std::string&)> report;
  };

  // What the drive last found, for the probe and for tests.
  struct Status {
    std::string source;   // the device or image, empty while there is no drive
    std::string problem;  // why there is no disc to read, in words; empty when there is none
    bool doorOpen = false;
    bool discPresent = false;
    int speedSet = 0;  // the speed asked of the drive while reading, 0 while none is set
    int refreshes = 0;
  };

  explicit PhysicalCdDrive(std::string source = {})
      : PhysicalCdDrive(std::move(source), Options()) {}
  PhysicalCdDrive(std::string source, Options options);
  ~PhysicalCdDrive() override;
  PhysicalCdDrive(const PhysicalCdDrive&) = delete;
  PhysicalCdDrive& operator=(const PhysicalCdDrive&) = delete;

  bool DoorOpen() override;
  bool DiscPresent() override;
  bool ReadToc(CdToc& toc) override;
  CdText ReadCdText() override;
  int ReadAudio(int sector, int count, std::int16_t* out) override;
  bool Eject() override;
  bool CloseTray() override;
  std::string Describe() const override;

  // Refreshes now on the calling thread (for the probe and for tests) and gives the result.
  Status Refresh();
  Status LastStatus() const;

  // The driver for a --device path: a drive node, or an image libcdio reads. False with a
  // message for anything else.
  static bool DriverFor(const std::string& source, driver_id_t& driver, std::string& error);
  // A --speed value: a multiple of 1x (1 to 99), or "max" (0: the speed is left alone).
  static bool ParseSpeed(const std::string& text, int& speed);

 private:
  using Clock = std::chrono::steady_clock;

  void WorkerLoop();
  // Asks the worker for a refresh when one is due and waits a little for it.
  void AskForRefresh();
  bool Image() const;
  // The rest hold handleMutex_.
  void RefreshLocked();
  bool OpenLocked(std::string& problem);
  bool ReadDiscLocked(CdioHandle& handle, CdToc& toc, CdText& text);
  // Some discs say pre-emphasis only in the Q sub-channel: asked of the first sectors of each
  // audio track the table leaves unflagged, where the drive gives it.
  void AddSubchannelFlagsLocked(CdioHandle& handle, CdToc& toc);
  bool ReadSectorLocked(int sector, std::int16_t* out);
  void CloseHandleLocked();
  void Report(const std::string& problem);

  CdioLibrary& library_;
  const Options options_;
  const bool searching_;  // no source given: follow libcdio's default drive

  std::mutex handleMutex_;
  std::unique_ptr<CdioHandle> handle_;
  bool paranoiaOpen_ = false;
  int paranoiaNext_ = -1;  // the sector paranoia reads next, -1 after a seek
  int troubleClean_ = -1;  // raw sectors read cleanly since trouble, -1 without trouble
  bool imageDoorOpen_ = false;
  int speedSet_ = 0;
  Clock::time_point lastSearch_;

  mutable std::mutex cacheMutex_;
  std::condition_variable workerWake_;
  std::condition_variable refreshDone_;
  std::string source_;
  bool stopping_ = false;
  bool wanted_ = false;  // a query asked for a refresh
  bool refreshing_ = false;
  bool refreshed_ = false;  // false: the next query asks at once
  Clock::time_point lastRefresh_;
  int refreshes_ = 0;
  bool doorOpen_ = false;
  bool discPresent_ = false;
  CdToc toc_;
  CdToc tableRead_;  // toc_ as the table gave it, before the sub-channel's flags
  CdText text_;
  std::string problem_;
  std::string reported_;  // the last problem said
  int cachedSpeed_ = 0;

  std::thread worker_;  // last: started once everything above is built
};
