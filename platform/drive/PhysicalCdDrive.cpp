// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive/PhysicalCdDrive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool IsImageDriver(driver_id_t driver) {
  return driver == DRIVER_CDRDAO || driver == DRIVER_BINCUE || driver == DRIVER_NRG;
}

void SayOnStderr(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
}

// Raw sectors read cleanly after trouble before paranoia is trusted with the drive again.
constexpr int kCleanSectorsToTrust = 75;

// The sectors at a track's start whose Q sub-channel is asked for its control bits, and the
// control bit that says pre-emphasis.
constexpr int kSubchannelSectors = 3;
constexpr int kControlPreEmphasis = 0x1;

}  // namespace

PhysicalCdDrive::PhysicalCdDrive(std::string source, Options options)
    : library_(options.library != nullptr ? *options.library : CdioLibrary::System()),
      options_(std::move(options)),
      searching_(source.empty()),
      source_(std::move(source)) {
  // An image is a local file: it is read at once, so the first question finds it in.
  if (Image()) Refresh();
  worker_ = std::thread(&PhysicalCdDrive::WorkerLoop, this);
}

PhysicalCdDrive::~PhysicalCdDrive() {
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    stopping_ = true;
  }
  workerWake_.notify_all();
  refreshDone_.notify_all();
  worker_.join();
  std::lock_guard<std::mutex> handle(handleMutex_);
  CloseHandleLocked();
}

bool PhysicalCdDrive::DriverFor(const std::string& source, driver_id_t& driver,
                                std::string& error) {
  if (CdioLibrary::DriverFor(source, driver)) return true;
  error = source + " is neither a CD drive nor a disc image libcdio reads (.toc, .nrg, .cue)";
  return false;
}

bool PhysicalCdDrive::ParseSpeed(const std::string& text, int& speed) {
  if (text == "max") {
    speed = 0;
    return true;
  }
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  speed = std::stoi(text);
  return speed >= 1;
}

bool PhysicalCdDrive::Image() const {
  return IsImageDriver(options_.driver);
}

std::string PhysicalCdDrive::Describe() const {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return source_.empty() ? std::string("no CD drive") : source_;
}

void PhysicalCdDrive::WorkerLoop() {
  std::unique_lock<std::mutex> lock(cacheMutex_);
  for (;;) {
    workerWake_.wait(lock, [this] { return stopping_ || wanted_; });
    if (stopping_) return;
    wanted_ = false;
    refreshing_ = true;
    lock.unlock();
    {
      std::lock_guard<std::mutex> handle(handleMutex_);
      RefreshLocked();
    }
    lock.lock();
    refreshing_ = false;
    refreshDone_.notify_all();
  }
}

void PhysicalCdDrive::AskForRefresh() {
  std::unique_lock<std::mutex> lock(cacheMutex_);
  const bool due = !refreshed_ || Clock::now() - lastRefresh_ >= options_.refreshInterval;
  // With a refresh already under way (a slow drive) the answer is the last one.
  if (!due || wanted_ || refreshing_ || stopping_) return;
  wanted_ = true;
  const int before = refreshes_;
  workerWake_.notify_one();
  refreshDone_.wait_for(lock, kQueryWait, [&] { return refreshes_ != before || stopping_; });
}

PhysicalCdDrive::Status PhysicalCdDrive::Refresh() {
  {
    std::lock_guard<std::mutex> handle(handleMutex_);
    RefreshLocked();
  }
  return LastStatus();
}

PhysicalCdDrive::Status PhysicalCdDrive::LastStatus() const {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  Status status;
  status.source = source_;
  status.problem = problem_;
  status.doorOpen = doorOpen_;
  status.discPresent = discPresent_;
  status.speedSet = cachedSpeed_;
  status.refreshes = refreshes_;
  return status;
}

bool PhysicalCdDrive::OpenLocked(std::string& problem) {
  std::string source;
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    source = source_;
  }
  if (source.empty() && searching_) {
    source = library_.DefaultDevice();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    source_ = source;
  }
  if (source.empty()) {
    problem = "no CD drive found";
    return false;
  }
  CdioLibrary::OpenError error = CdioLibrary::OpenError::None;
  handle_ = library_.Open(source, options_.driver, error);
  paranoiaOpen_ = false;
  paranoiaNext_ = -1;
  troubleClean_ = -1;
  if (handle_) return true;
  const std::string what = (Image() ? "the disc image " : "the CD drive ") + source;
  switch (error) {
    case CdioLibrary::OpenError::NotFound:
      if (searching_) {
        // The drive went away (unplugged): look for one again next time.
        problem = "no CD drive found";
        std::lock_guard<std::mutex> lock(cacheMutex_);
        source_.clear();
      } else {
        problem = Image() ? what + " is gone" : "no CD drive found at " + source;
      }
      break;
    case CdioLibrary::OpenError::PermissionDenied: {
      problem = "cannot open " + what + ": permission denied";
      const std::string group = Image() ? std::string() : library_.GroupOf(source);
      if (!group.empty() && group != "root")
        problem += "; members of the group " + group + " may use it (sudo usermod -aG " + group +
                   " $USER, then log in again)";
      break;
    }
    case CdioLibrary::OpenError::Busy:
      problem = what + " is busy (another program is using it); trying again";
      break;
    case CdioLibrary::OpenError::None:
    case CdioLibrary::OpenError::Unreadable:
      problem = Image() ? "cannot read " + what : "cannot use " + source + " as a CD drive";
      break;
  }
  return false;
}

void PhysicalCdDrive::RefreshLocked() {
  std::string problem;
  bool door = false;
  bool present = false;
  bool keep = false;
  CdToc toc;
  CdText text;
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    present = discPresent_;
  }
  bool reopened = false;
  if (Image() && imageDoorOpen_) {
    door = true;
    present = false;
  } else if (!handle_) {
    present = false;
    reopened = OpenLocked(problem);
  }
  if (handle_ && Image()) {
    // An image does not change under its handle (libcdio reads it once).
    if (reopened) {
      present = ReadDiscLocked(*handle_, toc, text);
      if (!present) {
        problem = "cannot read the disc image " + Describe();
        CloseHandleLocked();  // tried again at the next refresh
      }
    } else {
      keep = true;
    }
  } else if (handle_) {
    door = handle_->TrayStatus() == 1;
    if (door) {
      handle_->CloseParanoia();
      paranoiaOpen_ = false;
      present = false;
    } else {
      const int changed = reopened ? 1 : handle_->MediaChanged();
      if (present && changed == 0) {
        keep = true;
      } else if (present && changed < 0) {
        // The drive cannot tell: a table read afresh shows a disc changed behind a shut tray.
        CdioLibrary::OpenError error = CdioLibrary::OpenError::None;
        std::unique_ptr<CdioHandle> fresh = library_.Open(Describe(), options_.driver, error);
        // A second handle that cannot be had (busy for a moment) proves nothing.
        present = !fresh || ReadDiscLocked(*fresh, toc, text);
        {
          std::lock_guard<std::mutex> lock(cacheMutex_);
          keep = !fresh || (present && toc == tableRead_);
        }
        if (!keep) {
          CloseHandleLocked();
          handle_ = std::move(fresh);
        }
      } else {
        // A new disc, or none yet: libcdio reads a table once per handle.
        if (!reopened) {
          CloseHandleLocked();
          reopened = OpenLocked(problem);
        }
        present = handle_ && ReadDiscLocked(*handle_, toc, text);
      }
    }
  }
  // The sub-channel costs a seek per track: read only for a disc not seen before.
  CdToc tableRead;
  if (present && !keep) {
    tableRead = toc;
    if (handle_) AddSubchannelFlagsLocked(*handle_, toc);
  }
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    refreshed_ = true;
    lastRefresh_ = Clock::now();
    ++refreshes_;
    doorOpen_ = door;
    discPresent_ = present;
    if (!keep) {
      tableRead_ = tableRead;
      toc_ = present ? toc : CdToc();
      text_ = present ? text : CdText();
    }
    problem_ = problem;
    cachedSpeed_ = speedSet_;
  }
  Report(problem);
}

bool PhysicalCdDrive::ReadDiscLocked(CdioHandle& handle, CdToc& toc, CdText& text) {
  toc = CdToc();
  text = CdText();
  const int first = handle.FirstTrack();
  const int count = handle.TrackCount();
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || first < 1 || count < 1 ||
      first + count - 1 > 99)
    return false;
  const int leadOut = handle.TrackStart(CDIO_CDROM_LEADOUT_TRACK);
  if (leadOut == CDIO_INVALID_LSN || leadOut <= 0) return false;
  for (int n = first; n < first + count; ++n) {
    const int start = handle.TrackStart(n);
    if (start == CDIO_INVALID_LSN || start < 0) return false;
    if (!toc.tracks.empty() && start <= toc.tracks.back().startSector) return false;
    // libcdio's cue driver measures the disc by its BIN: a file cut short ends the disc early,
    // and the tracks the sheet places beyond its end are not on it.
    if (start >= leadOut) break;
    const bool audio = handle.TrackIsAudio(n);
    toc.tracks.push_back({n, start, audio, audio && handle.TrackPreEmphasis(n)});
  }
  if (toc.tracks.empty()) return false;
  toc.leadOutSector = leadOut;
  text = handle.ReadCdText(first, static_cast<int>(toc.tracks.size()));
  if (text.tracks.size() > toc.tracks.size()) text.tracks.resize(toc.tracks.size());
  return true;
}

void PhysicalCdDrive::AddSubchannelFlagsLocked(CdioHandle& handle, CdToc& toc) {
  if (!handle.IsDevice()) return;
  for (CdTrackInfo& track : toc.tracks) {
    if (!track.audio || track.preEmphasis) continue;
    // From the second sector on: a drive a sector early still lands inside the track. Every Q
    // frame of a track carries its control bits, so the first that is surely this track's
    // answers; a position frame (ADR 1) of another track says nothing about this one.
    for (int i = 1; i <= kSubchannelSectors; ++i) {
      std::uint8_t q[16];
      // A drive that refuses the read refuses it for every sector: the table's word stands.
      if (!handle.ReadSubchannelQ(track.startSector + i, q)) return;
      const int adr = q[0] & 0x0F;
      const int bcdTrack = (q[1] >> 4) * 10 + (q[1] & 0x0F);
      if (adr == 1 && bcdTrack != track.number) continue;
      track.preEmphasis = ((q[0] >> 4) & kControlPreEmphasis) != 0;
      break;
    }
  }
}

void PhysicalCdDrive::CloseHandleLocked() {
  if (handle_ && speedSet_ != 0) handle_->SetSpeed(0);  // the drive's fastest again
  speedSet_ = 0;
  handle_.reset();
  paranoiaOpen_ = false;
  paranoiaNext_ = -1;
  troubleClean_ = -1;
}

void PhysicalCdDrive::Report(const std::string& problem) {
  if (problem == reported_) return;
  reported_ = problem;
  if (problem.empty()) return;
  if (options_.report) {
    options_.report(problem);
  } else {
    SayOnStderr(problem);
  }
}

bool PhysicalCdDrive::DoorOpen() {
  AskForRefresh();
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return doorOpen_;
}

bool PhysicalCdDrive::DiscPresent() {
  AskForRefresh();
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return discPresent_;
}

bool PhysicalCdDrive::ReadToc(CdToc& toc) {
  AskForRefresh();
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (!discPresent_) return false;
  toc = toc_;
  return true;
}

CdText PhysicalCdDrive::ReadCdText() {
  AskForRefresh();
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return discPresent_ ? text_ : CdText();
}

int PhysicalCdDrive::ReadAudio(int sector, int count, std::int16_t* out) {
  if (out == nullptr || count <= 0 || sector < 0) return 0;
  {
    // The reader notices a vanished disc too, without waiting for it.
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (refreshed_ && Clock::now() - lastRefresh_ >= options_.refreshInterval && !refreshing_) {
      wanted_ = true;
      workerWake_.notify_one();
    }
  }
  int done = 0;
  while (done < count) {
    std::lock_guard<std::mutex> handle(handleMutex_);
    const int at = sector + done;
    bool readable = false;
    {
      std::lock_guard<std::mutex> lock(cacheMutex_);
      if (discPresent_ && at < toc_.leadOutSector) {
        // The track holding `at`: the last one that starts at or before it (the first one for
        // a sector before it, a hidden track's pregap).
        readable = toc_.tracks.front().audio;
        for (const CdTrackInfo& track : toc_.tracks) {
          if (track.startSector <= at) readable = track.audio;
        }
      }
    }
    if (!readable || !handle_) break;
    if (!ReadSectorLocked(at, out + static_cast<std::size_t>(done) * 1176)) break;
    ++done;
  }
  return done;
}

bool PhysicalCdDrive::ReadSectorLocked(int sector, std::int16_t* out) {
  if (!paranoiaOpen_) {
    if (!handle_->OpenParanoia()) return false;
    paranoiaOpen_ = true;
    paranoiaNext_ = -1;
    troubleClean_ = -1;
    if (options_.speed > 0 && handle_->IsDevice() && speedSet_ == 0 &&
        handle_->SetSpeed(options_.speed) == DRIVER_OP_SUCCESS) {
      speedSet_ = options_.speed;
      std::lock_guard<std::mutex> lock(cacheMutex_);
      cachedSpeed_ = speedSet_;
    }
  }
  if (troubleClean_ >= 0 || paranoiaNext_ != sector) {
    // Paranoia pointed at a sector it cannot read retries without end, so it only ever starts
    // on one just read; and over a bad stretch raw reads with a bound of their own go on.
    bool ok = false;
    for (int i = 0; i < kRetriesPerSector && !ok; ++i) ok = handle_->ReadSector(sector, out);
    if (!ok) {
      std::memset(out, 0, kSectorBytes);
      troubleClean_ = 0;
      paranoiaNext_ = -1;
      return true;
    }
    if (troubleClean_ >= 0) {
      if (++troubleClean_ >= kCleanSectorsToTrust) troubleClean_ = -1;
      paranoiaNext_ = -1;
      return true;
    }
    if (!handle_->ParanoiaSeek(sector)) return true;  // the raw sector will do
  }
  bool troubled = false;
  const std::int16_t* samples = handle_->ParanoiaRead(kRetriesPerSector, troubled);
  paranoiaNext_ = samples != nullptr ? sector + 1 : -1;
  if (samples != nullptr && !troubled) {
    std::memcpy(out, samples, kSectorBytes);
    return true;
  }
  // Paranoia skipped something (a failed read ahead may cost it a good sector): the sector as
  // the drive gives it, else what paranoia made of it, else silence.
  troubleClean_ = 0;
  if (handle_->ReadSector(sector, out)) return true;
  if (samples != nullptr) {
    std::memcpy(out, samples, kSectorBytes);
  } else {
    std::memset(out, 0, kSectorBytes);
  }
  return true;
}

bool PhysicalCdDrive::Eject() {
  if (Image()) {
    {
      std::lock_guard<std::mutex> handle(handleMutex_);
      CloseHandleLocked();
      imageDoorOpen_ = true;
    }
    std::lock_guard<std::mutex> lock(cacheMutex_);
    doorOpen_ = true;
    discPresent_ = false;
    toc_ = CdToc();
    tableRead_ = CdToc();
    text_ = CdText();
    refreshed_ = false;
    return true;
  }
  bool ok = false;
  {
    std::lock_guard<std::mutex> handle(handleMutex_);
    std::string problem;
    if (!handle_) OpenLocked(problem);
    if (handle_) {
      if (speedSet_ != 0) handle_->SetSpeed(0);
      speedSet_ = 0;
      ok = handle_->Eject() == DRIVER_OP_SUCCESS;
      handle_.reset();  // spent either way
      paranoiaOpen_ = false;
      paranoiaNext_ = -1;
    }
  }
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (ok) {
    doorOpen_ = true;
    discPresent_ = false;
    toc_ = CdToc();
    tableRead_ = CdToc();
    text_ = CdText();
  }
  refreshed_ = false;  // the next query looks at the drive again
  return ok;
}

bool PhysicalCdDrive::CloseTray() {
  if (Image()) {
    // Read again here, as a drive reads a disc while its tray closes.
    std::lock_guard<std::mutex> handle(handleMutex_);
    imageDoorOpen_ = false;
    RefreshLocked();
    return true;
  }
  const std::string source = LastStatus().source;
  if (source.empty()) return false;
  bool ok = false;
  {
    std::lock_guard<std::mutex> handle(handleMutex_);
    CloseHandleLocked();
    ok = library_.CloseTray(source, options_.driver) == DRIVER_OP_SUCCESS;
  }
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (ok) doorOpen_ = false;
  refreshed_ = false;  // the disc (if any) is read at the next query
  return ok;
}
