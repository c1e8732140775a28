#include "platform/drive/PhysicalCdDrive.h"

#include <cdio/logging.h>
#include <cdio/mmc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
void IgnoreParanoiaProgress(long, paranoia_cb_mode_t) {}
}  // namespace

PhysicalCdDrive::PhysicalCdDrive(std::string device) : device_(std::move(device)) {
  // Probing for drives that are not there is normal here, not worth a warning.
  if (cdio_loglevel_default < CDIO_LOG_ERROR) cdio_loglevel_default = CDIO_LOG_ERROR;
  if (device_.empty()) {
    char* found = cdio_get_default_device(nullptr);
    if (found != nullptr) {
      device_ = found;
      std::free(found);
    }
  }
}

PhysicalCdDrive::~PhysicalCdDrive() {
  std::lock_guard<std::mutex> lock(handleMutex_);
  CloseHandleLocked();
}

std::string PhysicalCdDrive::Describe() const {
  return device_.empty() ? std::string("no CD drive") : device_;
}

bool PhysicalCdDrive::RefreshDue() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return !refreshed_ || Clock::now() - lastRefresh_ >= kRefreshInterval;
}

void PhysicalCdDrive::RefreshIfDue() {
  if (!RefreshDue()) return;
  std::unique_lock<std::mutex> handle(handleMutex_, std::try_to_lock);
  if (handle.owns_lock()) RefreshLocked();
}

void PhysicalCdDrive::RefreshLocked() {
  bool door = false;
  bool present = false;
  CdToc toc;
  bool keepToc = false;
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    present = discPresent_;
    toc = toc_;
  }
  if (!device_.empty()) {
    bool reopened = false;
    if (cdio_ == nullptr) {
      cdio_ = cdio_open(device_.c_str(), DRIVER_DEVICE);
      present = false;
      reopened = true;
    }
    if (cdio_ != nullptr) {
      door = mmc_get_tray_status(cdio_) == 1;
      if (door) {
        CloseParanoiaLocked();
        present = false;
      } else {
        // A drive that cannot tell (negative) is taken as unchanged: its tray status and a
        // failing read still show a removal, and reopening on every refresh would cost the
        // paranoia cache while playing.
        const int changed = cdio_get_media_changed(cdio_);
        if (present && changed <= 0) {
          keepToc = true;
        } else {
          // libcdio reads a table once per handle: a new disc needs a new handle.
          if (!reopened) {
            CloseHandleLocked();
            cdio_ = cdio_open(device_.c_str(), DRIVER_DEVICE);
          }
          present = cdio_ != nullptr && ReadTocLocked(toc);
        }
      }
    }
  }
  std::lock_guard<std::mutex> lock(cacheMutex_);
  refreshed_ = true;
  lastRefresh_ = Clock::now();
  doorOpen_ = door;
  discPresent_ = present;
  if (!keepToc) toc_ = present ? toc : CdToc();
}

bool PhysicalCdDrive::ReadTocLocked(CdToc& toc) {
  toc = CdToc();
  const track_t first = cdio_get_first_track_num(cdio_);
  const track_t count = cdio_get_num_tracks(cdio_);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
  for (int n = first; n < first + count; ++n) {
    const lsn_t start = cdio_get_track_lsn(cdio_, static_cast<track_t>(n));
    if (start == CDIO_INVALID_LSN || start < 0) return false;
    if (!toc.tracks.empty() && start <= toc.tracks.back().startSector) return false;
    const bool audio = cdio_get_track_format(cdio_, static_cast<track_t>(n)) == TRACK_FORMAT_AUDIO;
    toc.tracks.push_back({n, static_cast<int>(start), audio});
  }
  const lsn_t leadOut = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
  if (leadOut == CDIO_INVALID_LSN || leadOut <= toc.tracks.back().startSector) return false;
  toc.leadOutSector = static_cast<int>(leadOut);
  return true;
}

bool PhysicalCdDrive::OpenParanoiaLocked() {
  if (paranoia_ != nullptr) return true;
  if (cdio_ == nullptr) return false;
  cdda_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
  if (cdda_ == nullptr) return false;
  if (cdio_cddap_open(cdda_) != 0) {
    cdio_cddap_close_no_free_cdio(cdda_);
    cdda_ = nullptr;
    return false;
  }
  paranoia_ = cdio_paranoia_init(cdda_);
  if (paranoia_ == nullptr) {
    cdio_cddap_close_no_free_cdio(cdda_);
    cdda_ = nullptr;
    return false;
  }
  cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  paranoiaNext_ = -1;
  return true;
}

void PhysicalCdDrive::CloseParanoiaLocked() {
  if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
  if (cdda_ != nullptr) cdio_cddap_close_no_free_cdio(cdda_);
  paranoia_ = nullptr;
  cdda_ = nullptr;
  paranoiaNext_ = -1;
}

void PhysicalCdDrive::CloseHandleLocked() {
  CloseParanoiaLocked();
  if (cdio_ != nullptr) cdio_destroy(cdio_);
  cdio_ = nullptr;
}

bool PhysicalCdDrive::DoorOpen() {
  RefreshIfDue();
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return doorOpen_;
}

bool PhysicalCdDrive::DiscPresent() {
  RefreshIfDue();
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return discPresent_;
}

bool PhysicalCdDrive::ReadToc(CdToc& toc) {
  RefreshIfDue();
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (!discPresent_) return false;
  toc = toc_;
  return true;
}

int PhysicalCdDrive::ReadAudio(int sector, int count, std::int16_t* out) {
  if (out == nullptr || count <= 0 || sector < 0) return 0;
  int done = 0;
  while (done < count) {
    std::lock_guard<std::mutex> handle(handleMutex_);
    if (RefreshDue()) RefreshLocked();
    const int at = sector + done;
    bool readable = false;
    {
      std::lock_guard<std::mutex> lock(cacheMutex_);
      if (discPresent_ && at < toc_.leadOutSector) {
        // The track holding `at`: the last one that starts at or before it.
        for (const CdTrackInfo& track : toc_.tracks) {
          if (track.startSector <= at) readable = track.audio;
        }
      }
    }
    if (!readable || !OpenParanoiaLocked()) break;
    if (paranoiaNext_ != at) {
      if (cdio_paranoia_seek(paranoia_, at, SEEK_SET) < 0) break;
    }
    const std::int16_t* samples =
        cdio_paranoia_read_limited(paranoia_, IgnoreParanoiaProgress, kRetriesPerSector);
    if (samples == nullptr) {
      // Paranoia gives up only on hard errors (it skips over scratches): the disc may be gone,
      // so the next refresh opens the drive afresh and reads its table again.
      CloseHandleLocked();
      std::lock_guard<std::mutex> lock(cacheMutex_);
      refreshed_ = false;
      break;
    }
    std::memcpy(out + static_cast<std::size_t>(done) * 1176, samples, kSectorBytes);
    paranoiaNext_ = at + 1;
    ++done;
  }
  return done;
}

bool PhysicalCdDrive::Eject() {
  if (device_.empty()) return false;
  bool ok = false;
  {
    std::lock_guard<std::mutex> handle(handleMutex_);
    // Linux refuses to eject while paranoia's reader holds the drive open beside us.
    CloseParanoiaLocked();
    if (cdio_ == nullptr) cdio_ = cdio_open(device_.c_str(), DRIVER_DEVICE);
    if (cdio_ != nullptr) {
      ok = cdio_eject_media(&cdio_) == DRIVER_OP_SUCCESS;  // frees the handle on success
    }
  }
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (ok) {
    doorOpen_ = true;
    discPresent_ = false;
    toc_ = CdToc();
  }
  refreshed_ = ok;  // after a failure, look again at the next query
  lastRefresh_ = Clock::now();
  return ok;
}

bool PhysicalCdDrive::CloseTray() {
  if (device_.empty()) return false;
  bool ok = false;
  {
    std::lock_guard<std::mutex> handle(handleMutex_);
    CloseHandleLocked();
    driver_id_t driver = DRIVER_DEVICE;
    ok = cdio_close_tray(device_.c_str(), &driver) == DRIVER_OP_SUCCESS;
  }
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (ok) doorOpen_ = false;
  refreshed_ = false;  // the disc (if any) is read at the next query
  return ok;
}
