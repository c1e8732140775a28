// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AlsaSink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/audio/AudioTime.h"

namespace {

constexpr unsigned kBufferMicros = 1000000;
constexpr unsigned kPeriodMicros = 250000;

// alsa-lib prints its own lines to stderr when no card is configured; the factory says it
// once, in its own words, so the library keeps quiet.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaSink::AlsaSink(const char* device) : device_(device) {}

AlsaSink::~AlsaSink() {
  if (pcm_) {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }
}

bool AlsaSink::Open(std::string& error) {
  error.clear();
  std::lock_guard lock(mutex_);
  snd_lib_error_set_handler(&Quiet);
  int rc = snd_pcm_open(&pcm_, device_, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc < 0) {
    pcm_ = nullptr;
    error = std::string("cannot open ") + device_ + ": " + snd_strerror(rc);
    return false;
  }
  const auto fail = [&](const char* what, int code) {
    error = std::string(what) + ": " + snd_strerror(code);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return false;
  };
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned rate = audio_time::kSampleRate;
  unsigned bufferMicros = kBufferMicros;
  unsigned periodMicros = kPeriodMicros;
  if ((rc = snd_pcm_hw_params_any(pcm_, hw)) < 0 ||
      (rc = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (rc = snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16)) < 0 ||
      (rc = snd_pcm_hw_params_set_channels(pcm_, hw, audio_time::kChannels)) < 0 ||
      (rc = snd_pcm_hw_params_set_rate(pcm_, hw, rate, 0)) < 0 ||
      (rc = snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferMicros, nullptr)) < 0 ||
      (rc = snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodMicros, nullptr)) < 0 ||
      (rc = snd_pcm_hw_params(pcm_, hw)) < 0) {
    return fail("cannot set up the device", rc);
  }
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  snd_pcm_get_params(pcm_, &buffer, &period);
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if ((rc = snd_pcm_sw_params_current(pcm_, sw)) < 0 ||
      (rc = snd_pcm_sw_params_set_start_threshold(pcm_, sw, period)) < 0 ||
      (rc = snd_pcm_sw_params_set_avail_min(pcm_, sw, period)) < 0 ||
      (rc = snd_pcm_sw_params(pcm_, sw)) < 0) {
    return fail("cannot set up the device", rc);
  }
  return true;
}

void AlsaSink::DropLocked() {
  if (!pcm_) return;
  snd_pcm_drop(pcm_);
  snd_pcm_prepare(pcm_);
}

std::size_t AlsaSink::WritableFrames() {
  std::lock_guard lock(mutex_);
  if (!pcm_ || broken_) return 0;
  snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail < 0) {
    if (snd_pcm_recover(pcm_, static_cast<int>(avail), 1) < 0) {
      broken_ = true;
      return 0;
    }
    avail = snd_pcm_avail_update(pcm_);
  }
  return static_cast<std::size_t>(std::max<snd_pcm_sframes_t>(avail, 0));
}

bool AlsaSink::Write(const std::int16_t* samples, std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (!pcm_ || broken_) return false;
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP) snd_pcm_prepare(pcm_);  // after a drain
  scratch_.assign(samples, samples + 2 * frames);
  gain_.Apply(scratch_.data(), frames);
  std::size_t done = 0;
  int retries = 0;
  while (done < frames) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, scratch_.data() + 2 * done, frames - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // A full device (the engine misjudged the room) or an underrun: recover and try again.
    if (n == -EAGAIN) {
      snd_pcm_wait(pcm_, 100);
    } else if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
      broken_ = true;
      return false;
    }
    if (++retries > 50) return false;
  }
  written_ += static_cast<std::int64_t>(frames);
  return true;
}

std::int64_t AlsaSink::PlayedFrames() {
  std::lock_guard lock(mutex_);
  if (!pcm_ || broken_) return lastPlayed_;  // where the sound stopped
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP) return lastPlayed_ = written_;  // drained
  snd_pcm_sframes_t delay = 0;
  const int rc = snd_pcm_delay(pcm_, &delay);
  if (rc == 0) {
    const std::int64_t played = std::clamp<std::int64_t>(written_ - delay, 0, written_);
    lastPlayed_ = std::max(lastPlayed_, played);
  } else if (rc == -ENODEV || snd_pcm_state(pcm_) == SND_PCM_STATE_DISCONNECTED) {
    broken_ = true;  // unplugged: the sound stopped here
  } else {
    lastPlayed_ = written_;  // an underrun: everything written has been played
  }
  return lastPlayed_;
}

void AlsaSink::Flush() {
  std::lock_guard lock(mutex_);
  DropLocked();
  written_ = 0;
  lastPlayed_ = 0;
}

void AlsaSink::SetPaused(bool paused) {
  // Pausing drops what is queued (the engine writes from the paused place again on resume),
  // which works on every device, unlike hardware pause.
  std::lock_guard lock(mutex_);
  if (paused) DropLocked();
}

void AlsaSink::SetVolume(std::uint16_t left, std::uint16_t right) {
  gain_.Set(left, right);
}
void AlsaSink::GetVolume(std::uint16_t& left, std::uint16_t& right) {
  gain_.Get(left, right);
}

void AlsaSink::EndOfData() {
  std::lock_guard lock(mutex_);
  if (!pcm_ || broken_ || written_ == 0) return;
  // Draining plays what is queued even below the start threshold (and through plugins that
  // keep their own start buffer); on a non-blocking device it returns at once.
  const snd_pcm_state_t state = snd_pcm_state(pcm_);
  if (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PREPARED) snd_pcm_drain(pcm_);
}

bool AlsaSink::Lost() {
  std::lock_guard lock(mutex_);
  return broken_;
}
