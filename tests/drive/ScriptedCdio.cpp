// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedCdio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

// One handle: the disc as it was when the handle opened, read from the script's drive.
class ScriptedHandle : public CdioHandle {
 public:
  ScriptedHandle(ScriptedCdio& drive, std::optional<ScriptedCdio::Disc> disc, bool device)
      : drive_(drive), disc_(std::move(disc)), device_(device) {}

  bool IsDevice() const override { return device_; }
  int FirstTrack() override {
    drive_.Wait();
    // A scripted disc needs at least one track, since front() on an empty list is undefined; the
    // lookups by track number rely on this too.
    return disc_ ? disc_->toc.tracks.front().number : CDIO_INVALID_TRACK;
  }
  int TrackCount() override {
    return disc_ ? static_cast<int>(disc_->toc.tracks.size()) : CDIO_INVALID_TRACK;
  }
  int TrackStart(int track) override {
    if (!disc_) return CDIO_INVALID_LSN;
    // The lead-out has a number of its own outside the table, so it is answered before the index
    // is worked out. On a disc numbered from 4, track 5 gives index 1 and track 3 gives -1, which
    // is invalid.
    if (track == CDIO_CDROM_LEADOUT_TRACK) return disc_->toc.leadOutSector;
    const int index = track - disc_->toc.tracks.front().number;
    if (index < 0 || index >= static_cast<int>(disc_->toc.tracks.size())) return CDIO_INVALID_LSN;
    return disc_->toc.tracks[static_cast<std::size_t>(index)].startSector;
  }
  bool TrackIsAudio(int track) override {
    const int index = track - disc_->toc.tracks.front().number;
    return disc_->toc.tracks[static_cast<std::size_t>(index)].audio;
  }
  bool TrackPreEmphasis(int track) override {
    const int index = track - disc_->toc.tracks.front().number;
    return disc_->toc.tracks[static_cast<std::size_t>(index)].preEmphasis;
  }
  CdText ReadCdText(int, int) override { return disc_ ? disc_->text : CdText(); }

  int TrayStatus() override {
    drive_.Wait();
    if (!device_) return DRIVER_OP_UNSUPPORTED;
    std::lock_guard<std::mutex> lock(drive_.mutex_);
    return drive_.trayOpen_ ? 1 : 0;
  }
  int MediaChanged() override {
    drive_.Wait();
    std::lock_guard<std::mutex> lock(drive_.mutex_);
    // Returns before the flag is touched, so a change stays pending while the drive cannot tell.
    // Otherwise reading the flag clears it for every handle, because it belongs to the drive.
    if (!drive_.canTell_) return DRIVER_OP_UNSUPPORTED;
    const bool changed = drive_.changed_;
    drive_.changed_ = false;
    return changed ? 1 : 0;
  }
  int SetSpeed(int speed) override {
    EXPECT_TRUE(device_) << "a speed asked of an image";
    std::lock_guard<std::mutex> lock(drive_.mutex_);
    drive_.speeds_.push_back(speed);
    return DRIVER_OP_SUCCESS;
  }
  int Eject() override {
    EXPECT_TRUE(device_) << "libcdio's eject called on an image";
    // Leaves before the count goes up, so Ejects() holds only device ejects.
    if (!device_) return DRIVER_OP_UNSUPPORTED;
    ++drive_.ejects_;
    std::lock_guard<std::mutex> lock(drive_.mutex_);
    drive_.trayOpen_ = true;
    // Empties the drive but not this handle's own copy: the table can still be read here, while
    // Readable() now refuses every sector.
    drive_.disc_.reset();
    return DRIVER_OP_SUCCESS;
  }

  bool ReadSubchannelQ(int sector, std::uint8_t (&q)[16]) override {
    EXPECT_TRUE(device_) << "a sub-channel read asked of an image";
    ++drive_.subchannelReads_;
    if (!device_ || !disc_ || disc_->refusesSubchannel || !Readable(sector)) return false;
    // The track holding the sector, as its Q frames give it: control, ADR 1, track in BCD.
    const CdTrackInfo* holder = &disc_->toc.tracks.front();
    // The last track starting at or before the lagged sector wins. With a lag of 2 and track 2
    // starting at 300, sectors 300 and 301 still answer track 1.
    for (const CdTrackInfo& track : disc_->toc.tracks) {
      if (track.startSector <= sector - disc_->subchannelLag) holder = &track;
    }
    const bool flagged = holder->preEmphasis || disc_->qPreEmphasis.count(holder->number) > 0;
    std::memset(q, 0, sizeof q);
    // Control sits in the high four bits: plain audio gives 0x01, audio with pre-emphasis 0x11, a
    // data track 0x41.
    q[0] =
        static_cast<std::uint8_t>(((holder->audio ? 0x0 : 0x4) | (flagged ? 0x1 : 0x0)) << 4 | 1);
    // Track 12 becomes 0x12.
    q[1] = static_cast<std::uint8_t>((holder->number / 10) << 4 | holder->number % 10);
    q[2] = 1;
    return true;
  }
  bool ReadSector(int sector, std::int16_t* out) override {
    {
      // The block ends the lock before Readable() takes the same non-recursive mutex. The read is
      // logged first, so failed reads count in RawReadsOf() as well.
      std::lock_guard<std::mutex> lock(drive_.mutex_);
      drive_.rawReads_.push_back(sector);
    }
    if (!Readable(sector)) return false;
    ScriptedCdio::Samples(*disc_, sector, out);
    return true;
  }
  bool OpenParanoia() override { return disc_.has_value(); }
  // Forgets the position, so the next read needs a new seek.
  void CloseParanoia() override { cursor_ = -1; }
  bool ParanoiaSeek(int sector) override {
    cursor_ = sector;
    return true;
  }
  // Returns the handle's own buffer, which the next read overwrites. With sector 100 bad, reading
  // 99 gives its real samples but already reports trouble; reading 100 fails the test and gives
  // silence.
  const std::int16_t* ParanoiaRead(int, bool& troubled) override {
    troubled = false;
    if (cursor_ < 0) {
      ADD_FAILURE() << "paranoia read without a seek";
      return nullptr;
    }
    // Real paranoia retries without end when it cannot read the sector it stands on.
    EXPECT_TRUE(Readable(cursor_)) << "paranoia set on unreadable sector " << cursor_;
    // Over a stretch beyond it, it reports the errors and skips.
    troubled = !Readable(cursor_) || !Readable(cursor_ + 1);
    if (Readable(cursor_)) {
      ScriptedCdio::Samples(*disc_, cursor_, buffer_);
    } else {
      std::memset(buffer_, 0, sizeof buffer_);
    }
    ++cursor_;
    return buffer_;
  }

 private:
  // Takes the drive's mutex, so callers must not hold it. The disc in the drive must still be the
  // one seen at opening, and salt alone decides that: discs a test swaps need different salts.
  bool Readable(int sector) {
    std::lock_guard<std::mutex> lock(drive_.mutex_);
    return disc_ && drive_.disc_ && !drive_.trayOpen_ && drive_.disc_->salt == disc_->salt &&
           !disc_->badSectors.count(sector);
  }

  // Held by reference, so the ScriptedCdio must outlive its handles.
  ScriptedCdio& drive_;
  const std::optional<ScriptedCdio::Disc> disc_;
  const bool device_;
  int cursor_ = -1;
  std::int16_t buffer_[1176] = {};
};

void ScriptedCdio::Samples(const Disc& disc, int sector, std::int16_t* out) {
  // Sector 1, i 2 and salt 1 give 131 + 14 + 1009 = 1154, stored as -13846. For arguments that are
  // not negative the values stay within -15000 to 14999, which fits 16 bits.
  for (int i = 0; i < 1176; ++i)
    out[i] = static_cast<std::int16_t>((sector * 131 + i * 7 + disc.salt * 1009) % 30000 - 15000);
}

void ScriptedCdio::Wait() const {
  // Read once, so the test and the sleep use the same delay. Callers wait before they lock, or a
  // slow drive would also block the test's own calls.
  const int ms = delayMs_;
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ScriptedCdio::Insert(Disc disc) {
  std::lock_guard<std::mutex> lock(mutex_);
  disc_ = std::move(disc);
  changed_ = true;
}

void ScriptedCdio::Remove() {
  std::lock_guard<std::mutex> lock(mutex_);
  disc_.reset();
  changed_ = true;
}

void ScriptedCdio::SetTrayOpen(bool open) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The disc stays where it is, unlike with Eject(), and shows again to handles opened once the
  // tray is shut.
  trayOpen_ = open;
  changed_ = true;
}

void ScriptedCdio::SetCanTellChanges(bool can) {
  std::lock_guard<std::mutex> lock(mutex_);
  canTell_ = can;
}

void ScriptedCdio::SetOpenError(OpenError error) {
  std::lock_guard<std::mutex> lock(mutex_);
  openError_ = error;
}

void ScriptedCdio::SetDefaultDevice(std::string device) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultDevice_ = std::move(device);
}

std::vector<int> ScriptedCdio::Speeds() {
  std::lock_guard<std::mutex> lock(mutex_);
  return speeds_;
}

int ScriptedCdio::RawReadsOf(int sector) {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count(rawReads_.begin(), rawReads_.end(), sector));
}

std::string ScriptedCdio::DefaultDevice() {
  Wait();
  std::lock_guard<std::mutex> lock(mutex_);
  return defaultDevice_;
}

std::unique_ptr<CdioHandle> ScriptedCdio::Open(const std::string& source, driver_id_t driver,
                                               OpenError& error) {
  Wait();
  // Counts failed opens too.
  ++opens_;
  std::lock_guard<std::mutex> lock(mutex_);
  error = openError_;
  // A wrong device name overrides the scripted error; with another driver any source is accepted.
  if (source != defaultDevice_ && driver == DRIVER_DEVICE) error = OpenError::NotFound;
  if (error != OpenError::None) return nullptr;
  // A drive's table is read while it opens; an open tray shows no disc.
  std::optional<Disc> disc = trayOpen_ ? std::nullopt : disc_;
  return std::make_unique<ScriptedHandle>(*this, std::move(disc), driver == DRIVER_DEVICE);
}

int ScriptedCdio::CloseTray(const std::string&, driver_id_t driver) {
  EXPECT_EQ(DRIVER_DEVICE, driver) << "libcdio's tray call made for an image";
  Wait();
  std::lock_guard<std::mutex> lock(mutex_);
  trayOpen_ = false;
  // Raised even if the tray was already shut.
  changed_ = true;
  return DRIVER_OP_SUCCESS;
}

std::string ScriptedCdio::GroupOf(const std::string&) {
  return "cdrom";
}
