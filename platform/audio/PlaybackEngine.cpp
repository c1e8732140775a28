// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/PlaybackEngine.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/Clock.h"
#include "platform/audio/DeemphasisFilter.h"
#include "platform/drive/CdDrive.h"

namespace {

// The least and most sectors read and written at a time (0.4 s and 2 s), so the thread wakes
// only a few times a second; a sink may ask for more at a time (WriteStepFrames).
constexpr int kChunkSectors = 30;
constexpr int kMaxSectors = 150;
constexpr std::int64_t kSectorFrames = CdDrive::kFramesPerSector;
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kRoomCallSlackMicros = 1000000;

struct FrameRange {
  std::int64_t from = 0, to = 0;
};

}  // namespace

struct PlaybackEngine::Impl {
  Impl(CdDrive& d, std::unique_ptr<AudioSink> s, Clock& c)
      : drive(d), sink(std::move(s)), clock(c) {}

  // The frame being heard. While a command has not reached the thread yet, the sink still
  // plays what came before, so the command's own position counts.
  std::int64_t HeardLocked() const {
    if (state != State::Playing || applied != generation) return held;
    return std::min(limit, base + std::max<std::int64_t>(sink->PlayedFrames(), 0));
  }

  bool ReachedLimitLocked() const {
    return state == State::Playing && applied == generation && HeardLocked() >= limit;
  }

  // A range heard to its end is over, whether or not the thread has noticed yet.
  void SettleLocked() {
    if (!ReachedLimitLocked()) return;
    stoppedOnFailure = failed;
    held = limit;
    PostLocked(State::Stopped, /*drainedToEnd=*/true);
  }

  void PostLocked(State next, bool drainedToEnd = false) {
    state = next;
    drained = drainedToEnd;
    ++generation;
    clock.Interrupt();
  }

  void StartRangeLocked(std::int64_t from) {
    held = from;
    limit = end;
    failed = false;
    stoppedOnFailure = false;
  }

  int ReadSafely(int sector, int count, std::int16_t* out) {
    try {
      return std::clamp(drive.ReadAudio(sector, count, out), 0, count);
    } catch (...) {
      return 0;
    }
  }

  void SleepLocked(std::unique_lock<std::mutex>& lock, std::int64_t deadline) {
    lock.unlock();
    clock.SleepUntil(deadline);
    lock.lock();
  }

  void Run();
  // Filters the flagged stretches of frames [from, from + frames) in place (the thread only).
  void Deemphasise(std::int16_t* data, std::int64_t from, std::int64_t frames,
                   const std::vector<FrameRange>& ranges);

  CdDrive& drive;
  std::unique_ptr<AudioSink> sink;
  Clock& clock;

  mutable std::mutex mutex;
  State state = State::Stopped;
  std::int64_t held = 0;   // heard frame when not playing; start of a command not yet applied
  std::int64_t end = 0;    // end frame of the range
  std::int64_t limit = 0;  // end, or where the good audio ends after a short read
  bool failed = false;     // a read of this stretch came back short
  bool stoppedOnFailure = false;
  std::uint64_t generation = 0;  // bumped by every command
  std::uint64_t applied = 0;     // the last generation the thread has acted on
  std::int64_t base = 0;         // frame the sink's output starts at since its last flush
  bool drained = false;          // the last command is the end of a range heard to its last frame
  bool quit = false;
  bool roomCalls = false;           // the sink wakes the thread when room comes free
  std::vector<FrameRange> flagged;  // the pre-emphasised tracks, in frames, in disc order
  bool deemphasis = true;

  // The thread's own: the filter, where its state stands, and the raw audio before that.
  DeemphasisFilter filter;
  std::int64_t filteredTo = -1;    // the frame after the last one filtered
  std::vector<std::int16_t> tail;  // the last raw frames read, up to kMemoryFrames
  std::int64_t tailEnd = -1;       // the frame after them
  std::thread thread;
};

void PlaybackEngine::Impl::Run() {
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(kMaxSectors) * kSectorFrames * 2);
  std::int64_t readFrame = 0;
  std::vector<FrameRange> ranges;
  std::unique_lock lock(mutex);
  while (!quit) {
    if (applied != generation) {
      const std::uint64_t g = generation;
      const bool playing = state == State::Playing;
      const bool flush = !drained;
      const std::int64_t from = held;
      lock.unlock();
      if (playing) {
        sink->Flush();
        sink->SetPaused(false);
      } else {
        sink->SetPaused(true);
        if (flush) sink->Flush();
      }
      lock.lock();
      applied = g;
      base = from;
      readFrame = from;
      continue;
    }
    if (state != State::Playing) {
      SleepLocked(lock, kForever);
      continue;
    }
    const std::uint64_t g = generation;
    if (readFrame < limit) {
      const int sector = static_cast<int>(readFrame / kSectorFrames);
      const std::int64_t offset = readFrame % kSectorFrames;
      const int lastSector = static_cast<int>((end + kSectorFrames - 1) / kSectorFrames);
      const int remaining = lastSector - sector;
      lock.unlock();
      const int step = static_cast<int>(
          std::min<std::size_t>(sink->WriteStepFrames() / kSectorFrames, kMaxSectors));
      const int leastSectors = std::min(std::max(kChunkSectors, step), remaining);
      const std::int64_t least = leastSectors * kSectorFrames - offset;
      const std::int64_t room = static_cast<std::int64_t>(
          std::min<std::size_t>(sink->WritableFrames(), kMaxSectors * kSectorFrames));
      if (room < least) {
        // A sink that says when room comes wakes us then; the clock is only the fallback.
        const std::int64_t wait = audio_time::MicrosFor(least - room);
        clock.SleepUntil(clock.NowMicros() + (roomCalls ? wait + kRoomCallSlackMicros : wait));
        lock.lock();
        continue;
      }
      // As much as fits, in whole sectors, but never less than a chunk (or the rest).
      const int count = std::max(
          std::min(kChunkSectors, remaining),
          std::min({kMaxSectors, remaining, static_cast<int>((room + offset) / kSectorFrames)}));
      const int got = ReadSafely(sector, count, buffer.data());
      const std::int64_t good = std::max<std::int64_t>(got * kSectorFrames - offset, 0);
      lock.lock();
      if (generation != g) continue;  // the command's flush would drop this anyway
      if (deemphasis) {
        ranges = flagged;
      } else {
        ranges.clear();
      }
      lock.unlock();
      Deemphasise(buffer.data() + 2 * offset, readFrame, good, ranges);
      const bool written =
          good == 0 || sink->Write(buffer.data() + 2 * offset, static_cast<std::size_t>(good));
      lock.lock();
      if (generation != g) continue;
      if (!written) {
        held = HeardLocked();
        PostLocked(State::Stopped);
        continue;
      }
      readFrame += good;
      if (got < count) {
        failed = true;
        limit = readFrame;
      }
      continue;
    }
    const std::int64_t heard = HeardLocked();
    if (heard >= limit) {
      SettleLocked();
      continue;
    }
    // Said again on every wake while the tail plays: a stream that ran dry on the way
    // waits for a full start buffer again, and the tail may be shorter than that.
    lock.unlock();
    sink->EndOfData();
    lock.lock();
    if (generation != g) continue;
    SleepLocked(lock, clock.NowMicros() + audio_time::MicrosFor(limit - heard));
  }
}

void PlaybackEngine::Impl::Deemphasise(std::int16_t* data, std::int64_t from, std::int64_t frames,
                                       const std::vector<FrameRange>& ranges) {
  if (frames <= 0) return;
  const std::int64_t to = from + frames;
  const auto memory = static_cast<std::int64_t>(DeemphasisFilter::kMemoryFrames);
  // The raw end of this read, for a flagged track that starts at the next one.
  const std::int64_t keep = std::min(frames, memory);
  std::vector<std::int16_t> rawTail(data + 2 * (frames - keep), data + 2 * frames);
  std::int64_t rawFrom = from;  // frames before this one in data are filtered already
  std::vector<std::int16_t> history;
  for (const FrameRange& range : ranges) {
    const std::int64_t a = std::max(range.from, from);
    const std::int64_t e = std::min(range.to, to);
    if (a >= e) continue;
    std::int16_t* at = data + 2 * (a - from);
    if (filteredTo != a) {
      // Primed on the raw audio just before, so an unflagged track runs into the flagged one
      // without a step; at a start or after a seek there is none, and the level carries on.
      const std::int64_t lo = std::max({a - memory, rawFrom});
      history.clear();
      if (lo == from && tailEnd == from) {
        const std::int64_t have = static_cast<std::int64_t>(tail.size() / 2);
        const std::int64_t want = std::min(have, memory - (a - from));
        history.assign(tail.end() - 2 * want, tail.end());
      }
      history.insert(history.end(), data + 2 * (lo - from), at);
      filter.Prime(history.data(), history.size() / 2, at);
    }
    filter.Process(at, static_cast<std::size_t>(e - a));
    filteredTo = e;
    rawFrom = e;
  }
  tail = std::move(rawTail);
  tailEnd = to;
}

PlaybackEngine::PlaybackEngine(CdDrive& drive, std::unique_ptr<AudioSink> sink, Clock& clock)
    : impl_(std::make_unique<Impl>(drive, std::move(sink), clock)) {
  impl_->roomCalls = impl_->sink->SetRoomCallback([&clock] { clock.Interrupt(); });
  impl_->thread = std::thread([this] { impl_->Run(); });
}

PlaybackEngine::~PlaybackEngine() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->quit = true;
  }
  impl_->clock.Interrupt();
  impl_->thread.join();
  impl_->sink->SetRoomCallback({});
  // The stream is left corked and empty, so nothing plays on while the sink closes.
  impl_->sink->SetPaused(true);
  impl_->sink->Flush();
}

bool PlaybackEngine::Play(int fromSector, int toSector) {
  if (fromSector < 0 || toSector <= fromSector) return false;
  std::lock_guard lock(impl_->mutex);
  impl_->end = toSector * kSectorFrames;
  impl_->StartRangeLocked(fromSector * kSectorFrames);
  impl_->PostLocked(State::Playing);
  return true;
}

void PlaybackEngine::Pause() {
  std::lock_guard lock(impl_->mutex);
  impl_->SettleLocked();
  if (impl_->state != State::Playing) return;
  impl_->held = impl_->HeardLocked();
  impl_->PostLocked(State::Paused);
}

void PlaybackEngine::Resume() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->state != State::Paused) return;
  // The rest of the range is read afresh, so an earlier short read may come out right now.
  impl_->StartRangeLocked(impl_->held);
  impl_->PostLocked(State::Playing);
}

void PlaybackEngine::Stop() {
  std::lock_guard lock(impl_->mutex);
  impl_->SettleLocked();
  if (impl_->state == State::Stopped) return;
  impl_->held = impl_->HeardLocked();
  impl_->failed = false;
  impl_->PostLocked(State::Stopped);
}

void PlaybackEngine::Seek(int sector) {
  std::lock_guard lock(impl_->mutex);
  impl_->SettleLocked();
  const std::int64_t frame = std::max(sector, 0) * kSectorFrames;
  impl_->StartRangeLocked(frame);
  State next = impl_->state;
  if (next == State::Playing && frame >= impl_->end) {
    impl_->held = impl_->end;
    next = State::Stopped;
  }
  impl_->PostLocked(next);
}

PlaybackEngine::State PlaybackEngine::GetState() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->ReachedLimitLocked() ? State::Stopped : impl_->state;
}

int PlaybackEngine::Position() const {
  return static_cast<int>(PositionFrame() / kSectorFrames);
}

std::int64_t PlaybackEngine::PositionFrame() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->HeardLocked();
}

bool PlaybackEngine::ReadFailed() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stoppedOnFailure || (impl_->failed && impl_->ReachedLimitLocked());
}

void PlaybackEngine::SetTrackTable(const CdToc& toc) {
  std::vector<FrameRange> flagged;
  for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
    const CdTrackInfo& track = toc.tracks[i];
    if (!track.audio || !track.preEmphasis) continue;
    const int end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].startSector : toc.leadOutSector;
    const FrameRange range{track.startSector * kSectorFrames, end * kSectorFrames};
    if (range.from >= range.to) continue;
    if (!flagged.empty() && flagged.back().to == range.from) {
      flagged.back().to = range.to;
    } else {
      flagged.push_back(range);
    }
  }
  std::lock_guard lock(impl_->mutex);
  impl_->flagged = std::move(flagged);
}

void PlaybackEngine::SetDeemphasis(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->deemphasis = on;
}

AudioSink& PlaybackEngine::Sink() {
  return *impl_->sink;
}
