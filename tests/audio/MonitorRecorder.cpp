// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/MonitorRecorder.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <thread>

namespace {

// Captures a PulseAudio source on the library's own mainloop thread and works out afterwards when
// each frame was heard. Start connects a context and then a stream, polling until both are ready;
// from then on OnRead appends samples and logs one arrival per piece. Stop takes everything down
// and leaves the samples and arrivals in place, which TimeOf, FrameAt and Save then read without a
// lock. The mainloop lock guards the PulseAudio objects, while mutex_ guards the samples so that
// Received can count them during recording.
constexpr int kRate = 44100;
// Arrivals after a frame that bound its time; more would reach past a skip in the monitor.
constexpr std::size_t kBoundingArrivals = 8;

// Call it with the mainloop lock held; it returns with the lock held whether done came true or
// five seconds ran out. The lock is let go during each sleep, since the loop thread needs it to
// move the connection on.
bool WaitFor(pa_threaded_mainloop* loop, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    pa_threaded_mainloop_unlock(loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pa_threaded_mainloop_lock(loop);
  }
  return true;
}

}  // namespace

MonitorRecorder::~MonitorRecorder() {
  Stop();
}

void MonitorRecorder::OnState(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<MonitorRecorder*>(self)->loop_, 0);
}

void MonitorRecorder::OnStreamState(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<MonitorRecorder*>(self)->loop_, 0);
}

void MonitorRecorder::OnRead(pa_stream* stream, std::size_t, void* self) {
  auto* r = static_cast<MonitorRecorder*>(self);
  // Taken once, before the loop, so pieces drained in the same callback share one arrival time and
  // copying does not make the later ones look late.
  const auto now = Clock::now();
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    if (r->mode_ == Mode::Record) {
      std::lock_guard lock(r->mutex_);
      const std::size_t samples = bytes / sizeof(std::int16_t);
      if (data) {
        const auto* s = static_cast<const std::int16_t*>(data);
        r->samples_.insert(r->samples_.end(), s, s + samples);
      } else {
        r->samples_.resize(r->samples_.size() + samples, 0);  // a hole: silence
      }
      // endFrame is the running total after this piece, so the list stays sorted, as the binary
      // search in SecondsOf needs. A first piece of 3528 bytes is 1764 samples and ends at frame
      // 882.
      r->arrivals_.push_back({static_cast<std::int64_t>(r->samples_.size() / 2), now});
    }
    pa_stream_drop(stream);
  }
}

// A failure returns with the loop, and whatever else was made, still in the members; Stop or the
// destructor releases them. Each return after the lock was taken has to unlock it first.
bool MonitorRecorder::Start(const std::string& source, Mode mode, int latencyMs, bool holdDevice,
                            bool corked, std::string& why) {
  mode_ = mode;
  loop_ = pa_threaded_mainloop_new();
  if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
    why = "no main loop";
    return false;
  }
  pa_threaded_mainloop_lock(loop_);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "velmora-test-monitor");
  pa_context_set_state_callback(context_, &OnState, this);
  pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
  // A failed or ended context also finishes the wait, so a refused connection does not cost five
  // seconds; the state is therefore checked again below.
  const bool ready = WaitFor(loop_, [this] {
    const auto st = pa_context_get_state(context_);
    return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
  });
  if (!ready || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    pa_threaded_mainloop_unlock(loop_);
    why = "the monitor client cannot connect";
    return false;
  }
  pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // Bytes per piece, at 4 bytes a stereo frame: 20 ms gives 20 * 44100 / 1000 = 882 frames, or
  // 3528 bytes. Multiplying by 4 last keeps it to whole frames: 25 ms gives 1102 frames, not
  // 1102.5.
  attr.fragsize =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(latencyMs) * kRate / 1000 * 4);
  // Asked for without ADJUST_LATENCY, the size of a piece is no latency asked of the device.
  auto flags = static_cast<pa_stream_flags_t>((holdDevice ? PA_STREAM_ADJUST_LATENCY : 0) |
                                              (corked ? PA_STREAM_START_CORKED : 0));
  if (mode == Mode::PeakMeter) {
    // As a mixer's level meter: one float a peak, 25 peaks a second.
    spec = pa_sample_spec{PA_SAMPLE_FLOAT32NE, 25, 1};
    // Replaces the size worked out from latencyMs, which has no effect in this mode.
    attr.fragsize = sizeof(float);
    flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_ADJUST_LATENCY |
                                           PA_STREAM_PEAK_DETECT | PA_STREAM_DONT_MOVE);
  }
  stream_ =
      pa_stream_new(context_, mode == Mode::PeakMeter ? "Peak meter" : "Monitor", &spec, nullptr);
  // The callbacks go in before the connect, so no state change or first piece can slip by unseen.
  pa_stream_set_state_callback(stream_, &OnStreamState, this);
  pa_stream_set_read_callback(stream_, &OnRead, this);
  pa_stream_connect_record(stream_, source.c_str(), &attr, flags);
  const bool streaming = WaitFor(loop_, [this] {
    const auto st = pa_stream_get_state(stream_);
    return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
  });
  const bool ok = streaming && pa_stream_get_state(stream_) == PA_STREAM_READY;
  pa_threaded_mainloop_unlock(loop_);
  if (!ok) why = "the monitor stream did not start";
  return ok;
}

void MonitorRecorder::Uncork() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_) {
    // The operation is not waited for: the call may return before the server has started the flow.
    if (pa_operation* op = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(op);
  }
  pa_threaded_mainloop_unlock(loop_);
}

// Does nothing without a loop, so the destructor can follow an explicit Stop. The read callback is
// removed first, then the stream goes before the context it belongs to.
void MonitorRecorder::Stop() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_) {
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  // Stopping the loop waits for its thread, which may itself need the lock, so the lock must be
  // released first.
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

std::int64_t MonitorRecorder::Received() {
  std::lock_guard lock(mutex_);
  return static_cast<std::int64_t>(samples_.size() / 2);
}

// Each arrival at or after the frame gives a latest possible time for it, and the smallest wins
// because a late callback only adds delay. For frame 441, a piece ending at 882 that came at
// 10.030 s gives 10.020; the next, ending at 1764 at 10.045 s, gives 10.015, which is returned.
// With no arrivals the result is the largest double.
double MonitorRecorder::SecondsOf(std::int64_t frame) const {
  const auto first =
      std::lower_bound(arrivals_.begin(), arrivals_.end(), frame,
                       [](const Arrival& a, std::int64_t f) { return a.endFrame < f; });
  double best = std::numeric_limits<double>::max();
  std::size_t n = 0;
  for (auto it = first; it != arrivals_.end() && n < kBoundingArrivals; ++it, ++n) {
    const double at = std::chrono::duration<double>(it->at.time_since_epoch()).count();
    best = std::min(best, at - static_cast<double>(it->endFrame - frame) / kRate);
  }
  if (n == 0 && !arrivals_.empty()) {  // after the last arrival: extrapolate from it
    const Arrival& a = arrivals_.back();
    best = std::chrono::duration<double>(a.at.time_since_epoch()).count() +
           static_cast<double>(frame - a.endFrame) / kRate;
  }
  return best;
}

MonitorRecorder::Clock::time_point MonitorRecorder::TimeOf(std::int64_t frame) const {
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(SecondsOf(frame))));
}

// Inverts SecondsOf by repeated guessing: each round takes the clock time frame 0 would have under
// the current guess's offset. If frame 0 was at 10.0 s, then 12.5 s gives frame 110250; if that
// frame was really at 12.6 s, the next round gives 105840. The result is not limited to the
// recorded range.
std::int64_t MonitorRecorder::FrameAt(Clock::time_point at) const {
  const double t = std::chrono::duration<double>(at.time_since_epoch()).count();
  // The offset changes only where the monitor skipped; two rounds find the frame's own.
  std::int64_t frame = 0;
  for (int round = 0; round < 3; ++round) {
    const double zeroAt = SecondsOf(frame) - static_cast<double>(frame) / kRate;
    frame = static_cast<std::int64_t>((t - zeroAt) * kRate);
  }
  return frame;
}

bool MonitorRecorder::Save(const std::string& path) const {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const auto frames = static_cast<sf_count_t>(samples_.size() / 2);
  // Counts frames, not samples, so a short write shows as a smaller number and gives false.
  const bool ok = sf_writef_short(file, samples_.data(), frames) == frames;
  sf_close(file);
  return ok;
}
