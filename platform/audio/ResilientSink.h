// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/ClockPacer.h"

class Clock;

// A sound output that keeps real time whatever happens underneath. Real outputs (the sound
// server, an ALSA device) come and go; while none is up, the frames are paced by the clock as
// the null sink paces them, so the engine and the device above always see a sink that plays:
// the position moves, ranges end on time, and nothing waits for a server.
//
// A worker thread opens the first output that works, in the order given: at once, then about
// once a second while none is up and something plays (every few seconds while nothing does). The
// live one is watched on every call and position reading (and by the worker now and then), and
// given up when it fails (Lost) or when its position stands still for a few seconds while it
// holds sound or takes none (a server that stopped answering). The frames written and
// not yet heard are kept, so an output that comes up (first connection or a later one) starts with
// the frames due at that moment: sound joins at the position playback has reached, never from where
// an old buffer was cut. The engine's thread takes a new output over on its next call; the UI
// thread never waits for a connection. A start is heard from its first frame rather than joined
// late: one made before the first attempt has ended (a program that plays as it starts) stands
// at its first frame until the output found takes it over or none is found, for a few seconds at
// most. So does a later start or resume made while no output is up but one may open (a server
// back while nothing played): an attempt is made at once, and if it finds nothing the time runs
// from the start, as if nothing had been waited for.
//
// Contract as AudioSink; Open always succeeds. The clock must outlive the sink. Outputs are
// opened and destroyed on the worker thread, never on a caller's (closing a stream may wait
// on its server), the sink's own destruction included.
class ResilientSink : public AudioSink {
 public:
  struct Output {
    const char* name;
    // A new output, not opened yet; null, with the reason in error, when there is none here.
    std::function<std::unique_ptr<AudioSink>(std::string& error)> make;
    // A cheap look whether make could open now; retries skip the output while it says no
    // (the first attempt always makes it, so it says why). Empty: always try.
    std::function<bool()> mayOpen = {};
  };

  // trouble: why the output asked for is not first in outputs (empty when it is); with
  // preferFirst, a first connection that is not to outputs[0] says so on stderr. With
  // connectLater the first attempt waits for Connect (playback keeps real time meanwhile).
  ResilientSink(std::vector<Output> outputs, Clock& clock, bool preferFirst, std::string trouble,
                bool connectLater = false);
  ~ResilientSink() override;
  ResilientSink(const ResilientSink&) = delete;
  ResilientSink& operator=(const ResilientSink&) = delete;

  bool Open(std::string& error) override;
  // The live (or just connected) output's name; "null" while playing silently.
  const char* Name() const override;
  bool Write(const std::int16_t* samples, std::size_t frames) override;
  std::int64_t PlayedFrames() override;
  void Flush() override;
  void SetPaused(bool paused) override;
  void SetVolume(std::uint16_t left, std::uint16_t right) override;
  void GetVolume(std::uint16_t& left, std::uint16_t& right) override;
  std::size_t WritableFrames() override;
  void Connect() override;
  std::size_t WriteStepFrames() override;
  bool SetRoomCallback(std::function<void()> wake) override;
  void EndOfData() override;
  std::string AwaitFirstAttempt(int timeoutMs) override;

  // Frames kept for a hand-over (written, not yet heard); for tests of the memory bound.
  std::size_t KeptFrames() const;

 private:
  void Worker();
  std::unique_ptr<AudioSink> TryOutputs(bool retry, const char*& name, std::string& why);
  void AnnounceFirst(const char* name, const std::string& why);
  // The live output for a call from the engine's thread, taking a new one over first.
  std::shared_ptr<AudioSink> LiveForEngine();
  std::int64_t HeardLocked();
  // Gives up a live output that failed or hung; returns the frames heard.
  std::int64_t WatchLocked();
  // lost: the output went (its position stays where its sound stopped); else it hung.
  void FallBackLocked(bool lost);
  void TrimLocked();
  // The pacer stands still while paused, and while a start waits for the first attempt.
  void PaceLocked();
  void EndFirstWaitLocked();
  // A start or resume while no output is up, and one may open, waits for an attempt made at once.
  bool MayWaitForAttemptLocked() const;
  bool AnOutputMayOpen() const;
  void BeginStartWaitLocked();
  // fromTheStart: the attempt found nothing, and the silent time runs from the start.
  void EndStartWaitLocked(bool fromTheStart);
  void Recycle(std::vector<std::int16_t>&& chunk);

  const std::vector<Output> outputs_;
  Clock& clock_;
  const bool preferFirst_;
  const std::string trouble_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ClockPacer pacer_;  // the time while no output is live
  std::shared_ptr<AudioSink> live_;
  std::unique_ptr<AudioSink> pending_;  // connected, waiting for the engine's thread
  std::vector<std::shared_ptr<AudioSink>> retired_;
  std::atomic<const char*> name_{"null"};
  std::int64_t written_ = 0;    // frames since the last flush
  std::int64_t liveBase_ = 0;   // the frame the live output's first frame is
  std::int64_t lastHeard_ = 0;  // never goes back between flushes
  // The live output's position as last seen to move (or to start, or while paused), and when:
  // where a hang is timed from, and a loss dated from.
  std::int64_t stillHeard_ = -1;  // -1: not seen yet; it started at liveBase_
  std::int64_t stillSince_ = 0;
  bool refused_ = false;  // the live output had next to no room when the engine last asked
  // Frames [keptFrom_, written_), as written (so a trim drops whole writes, copying nothing).
  std::deque<std::vector<std::int16_t>> kept_;
  std::int64_t keptFrom_ = 0;
  std::vector<std::vector<std::int16_t>> spare_;  // chunks trimmed off, for reuse
  bool paused_ = false;
  bool endOfData_ = false;
  std::function<void()> wake_;
  std::uint16_t left_ = 65535;
  std::uint16_t right_ = 65535;
  bool firstAttemptDone_ = false;
  bool firstWait_ = true;            // frames written wait for the first attempt's output
  std::int64_t firstWaitFrom_ = -1;  // when the first of them was written
  std::string firstWarning_;
  bool startWait_ = false;          // a later start waits for the attempt made for it
  std::int64_t startWaitFrom_ = 0;  // when it was made
  std::int64_t startHeard_ = 0;     // the frame it starts from
  bool tryNow_ = false;             // the worker tries at once, whenever it last tried
  bool connecting_ = true;          // false until Connect when made with connectLater
  bool quit_ = false;
  std::thread worker_;
};
