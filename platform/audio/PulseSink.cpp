// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/PulseSink.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <vector>

#include "platform/audio/AudioTime.h"

namespace {

constexpr char kName[] = "Velmora";
constexpr int kConnectTimeoutMs = 2000;
constexpr int kRequestTimeoutMs = 1000;
// Four seconds queued in all (the device's buffer and our stream's queue together; WritableFrames
// keeps it there), asked for in steps of a second, so that neither the engine nor the server
// wakes more than about once a second for us. The server is not asked to fit its device to the
// stream (no ADJUST_LATENCY): it keeps the device buffer it gives any stream that asks nothing
// (two seconds on a null sink, as paplay gets), and its device thread wakes as seldom as for
// paplay; fitted, the device buffer halves and the server costs half as much again (measured
// beside paplay on one server; half-second steps cost as much). When a low-latency client (a
// level meter, a recorder, a call) holds the device at a few milliseconds, our own queue
// still holds the seconds, so the device never runs dry. The stall such a client seemed to
// cause came from elsewhere: a server starts a new stream only most of a second after it was
// created (see WarmUpLocked), whatever its buffer, so the stream is warmed up before it is
// used. The start buffer is small so that play, seek and resume are heard at once; after an
// underflow the server waits for it again (re-prebuffers) while the frames it still had count
// as heard in real time.
constexpr double kLatencySeconds = 4.0;
constexpr double kRequestSeconds = 1.0;
constexpr double kStartSeconds = 0.2;
constexpr double kWarmUpSeconds = 0.05;
constexpr double kTailPaddingSeconds = 0.25;
// Room for what a new stream gets at once when it takes over from silent playing (up to two
// seconds) on top of a full queue: the server drops what overflows its limit.
constexpr double kMostQueuedSeconds = kLatencySeconds + 3.0;
// How old the stream's timing may get before a refresh is asked for.
constexpr pa_usec_t kTimingRefreshUsec = 5000000;

constexpr std::uint32_t BytesOf(double seconds) {
  return static_cast<std::uint32_t>(seconds * audio_time::kSampleRate) * audio_time::kBytesPerFrame;
}

pa_volume_t WordToVolume(std::uint16_t word) {
  return static_cast<pa_volume_t>((std::uint64_t{word} * PA_VOLUME_NORM + 32767) / 65535);
}

std::uint16_t VolumeToWord(pa_volume_t volume) {
  const std::uint64_t word = (std::uint64_t{volume} * 65535 + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(word, 65535));
}

void Unref(pa_operation* op) {
  if (op) pa_operation_unref(op);
}

}  // namespace

// A wait on the main loop that a timer ends, so no request can hang the caller.
struct PulseSink::Waiter {
  PulseSink* sink;
  bool expired;
};

void PulseSink::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* w) {
  auto* waiter = static_cast<Waiter*>(w);
  waiter->expired = true;
  pa_threaded_mainloop_signal(waiter->sink->loop_, 0);
}

PulseSink::PulseSink() = default;

PulseSink::~PulseSink() {
  Close();
}

void PulseSink::Close() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

bool PulseSink::WaitLocked(bool (*done)(PulseSink&), int timeoutMs) {
  if (done(*this)) return true;
  Waiter waiter{this, false};
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeoutMs) * 1000, &OnTimer, &waiter);
  while (!done(*this) && !waiter.expired) pa_threaded_mainloop_wait(loop_);
  if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  return done(*this);
}

bool PulseSink::WaitForOperationLocked(pa_operation* op, int timeoutMs) {
  if (!op) return false;
  Waiter waiter{this, false};
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeoutMs) * 1000, &OnTimer, &waiter);
  while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !waiter.expired && !Broken()) {
    pa_threaded_mainloop_wait(loop_);
  }
  if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  const bool ok = pa_operation_get_state(op) == PA_OPERATION_DONE;
  pa_operation_unref(op);
  return ok;
}

bool PulseSink::Open(std::string& error) {
  error.clear();
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) {
    error = "cannot create a main loop";
    return false;
  }
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    error = "cannot start the main loop";
    return false;
  }
  pa_threaded_mainloop_lock(loop_);
  const auto fail = [&](const std::string& what) {
    error = what;
    if (context_ && pa_context_errno(context_) != PA_OK) {
      error += std::string(": ") + pa_strerror(pa_context_errno(context_));
    }
    pa_threaded_mainloop_unlock(loop_);
    Close();
    return false;
  };

  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, kName);
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "velmora");
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), kName, props);
  pa_proplist_free(props);
  if (!context_) return fail("cannot create a server context");
  pa_context_set_state_callback(context_, &PulseSink::OnContextState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return fail("cannot connect to the sound server");
  }
  const auto contextSettled = [](PulseSink& s) {
    const pa_context_state_t st = pa_context_get_state(s.context_);
    return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
  };
  if (!WaitLocked(contextSettled, kConnectTimeoutMs) ||
      pa_context_get_state(context_) != PA_CONTEXT_READY) {
    return fail("cannot connect to the sound server");
  }

  const pa_sample_spec spec{PA_SAMPLE_S16NE, audio_time::kSampleRate, audio_time::kChannels};
  pa_channel_map map;
  pa_channel_map_init_stereo(&map);
  stream_ = pa_stream_new(context_, kName, &spec, &map);
  if (!stream_) return fail("cannot create a stream");
  pa_stream_set_state_callback(stream_, &PulseSink::OnStreamState, this);
  pa_stream_set_underflow_callback(stream_, &PulseSink::OnUnderflow, this);
  pa_stream_set_started_callback(stream_, &PulseSink::OnStarted, this);
  pa_stream_set_write_callback(stream_, &PulseSink::OnRequest, this);
  // A move to another device (the user's choice, or a new default) changes the latency; the
  // stream plays on, and its timing is asked for afresh.
  pa_stream_set_moved_callback(stream_, &PulseSink::OnMoved, this);
  pa_buffer_attr attr;
  attr.maxlength = BytesOf(kMostQueuedSeconds);
  attr.tlength = BytesOf(kLatencySeconds);
  attr.prebuf = BytesOf(kStartSeconds);
  attr.minreq = BytesOf(kRequestSeconds);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  // Timing is interpolated here and refreshed only now and then (RefreshTimingLocked): every
  // refresh is a round trip that wakes both sides, and waking is what costs.
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_START_CORKED);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    return fail("cannot start a stream");
  }
  const auto streamSettled = [](PulseSink& s) {
    const pa_stream_state_t st = pa_stream_get_state(s.stream_);
    return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
  };
  if (!WaitLocked(streamSettled, kConnectTimeoutMs) ||
      pa_stream_get_state(stream_) != PA_STREAM_READY) {
    return fail("cannot start a stream");
  }
  streamIndex_ = pa_stream_get_index(stream_);

  // Follow the mixer: every change of our sink input refreshes the cached volume.
  pa_context_set_subscribe_callback(context_, &PulseSink::OnSubscription, this);
  Unref(pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
  Unref(pa_context_get_sink_input_info(context_, streamIndex_, &PulseSink::OnSinkInputInfo, this));
  WaitLocked([](PulseSink& s) { return s.infoArrived_; }, kRequestTimeoutMs);
  WarmUpLocked();
  pa_threaded_mainloop_unlock(loop_);
  return true;
}

void PulseSink::WarmUpLocked() {
  // A server starts a new stream only once it has fitted it into its device's timing: the
  // first sound written waits most of a second (measured: 0.45 s alone on a null sink, 0.9 s
  // beside a 20 ms recorder), and a stream that has started once starts at once after every
  // flush. So a little silence is played here, off the caller's path, until the server has
  // started it; then the stream is emptied and corked again, ready.
  const std::vector<std::int16_t> silence(
      static_cast<std::size_t>(kWarmUpSeconds * audio_time::kSampleRate) * audio_time::kChannels);
  warmedUp_ = false;
  if (pa_stream_write(stream_, silence.data(), silence.size() * sizeof(std::int16_t), nullptr, 0,
                      PA_SEEK_RELATIVE) < 0) {
    return;
  }
  Unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
  Unref(pa_stream_trigger(stream_, nullptr, nullptr));
  WaitLocked([](PulseSink& s) { return s.warmedUp_ || s.Broken(); }, kConnectTimeoutMs);
  Unref(pa_stream_cork(stream_, 1, nullptr, nullptr));
  WaitForOperationLocked(pa_stream_flush(stream_, &PulseSink::OnSuccess, this), kRequestTimeoutMs);
  prebuffering_ = true;
  RefreshTimingLocked(true);
}

void PulseSink::OnContextState(pa_context* context, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) sink->MarkBroken();
  pa_threaded_mainloop_signal(sink->loop_, 0);
}

void PulseSink::OnStreamState(pa_stream* stream, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) sink->MarkBroken();
  pa_threaded_mainloop_signal(sink->loop_, 0);
}

void PulseSink::MarkBroken() {
  broken_ = true;
  // The engine learns it on its next write; wake it for that rather than let it sleep on.
  if (roomCallback_) roomCallback_();
}

void PulseSink::OnUnderflow(pa_stream*, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  if (sink->written_ == 0 || sink->drainingSince_ >= 0) return;
  // The stream's clock stops here, but the device still holds its latency's worth: let that
  // play out in real time.
  sink->PlayedLocked();
  sink->drainingSince_ = static_cast<std::int64_t>(pa_rtclock_now());
  sink->prebuffering_ = true;
  sink->drainFrom_ = sink->lastPlayed_;
  sink->drainTo_ = sink->written_;
}

void PulseSink::OnRequest(pa_stream*, std::size_t, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  // Once the engine has nothing more to write, the server's requests are not news to it.
  if (sink->roomCallback_ && !sink->endOfData_) sink->roomCallback_();
}

bool PulseSink::SetRoomCallback(std::function<void()> wake) {
  if (!loop_) return false;
  pa_threaded_mainloop_lock(loop_);
  roomCallback_ = std::move(wake);
  pa_threaded_mainloop_unlock(loop_);
  return true;
}

void PulseSink::OnStarted(pa_stream* stream, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  sink->drainingSince_ = -1;
  sink->prebuffering_ = false;
  if (!sink->warmedUp_ && sink->written_ == 0) {
    sink->warmedUp_ = true;
    pa_threaded_mainloop_signal(sink->loop_, 0);
    return;
  }
  (void)stream;
  sink->RefreshTimingLocked(true);
}

void PulseSink::OnMoved(pa_stream*, void* self) {
  static_cast<PulseSink*>(self)->RefreshTimingLocked(true);
}

bool PulseSink::Lost() {
  return Broken();
}

void PulseSink::OnSuccess(pa_stream*, int, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseSink*>(self)->loop_, 0);
}

void PulseSink::OnVolumeSet(pa_context*, int, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  --sink->volumeOpsPending_;
}

void PulseSink::OnSubscription(pa_context* context, pa_subscription_event_type_t type,
                               std::uint32_t index, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT || kind != PA_SUBSCRIPTION_EVENT_CHANGE ||
      index != sink->streamIndex_) {
    return;
  }
  Unref(pa_context_get_sink_input_info(context, index, &PulseSink::OnSinkInputInfo, sink));
}

void PulseSink::OnSinkInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* self) {
  auto* sink = static_cast<PulseSink*>(self);
  if (eol || !info) {
    sink->infoArrived_ = true;
    pa_threaded_mainloop_signal(sink->loop_, 0);
    return;
  }
  // A reply asked for before our own change reached the server would undo it for a moment.
  if (sink->volumeOpsPending_ == 0) sink->TakeServerVolume(info->volume);
}

void PulseSink::TakeServerVolume(const pa_cvolume& volume) {
  if (volume.channels == 0) return;
  std::lock_guard lock(volumeMutex_);
  if (haveSent_ && pa_cvolume_equal(&volume, &sent_)) {
    shownLeft_ = setLeft_;
    shownRight_ = setRight_;
    return;
  }
  shownLeft_ = VolumeToWord(volume.values[0]);
  shownRight_ = VolumeToWord(volume.values[volume.channels > 1 ? 1 : 0]);
}

void PulseSink::SetVolume(std::uint16_t left, std::uint16_t right) {
  pa_cvolume volume;
  pa_cvolume_init(&volume);
  volume.channels = 2;
  volume.values[0] = WordToVolume(left);
  volume.values[1] = WordToVolume(right);
  {
    std::lock_guard lock(volumeMutex_);
    setLeft_ = shownLeft_ = left;
    setRight_ = shownRight_ = right;
    sent_ = volume;
    haveSent_ = true;
  }
  if (!loop_ || streamIndex_ == PA_INVALID_INDEX) return;
  pa_threaded_mainloop_lock(loop_);
  if (context_ && !Broken()) {
    pa_operation* op = pa_context_set_sink_input_volume(context_, streamIndex_, &volume,
                                                        &PulseSink::OnVolumeSet, this);
    if (op) {
      ++volumeOpsPending_;
      pa_operation_unref(op);
    }
  }
  pa_threaded_mainloop_unlock(loop_);
}

void PulseSink::GetVolume(std::uint16_t& left, std::uint16_t& right) {
  std::lock_guard lock(volumeMutex_);
  left = shownLeft_;
  right = shownRight_;
}

void PulseSink::RefreshTimingLocked(bool now) {
  const pa_usec_t at = pa_rtclock_now();
  if (!now && at - lastRefresh_ < kTimingRefreshUsec) return;
  lastRefresh_ = at;
  Unref(pa_stream_update_timing_info(stream_, nullptr, nullptr));
}

std::int64_t PulseSink::PlayedLocked() {
  // A stream that died plays nothing more: the position stays where its sound stopped.
  if (Broken()) return lastPlayed_;
  if (drainingSince_ >= 0) {
    const std::int64_t elapsed = static_cast<std::int64_t>(pa_rtclock_now()) - drainingSince_;
    const std::int64_t played = std::min(drainTo_, drainFrom_ + audio_time::FramesIn(elapsed));
    lastPlayed_ = std::max(lastPlayed_, played);
    return lastPlayed_;
  }
  RefreshTimingLocked(false);
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream_, &latency, &negative) == 0) {
    const std::int64_t queued =
        negative ? 0 : audio_time::FramesIn(static_cast<std::int64_t>(latency));
    // Never more than real time since the start was written: timing that reads the queue
    // short (just after a flush, or as a device wakes) must not make the position run ahead.
    const std::int64_t most =
        startedAt_ < 0
            ? 0
            : audio_time::FramesIn(static_cast<std::int64_t>(pa_rtclock_now()) - startedAt_);
    lastPlayed_ = std::max(lastPlayed_, std::clamp<std::int64_t>(written_ + padding_ - queued, 0,
                                                                 std::min(written_, most)));
  }
  return lastPlayed_;
}

std::int64_t PulseSink::PlayedFrames() {
  if (!loop_) return 0;
  pa_threaded_mainloop_lock(loop_);
  const std::int64_t played = stream_ ? PlayedLocked() : 0;
  pa_threaded_mainloop_unlock(loop_);
  return played;
}

std::size_t PulseSink::WritableFrames() {
  if (!loop_) return 0;
  pa_threaded_mainloop_lock(loop_);
  std::int64_t room = 0;
  if (!Broken() && stream_) {
    // What the server asks for to keep its buffer full; the sink's own latency (up to a
    // second more) is not ours to fill.
    const std::size_t bytes = pa_stream_writable_size(stream_);
    room = bytes == static_cast<std::size_t>(-1)
               ? 0
               : static_cast<std::int64_t>(bytes) / audio_time::kBytesPerFrame;
    // Never more queued than the target, whatever a request after a flush says.
    const std::int64_t target = BytesOf(kLatencySeconds) / audio_time::kBytesPerFrame;
    room = std::min(room, target - (written_ - PlayedLocked()));
  }
  pa_threaded_mainloop_unlock(loop_);
  return static_cast<std::size_t>(std::max<std::int64_t>(room, 0));
}

bool PulseSink::Write(const std::int16_t* samples, std::size_t frames) {
  if (!loop_) return false;
  pa_threaded_mainloop_lock(loop_);
  bool ok = false;
  if (stream_ && !Broken() && pa_stream_get_state(stream_) == PA_STREAM_READY) {
    // The first frames of a start go where the server reads next: a server that read on in
    // silence meanwhile (a device waking from suspension) would otherwise take what lies
    // behind its read point as played, and the head of the start would never sound.
    const bool start = written_ == 0;
    ok = pa_stream_write(stream_, samples, frames * audio_time::kBytesPerFrame, nullptr, 0,
                         start ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE) == 0;
    if (ok) written_ += static_cast<std::int64_t>(frames);
    if (ok && start) {
      startedAt_ = static_cast<std::int64_t>(pa_rtclock_now());
      RefreshTimingLocked(true);
    }
    endOfData_ = false;
    if (ok && wantPlaying_) CorkLocked(false);
  }
  pa_threaded_mainloop_unlock(loop_);
  return ok;
}

void PulseSink::Flush() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_ && !Broken()) {
    // Corked first: a playing stream flushed underruns, and the server's remix of its device
    // buffer then drops the head of what comes next. Write uncorks once the start is queued.
    if (pa_stream_is_corked(stream_) == 0) {
      WaitForOperationLocked(pa_stream_cork(stream_, 1, &PulseSink::OnSuccess, this),
                             kRequestTimeoutMs);
    }
    WaitForOperationLocked(pa_stream_flush(stream_, &PulseSink::OnSuccess, this),
                           kRequestTimeoutMs);
  }
  written_ = 0;
  lastPlayed_ = 0;
  startedAt_ = -1;
  drainingSince_ = -1;
  prebuffering_ = true;
  endOfData_ = false;
  padding_ = 0;
  if (stream_ && !Broken()) RefreshTimingLocked(true);
  pa_threaded_mainloop_unlock(loop_);
}

void PulseSink::CorkLocked(bool cork) {
  if (stream_ && !Broken() && pa_stream_is_corked(stream_) != (cork ? 1 : 0)) {
    Unref(pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr));
    RefreshTimingLocked(true);
  }
}

void PulseSink::SetPaused(bool paused) {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  // An empty stream uncorked loses the start of what comes next, so the uncork waits for data.
  wantPlaying_ = !paused;
  // The end of a range is paused without a flush once its position has reached the end; a
  // server whose latency reads short (PipeWire's by a few tens of milliseconds) still holds
  // the last of it, so the tail plays out rather than being corked away.
  const bool tailPlaying = paused && endOfData_;
  if ((paused || written_ > 0) && !tailPlaying) CorkLocked(paused);
  pa_threaded_mainloop_unlock(loop_);
}

std::size_t PulseSink::WriteStepFrames() {
  return BytesOf(kRequestSeconds) / audio_time::kBytesPerFrame;
}

void PulseSink::EndOfData() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  endOfData_ = true;
  // A server that plays in fixed quanta (PipeWire) drops the part of the last one that the
  // data does not fill; silence behind the end carries the last frames through. It does not
  // count as written, so the position still ends on the last real frame.
  if (stream_ && !Broken() && padding_ == 0 && written_ > 0) {
    const std::vector<std::int16_t> silence(
        static_cast<std::size_t>(kTailPaddingSeconds * audio_time::kSampleRate) *
        audio_time::kChannels);
    if (pa_stream_write(stream_, silence.data(), silence.size() * sizeof(std::int16_t), nullptr, 0,
                        PA_SEEK_RELATIVE) == 0) {
      padding_ = static_cast<std::int64_t>(silence.size() / audio_time::kChannels);
    }
  }
  // Only a stream still waiting for its start buffer needs the push; each one costs a round
  // trip.
  if (stream_ && !Broken() && prebuffering_ && written_ > 0) {
    Unref(pa_stream_trigger(stream_, nullptr, nullptr));
    prebuffering_ = false;
  }
  pa_threaded_mainloop_unlock(loop_);
}
