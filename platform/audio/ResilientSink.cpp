// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/ResilientSink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/audio/AudioTime.h"
#include "platform/audio/Clock.h"

namespace {

using namespace std::chrono_literals;

// While silent: two seconds of room, and the engine woken twice a second (it waits for room
// with a second's slack, trusting a sink with room calls to wake it); each wake of either
// thread costs about what the pacing does, so the fewer the better.
constexpr std::int64_t kSilentBufferFrames = 2 * audio_time::kSampleRate;
constexpr auto kSilentTick = 500ms;
constexpr auto kRetryEvery = 1000ms;
// While nothing plays, a machine without any sound output is not asked every second.
constexpr auto kIdleRetryEvery = 5000ms;
// While an output is live, every call of the engine's (it wakes every second or two while it
// plays) and every reading of the position watches it; the worker looks in only now and then
// besides, so that a playing machine is not woken once more a second for it.
constexpr auto kLiveWatchTick = 5000ms;
// An output given up while the engine's thread is inside a call on it is destroyed once the
// call is over.
constexpr auto kRetiredTick = 20ms;
// A live output whose position stands still this long while it holds this much unplayed
// sound, or while it has played nearly all it holds and asks for less than that, has stopped
// answering (a server that stops answering may run its position on to the last frame written).
constexpr std::int64_t kHungMicros = 3000000;
constexpr std::int64_t kHungQueuedFrames = audio_time::kSampleRate / 4;
// More than any output keeps; only a broken position could make the kept frames grow past it.
constexpr std::int64_t kMostKeptFrames = 10 * audio_time::kSampleRate;
constexpr std::size_t kSpareChunks = 2;
// The longest a start waits for the first attempt: connecting and the server's start of a new
// stream take up to a second or so beside a low-latency client; a server that hangs longer is
// played past silently, and joined at the frame due once it answers.
constexpr std::int64_t kFirstWaitMicros = 3000000;

const char kNothingOpened[] = "velmora: no sound device or server; playing silently";

}  // namespace

ResilientSink::ResilientSink(std::vector<Output> outputs, Clock& clock, bool preferFirst,
                             std::string trouble, bool connectLater)
    : outputs_(std::move(outputs)),
      clock_(clock),
      preferFirst_(preferFirst),
      trouble_(std::move(trouble)),
      pacer_(clock, kSilentBufferFrames),
      connecting_(!connectLater) {
  worker_ = std::thread([this] { Worker(); });
}

ResilientSink::~ResilientSink() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool ResilientSink::Open(std::string& error) {
  error.clear();
  return true;
}

const char* ResilientSink::Name() const {
  return name_.load();
}

std::unique_ptr<AudioSink> ResilientSink::TryOutputs(bool retry, const char*& name,
                                                     std::string& why) {
  for (const Output& output : outputs_) {
    if (retry && output.mayOpen && !output.mayOpen()) continue;
    std::string error;
    std::unique_ptr<AudioSink> sink = output.make(error);
    if (sink && sink->Open(error)) {
      name = output.name;
      return sink;
    }
    if (why.empty()) why = std::string("cannot use ") + output.name + " (" + error + ")";
  }
  return nullptr;
}

void ResilientSink::AnnounceFirst(const char* name, const std::string& why) {
  std::string line;
  if (!name) {
    line = kNothingOpened;
  } else if (preferFirst_ && name != outputs_.front().name) {
    line = "velmora: " + why + "; using " + name;
  } else if (!trouble_.empty()) {
    line = "velmora: " + trouble_ + "; using " + name;
  }
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  firstWarning_ = line;
  firstAttemptDone_ = true;
  if (!name) EndFirstWaitLocked();
  changed_.notify_all();
}

void ResilientSink::Connect() {
  {
    std::lock_guard lock(mutex_);
    connecting_ = true;
  }
  changed_.notify_all();
}

void ResilientSink::Worker() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return connecting_ || quit_; });
  auto lastTry = std::chrono::steady_clock::now() - kIdleRetryEvery;
  while (!quit_) {
    std::vector<std::shared_ptr<AudioSink>> dead;
    // A given-up output can no longer be taken, so a count of one stays one.
    for (std::shared_ptr<AudioSink>& out : retired_) {
      if (out.use_count() == 1) dead.push_back(std::move(out));
    }
    std::erase(retired_, nullptr);
    if (pending_ && pending_->Lost()) {
      dead.push_back(std::move(pending_));
      name_ = "null";
      EndFirstWaitLocked();
    }
    if (!dead.empty()) {
      lock.unlock();
      dead.clear();  // closing a stream may take a round trip
      lock.lock();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    const bool playing = !paused_ && written_ > 0;
    if (!live_ && !pending_ &&
        (tryNow_ || now >= lastTry + (playing ? kRetryEvery : kIdleRetryEvery))) {
      lastTry = now;
      tryNow_ = false;
      const bool retry = firstAttemptDone_;
      lock.unlock();
      const char* name = nullptr;
      std::string why;
      std::unique_ptr<AudioSink> got = TryOutputs(retry, name, why);
      lock.lock();
      if (!firstAttemptDone_) AnnounceFirst(name, why);
      if (!got) EndStartWaitLocked(true);
      if (got) {
        pending_ = std::move(got);
        name_ = name;
        if (pending_) pending_->SetVolume(left_, right_);
        if (wake_) wake_();  // the engine takes it over on its next call
      }
      continue;
    }
    WatchLocked();
    // The engine waits on the clock with a second's slack for room calls; silent room comes
    // by the clock, so say it here.
    if (!live_ && wake_ && !paused_ && written_ > 0) wake_();
    changed_.wait_for(lock, !retired_.empty() ? kRetiredTick
                            : live_           ? kLiveWatchTick
                                              : kSilentTick);
  }
  // No call is under way now: the outputs left go here, not on the thread destroying the sink.
  std::vector<std::shared_ptr<AudioSink>> left = std::move(retired_);
  left.push_back(std::move(live_));
  left.emplace_back(std::move(pending_));
  lock.unlock();
}

std::shared_ptr<AudioSink> ResilientSink::LiveForEngine() {
  std::unique_lock lock(mutex_);
  WatchLocked();
  if (live_ || !pending_) return live_;
  // The new output starts with what is due now; until it plays, the position waits there.
  const std::int64_t heard = HeardLocked();
  live_ = std::shared_ptr<AudioSink>(std::move(pending_));
  liveBase_ = heard;
  refused_ = false;
  EndFirstWaitLocked();
  startWait_ = false;
  PaceLocked();  // the pacer runs again for whenever this output goes
  stillHeard_ = -1;
  stillSince_ = clock_.NowMicros();
  std::vector<std::int16_t> due;
  std::int64_t at = keptFrom_;
  for (const std::vector<std::int16_t>& chunk : kept_) {
    const auto frames = static_cast<std::int64_t>(chunk.size() / 2);
    const std::int64_t skip = std::clamp<std::int64_t>(heard - at, 0, frames);
    due.insert(due.end(), chunk.begin() + 2 * skip, chunk.end());
    at += frames;
  }
  std::shared_ptr<AudioSink> live = live_;
  const bool paused = paused_;
  const bool ended = endOfData_;
  const std::function<void()> wake = wake_;
  lock.unlock();
  live->SetRoomCallback(wake);
  live->SetPaused(paused);
  if (!due.empty()) live->Write(due.data(), due.size() / 2);
  if (ended) live->EndOfData();
  return live;
}

void ResilientSink::PaceLocked() {
  pacer_.SetPaused(paused_ || firstWait_ || startWait_);
}

bool ResilientSink::MayWaitForAttemptLocked() const {
  return !live_ && !pending_ && !paused_ && !startWait_ && !firstWait_ && firstAttemptDone_ &&
         connecting_;
}

bool ResilientSink::AnOutputMayOpen() const {
  for (const Output& output : outputs_) {
    if (!output.mayOpen || output.mayOpen()) return true;
  }
  return false;
}

void ResilientSink::BeginStartWaitLocked() {
  startWait_ = true;
  startWaitFrom_ = clock_.NowMicros();
  startHeard_ = HeardLocked();
  PaceLocked();
  tryNow_ = true;
  changed_.notify_all();
}

void ResilientSink::EndStartWaitLocked(bool fromTheStart) {
  if (!startWait_) return;
  startWait_ = false;
  PaceLocked();
  // Nothing came up: the sound would have been silent from the start on, so the time runs
  // from then, as if no attempt had been waited for. A hang that outlasted the wait runs on
  // from now.
  if (fromTheStart) pacer_.Rebase(startHeard_, written_, startWaitFrom_);
}

void ResilientSink::EndFirstWaitLocked() {
  if (!firstWait_) return;
  firstWait_ = false;
  PaceLocked();
}

std::int64_t ResilientSink::HeardLocked() {
  if (firstWait_ && firstWaitFrom_ >= 0 && clock_.NowMicros() - firstWaitFrom_ >= kFirstWaitMicros)
    EndFirstWaitLocked();
  if (startWait_ && clock_.NowMicros() - startWaitFrom_ >= kFirstWaitMicros)
    EndStartWaitLocked(false);
  const std::int64_t heard =
      live_ ? liveBase_ + std::max<std::int64_t>(live_->PlayedFrames(), 0) : pacer_.PlayedFrames();
  lastHeard_ = std::max(lastHeard_, std::clamp<std::int64_t>(heard, 0, written_));
  return lastHeard_;
}

std::int64_t ResilientSink::WatchLocked() {
  if (!live_) return HeardLocked();
  if (live_->Lost()) {
    FallBackLocked(true);
    return HeardLocked();
  }
  const std::int64_t now = clock_.NowMicros();
  const std::int64_t heard = HeardLocked();
  const bool holds = written_ - heard >= kHungQueuedFrames;
  const bool refuses = refused_ && !endOfData_;
  if (paused_ || heard != stillHeard_ || !(holds || refuses)) {
    stillHeard_ = heard;
    stillSince_ = now;
    return heard;
  }
  if (now - stillSince_ > kHungMicros) FallBackLocked(false);
  return HeardLocked();
}

void ResilientSink::FallBackLocked(bool lost) {
  // Where the sound stopped, the clock takes over: the kept frames play on silently. A hung
  // output held its sound until now. A lost one played on from where it was last seen to move
  // until its sound stopped, however long before it was noticed (nobody need read the
  // position, and the engine looks in only every second or two), so the clock runs from then.
  const std::int64_t heard = HeardLocked();
  if (lost && !paused_) {
    pacer_.Rebase(stillHeard_ >= 0 ? stillHeard_ : liveBase_, written_, stillSince_);
  } else {
    pacer_.Rebase(heard, written_, clock_.NowMicros());
  }
  retired_.push_back(std::move(live_));
  live_.reset();
  name_ = "null";
  changed_.notify_all();
}

void ResilientSink::TrimLocked() {
  const std::int64_t keepFrom = std::max(HeardLocked(), written_ - kMostKeptFrames);
  while (!kept_.empty()) {
    const auto frames = static_cast<std::int64_t>(kept_.front().size() / 2);
    if (keptFrom_ + frames > keepFrom) break;
    keptFrom_ += frames;
    Recycle(std::move(kept_.front()));
    kept_.pop_front();
  }
}

void ResilientSink::Recycle(std::vector<std::int16_t>&& chunk) {
  // A few chunks are kept for the next writes: a fresh allocation of this size would come as
  // new pages from the system, each faulted in as the samples are copied.
  if (spare_.size() < kSpareChunks) spare_.push_back(std::move(chunk));
}

bool ResilientSink::Write(const std::int16_t* samples, std::size_t frames) {
  std::shared_ptr<AudioSink> live = LiveForEngine();
  bool toLive = false;
  const bool mayWait = [this] {
    std::lock_guard lock(mutex_);
    return written_ == 0 && MayWaitForAttemptLocked();
  }();
  // Asked outside the lock: a look at a socket or a folder, on the engine's thread.
  const bool mayOpen = mayWait && AnOutputMayOpen();
  {
    std::lock_guard lock(mutex_);
    if (mayOpen && written_ == 0 && MayWaitForAttemptLocked()) BeginStartWaitLocked();
    if (spare_.empty()) {
      kept_.emplace_back(samples, samples + 2 * frames);
    } else {
      kept_.push_back(std::move(spare_.back()));
      spare_.pop_back();
      kept_.back().assign(samples, samples + 2 * frames);
    }
    if (firstWait_ && firstWaitFrom_ < 0) {
      firstWaitFrom_ = clock_.NowMicros();
      PaceLocked();
    }
    written_ += static_cast<std::int64_t>(frames);
    endOfData_ = false;
    toLive = live && live == live_;
    if (!live_) pacer_.Wrote(static_cast<std::int64_t>(frames));
    TrimLocked();
  }
  // A write the output refuses is noticed as Lost on the next call.
  if (toLive) live->Write(samples, frames);
  return true;
}

std::int64_t ResilientSink::PlayedFrames() {
  std::lock_guard lock(mutex_);
  // Watching reads the position already; each reading of a live output takes its lock.
  return WatchLocked();
}

void ResilientSink::Flush() {
  std::shared_ptr<AudioSink> live = LiveForEngine();
  if (live) live->Flush();
  std::lock_guard lock(mutex_);
  written_ = 0;
  liveBase_ = 0;
  lastHeard_ = 0;
  stillHeard_ = -1;
  stillSince_ = clock_.NowMicros();
  refused_ = false;
  for (std::vector<std::int16_t>& chunk : kept_) Recycle(std::move(chunk));
  kept_.clear();
  keptFrom_ = 0;
  endOfData_ = false;
  startWait_ = false;
  pacer_.Flush();
  PaceLocked();
}

void ResilientSink::SetPaused(bool paused) {
  std::shared_ptr<AudioSink> live = LiveForEngine();
  const bool mayWait = [&] {
    std::lock_guard lock(mutex_);
    return !paused && paused_ && written_ > 0;
  }();
  const bool mayOpen = mayWait && AnOutputMayOpen();
  {
    std::lock_guard lock(mutex_);
    const bool resumes = paused_ && !paused;
    paused_ = paused;
    if (resumes && mayOpen && MayWaitForAttemptLocked()) BeginStartWaitLocked();
    PaceLocked();
  }
  changed_.notify_all();  // playing again: the worker retries sooner
  if (live) live->SetPaused(paused);
}

void ResilientSink::SetVolume(std::uint16_t left, std::uint16_t right) {
  std::lock_guard lock(mutex_);
  left_ = left;
  right_ = right;
  if (live_) live_->SetVolume(left, right);
  if (pending_) pending_->SetVolume(left, right);
}

void ResilientSink::GetVolume(std::uint16_t& left, std::uint16_t& right) {
  std::lock_guard lock(mutex_);
  // What the mixer last showed stays the volume while no output is up, and is what a new
  // stream starts with.
  if (live_) {
    live_->GetVolume(left_, right_);
  } else if (pending_) {
    pending_->GetVolume(left_, right_);
  }
  left = left_;
  right = right_;
}

std::size_t ResilientSink::WritableFrames() {
  std::shared_ptr<AudioSink> live = LiveForEngine();
  if (live) {
    const std::size_t room = live->WritableFrames();
    std::lock_guard lock(mutex_);
    // A healthy output that has played nearly all it holds asks for far more than this.
    if (live == live_) refused_ = room < static_cast<std::size_t>(kHungQueuedFrames);
    return room;
  }
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::max<std::int64_t>(pacer_.RoomFrames(), 0));
}

std::size_t ResilientSink::WriteStepFrames() {
  std::lock_guard lock(mutex_);
  return live_ ? live_->WriteStepFrames() : 0;
}

bool ResilientSink::SetRoomCallback(std::function<void()> wake) {
  std::shared_ptr<AudioSink> live;
  {
    std::lock_guard lock(mutex_);
    wake_ = wake;
    live = live_;
  }
  if (live) live->SetRoomCallback(std::move(wake));
  return true;
}

void ResilientSink::EndOfData() {
  std::shared_ptr<AudioSink> live = LiveForEngine();
  {
    std::lock_guard lock(mutex_);
    endOfData_ = true;
  }
  if (live) live->EndOfData();
}

std::string ResilientSink::AwaitFirstAttempt(int timeoutMs) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [this] { return firstAttemptDone_; });
  return firstWarning_;
}

std::size_t ResilientSink::KeptFrames() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(written_ - keptFrom_);
}
