#pragma once

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <chrono>
#include <mutex>
#include <string>

#include "platform/drive/CdDrive.h"

// A real CD drive through libcdio, read through libcdio-paranoia.
//
// The device is the path given, else libcdio's default drive. Without any drive (or with a
// path that cannot be opened) it is a drive that never holds a disc: no error, ever.
//
// State (tray, disc, table of contents) is cached and refreshed at most every 500 ms, from the
// tray status and the media-changed flag; on a change the handle is opened again so that the
// new disc's table is read. Nothing is mounted. Paranoia runs with overlap checks but may skip
// (a few retries per sector), so a scratched disc gives a glitch, not a stall.
//
// Threading: one mutex guards the libcdio handle and paranoia; another the cache. State queries
// only try the handle's mutex: while a read holds it they answer from the cache (the reader
// refreshes the cache itself when it is due). ReadAudio takes the handle sector by sector, so
// Eject waits for at most one sector. As with disc images, a read stops before a data track.
class PhysicalCdDrive : public CdDrive {
 public:
  explicit PhysicalCdDrive(std::string device = {});
  ~PhysicalCdDrive() override;
  PhysicalCdDrive(const PhysicalCdDrive&) = delete;
  PhysicalCdDrive& operator=(const PhysicalCdDrive&) = delete;

  bool DoorOpen() override;
  bool DiscPresent() override;
  bool ReadToc(CdToc& toc) override;
  int ReadAudio(int sector, int count, std::int16_t* out) override;
  bool Eject() override;
  bool CloseTray() override;
  std::string Describe() const override;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRefreshInterval{500};
  static constexpr int kRetriesPerSector = 5;

  bool RefreshDue();
  void RefreshIfDue();
  // The rest hold handleMutex_.
  void RefreshLocked();
  bool ReadTocLocked(CdToc& toc);
  bool OpenParanoiaLocked();
  void CloseParanoiaLocked();
  void CloseHandleLocked();

  std::string device_;  // empty: no drive at all

  std::mutex handleMutex_;
  CdIo_t* cdio_ = nullptr;
  cdrom_drive_t* cdda_ = nullptr;
  cdrom_paranoia_t* paranoia_ = nullptr;
  int paranoiaNext_ = -1;  // the sector paranoia reads next

  std::mutex cacheMutex_;
  bool refreshed_ = false;
  Clock::time_point lastRefresh_;
  bool doorOpen_ = false;
  bool discPresent_ = false;
  CdToc toc_;
};
