// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A client of a sound server's monitor source, as the tests' ears: it records what the sink
// plays (stereo s16 at 44.1 kHz) and notes when each piece arrived, so that a recorded frame
// can be placed in time; or, as a level meter in a mixer does, it only asks for peaks at
// 25 Hz. With holdDevice the latency it asks for holds the whole device at it (as a call or a
// game does), and then a frame arrives within that latency of being played; without, the
// device keeps its own long buffer, and the monitor hands frames over as they are mixed, up to
// that buffer ahead of being played.
// Contract: one thread drives Start, Uncork and Stop; Samples and TimeOf after Stop.
class MonitorRecorder {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Mode { Record, PeakMeter };

  MonitorRecorder() = default;
  ~MonitorRecorder();
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  // Connects to the server of PULSE_SERVER and starts on source (corked: joins on Uncork).
  bool Start(const std::string& source, Mode mode, int latencyMs, bool holdDevice, bool corked,
             std::string& why);
  void Uncork();
  void Stop();

  // Frames handed over so far; any thread, while recording.
  std::int64_t Received();
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  // When frame (of Samples) was played, from the arrivals: a piece is handed over only after
  // its last frame was played, so the earliest arrival less the frames before it is closest.
  Clock::time_point TimeOf(std::int64_t frame) const;
  std::int64_t FrameAt(Clock::time_point at) const;
  // When the first piece arrived (after Stop; the epoch if none did).
  Clock::time_point FirstArrival() const {
    return arrivals_.empty() ? Clock::time_point() : arrivals_.front().at;
  }
  // Writes the recording to a WAV file (after Stop); false if it cannot.
  bool Save(const std::string& path) const;

 private:
  struct Arrival {
    std::int64_t endFrame;
    Clock::time_point at;
  };
  static void OnState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnRead(pa_stream* stream, std::size_t bytes, void* self);
  // When frame was played (seconds of Clock), as the arrivals after it bound it.
  double SecondsOf(std::int64_t frame) const;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  Mode mode_ = Mode::Record;
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::vector<Arrival> arrivals_;
};
