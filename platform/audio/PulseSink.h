// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/audio/AudioSink.h"

// Output to the sound server (PulseAudio, or PipeWire's PulseAudio service) through one
// playback stream named "Velmora", driven by libpulse's threaded main loop.
//
// The stream keeps about four seconds queued, asked for in steps of a second (the figures and
// why are in PulseSink.cpp). Room is what the server asks for; the position comes from the
// stream's interpolated timing (written frames less the latency), read without waiting on the
// server. A new stream is warmed up in Open, so the server starts it at once when sound
// comes (it would keep a fresh one waiting most of a second). Flush drops the
// server-side buffer, so stop, pause and seek are heard at once. When the context or the
// stream fails the sink is Lost: its position stays where the sound stopped and writes are
// refused (ResilientSink takes over from there).
//
// The volume is the stream's own (the sink-input volume the system mixer shows): SetVolume
// sends it per channel, GetVolume answers from a copy kept up to date by a subscription to
// sink-input changes. A volume the server still reports as we sent it reads back as the exact
// words last set; anything else (the mixer moved it) reads back converted.
// Contract as AudioSink; the caller must not hold the main loop's lock.
class PulseSink : public AudioSink {
 public:
  PulseSink();
  ~PulseSink() override;
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  // Connects (without starting a server) and creates the stream, corked; gives up after a
  // couple of seconds.
  bool Open(std::string& error) override;
  const char* Name() const override { return "pulse"; }
  bool Write(const std::int16_t* samples, std::size_t frames) override;
  std::int64_t PlayedFrames() override;
  void Flush() override;
  void SetPaused(bool paused) override;
  void SetVolume(std::uint16_t left, std::uint16_t right) override;
  void GetVolume(std::uint16_t& left, std::uint16_t& right) override;
  std::size_t WritableFrames() override;
  std::size_t WriteStepFrames() override;
  bool SetRoomCallback(std::function<void()> wake) override;
  void EndOfData() override;
  bool Lost() override;

  // The stream's sink-input index on the server (for tests and diagnostics).
  std::uint32_t SinkInputIndex() const { return streamIndex_; }

 private:
  struct Waiter;

  bool Broken() const { return broken_.load(); }
  void MarkBroken();
  bool WaitLocked(bool (*done)(PulseSink&), int timeoutMs);
  bool WaitForOperationLocked(pa_operation* op, int timeoutMs);
  std::int64_t PlayedLocked();
  void CorkLocked(bool cork);
  void WarmUpLocked();
  void RefreshTimingLocked(bool now);
  void Close();
  void TakeServerVolume(const pa_cvolume& volume);

  static void OnTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                      void* waiter);
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnUnderflow(pa_stream* stream, void* self);
  static void OnStarted(pa_stream* stream, void* self);
  static void OnMoved(pa_stream* stream, void* self);
  static void OnRequest(pa_stream* stream, std::size_t bytes, void* self);
  static void OnSuccess(pa_stream* stream, int success, void* self);
  static void OnVolumeSet(pa_context* context, int success, void* self);
  static void OnSubscription(pa_context* context, pa_subscription_event_type_t type,
                             std::uint32_t index, void* self);
  static void OnSinkInputInfo(pa_context* context, const pa_sink_input_info* info, int eol,
                              void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::atomic<std::uint32_t> streamIndex_{PA_INVALID_INDEX};
  std::atomic<bool> broken_{false};

  // Under the main loop's lock.
  std::int64_t written_ = 0;     // frames since the last flush
  std::int64_t lastPlayed_ = 0;  // never goes back between flushes
  std::int64_t padding_ = 0;     // silence written behind the end of the data
  std::int64_t startedAt_ = -1;  // when the first frames since the flush were written
  // After the stream ran dry, its timing stands still while the device plays out its latency;
  // from drainingSince_ (the real-time clock) the position runs on from drainFrom_ to drainTo_.
  std::int64_t drainingSince_ = -1;
  std::int64_t drainFrom_ = 0;
  std::int64_t drainTo_ = 0;
  bool wantPlaying_ = false;
  bool prebuffering_ = true;  // flushed or ran dry: waits for a start buffer before playing
  bool endOfData_ = false;
  bool warmedUp_ = true;  // false only while Open waits for the first start
  std::function<void()> roomCallback_;
  pa_usec_t lastRefresh_ = 0;
  int volumeOpsPending_ = 0;
  bool infoArrived_ = false;

  // The volume, under its own lock so GetVolume never touches the main loop.
  std::mutex volumeMutex_;
  std::uint16_t setLeft_ = 65535;
  std::uint16_t setRight_ = 65535;
  pa_cvolume sent_{};
  bool haveSent_ = false;
  std::uint16_t shownLeft_ = 65535;
  std::uint16_t shownRight_ = 65535;
};
