// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/demodisc/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Renders notes by adding samples into two float buffers, so overlapping notes simply sum. Add
// works out each sample of the chosen voice and hands it to Mix, which pans it. Finish reworks the
// whole buffer in place, so it belongs once, after the last Add and before Pcm. The noise state is
// shared by plucked and shaken notes, so the order of Add calls changes their samples.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Equal temperament around note 69 at 440 Hz: note 81 gives 880 Hz, note 57 gives 220 Hz.
double Frequency(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// One cycle of a soft saw: the harmonics of a saw, rolled off early.
const std::array<float, 4096>& SoftSaw() {
  // Filled on the first call and then kept, so that a pad reads a table instead of summing 16
  // sines per sample.
  static const std::array<float, 4096> table = [] {
    std::array<float, 4096> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      double v = 0;
      for (int h = 1; h <= 16; ++h)
        v += std::sin(kTwoPi * h * static_cast<double>(i) / t.size()) / h * std::exp(-h / 4.0);
      t[i] = static_cast<float>(v);
    }
    return t;
  }();
  return table;
}

// phase is in cycles, not radians, and only its fraction counts: 2.25 reads entry 1024. Neighbours
// are blended linearly, and the index wraps so that the last entry leads into the first.
float Lookup(const std::array<float, 4096>& table, double phase) {
  const double x = (phase - std::floor(phase)) * table.size();
  const std::size_t i = static_cast<std::size_t>(x) % table.size();
  const double frac = x - std::floor(x);
  return static_cast<float>(table[i] + (table[(i + 1) % table.size()] - table[i]) * frac);
}

// Attack, then a held level, then an exponential release after the note's length.
double Envelope(double t, double length, double attack, double release) {
  double a = t < attack ? t / attack : 1.0;
  // Scaling the attack level, not replacing it, keeps a note that ends during its attack from
  // jumping. After release seconds the level is down to about 0.37 of that; it never reaches zero,
  // so the caller's tail ends it.
  if (t > length) a *= std::exp(-(t - length) / release);
  return a;
}

}  // namespace

Synth::Synth(double seconds)
    : left_(static_cast<std::size_t>(seconds * kRate), 0.0f),
      right_(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

void Synth::Mix(std::size_t at, float sample, double pan) {
  // Release tails may run past the end of the buffer, and the voices do not check for it
  // themselves.
  if (at >= left_.size()) return;
  // Maps -1 to 1 onto a quarter circle. The centre gives both sides about 0.707, so the summed
  // power stays the same. Outside that range one side would change sign.
  const double angle = (pan + 1.0) * std::numbers::pi / 4.0;  // constant power
  left_[at] += static_cast<float>(sample * std::cos(angle));
  right_[at] += static_cast<float>(sample * std::sin(angle));
}

void Synth::Add(const Note& note) {
  const double f = Frequency(note.midi);
  const auto first = static_cast<std::size_t>(note.start * kRate);
  const double v = note.velocity;
  // Unsigned wrap-around is part of the generator. The low eight bits, the least random ones, are
  // dropped, and the rest is scaled to -1 up to but not including 1.
  auto rand = [this] {
    noise_ = noise_ * 1664525u + 1013904223u;
    return static_cast<double>(noise_ >> 8) / (1u << 23) - 1.0;
  };
  // Calls sample once per frame for the note's length plus tail, with the buffer position and the
  // seconds since the note began. The tail leaves the release time to die away.
  auto render = [&](double tail, auto sample) {
    const auto n = static_cast<std::size_t>((note.length + tail) * kRate);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      sample(first + i, t);
    }
  };
  switch (note.voice) {
    case Voice::Pad: {
      // Three saws a few cents apart, spread across the field.
      const double detune[3] = {-0.004, 0.0, 0.0045};
      // Added to the note's pan and clamped to the range Mix needs: a pan of 0.3 becomes -0.3, 0.3
      // and 0.9.
      const double spread[3] = {-0.6, 0.0, 0.6};
      render(1.6, [&](std::size_t at, double t) {
        const double env = Envelope(t, note.length, 0.7, 0.5);
        for (int k = 0; k < 3; ++k) {
          const float s = Lookup(SoftSaw(), f * (1.0 + detune[k]) * t + 0.31 * k);
          Mix(at, static_cast<float>(0.026 * v * env * s),
              std::clamp(note.pan + spread[k], -1.0, 1.0));
        }
      });
      break;
    }
    case Voice::Keys:
      render(0.8, [&](std::size_t at, double t) {
        // The modulation index falls from 1.65 towards 0.25, so a note starts bright and mellows.
        // The attack is in env's first factor; Envelope gets almost none and adds only the
        // release.
        const double index = 0.25 + 1.4 * std::exp(-t * 4.0);
        const double env = (1.0 - std::exp(-t / 0.003)) * std::exp(-t * 1.4) *
                           Envelope(t, note.length, 1e-9, 0.15);
        const double s = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * f * t)) +
                         0.15 * std::sin(kTwoPi * 2 * f * t) * std::exp(-t * 3.0);
        Mix(at, static_cast<float>(0.16 * v * env * s), note.pan);
      });
      break;
    case Voice::Bass:
      render(0.3, [&](std::size_t at, double t) {
        const double env = Envelope(t, note.length, 0.012, 0.08) * (0.7 + 0.3 * std::exp(-t * 4.0));
        const double raw = std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2 * f * t);
        Mix(at, static_cast<float>(0.34 * v * env * std::tanh(1.3 * raw) / std::tanh(1.3)),
            note.pan);
      });
      break;
    case Voice::Bell:
      render(2.5, [&](std::size_t at, double t) {
        const double index = 2.0 * std::exp(-t * 2.5);
        // Envelope is not used, so the bell fades at its own pace and the note's length only
        // decides where rendering stops.
        const double env = (1.0 - std::exp(-t / 0.002)) * std::exp(-t * 1.1);
        const double s = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 3.5 * f * t));
        Mix(at, static_cast<float>(0.11 * v * env * s), note.pan);
      });
      break;
    // The line's length sets the pitch: at 440 Hz it holds 100 samples. At least two are kept so
    // that next differs from pos.
    case Voice::Pluck: {
      // A delay line of one period, filled with softened noise and averaged as it loops.
      std::vector<double> line(static_cast<std::size_t>(std::max(2.0, kRate / f)));
      double previous = 0;
      for (double& x : line) {
        previous = 0.5 * previous + 0.5 * rand();
        x = previous;
      }
      std::size_t pos = 0;
      render(1.2, [&](std::size_t at, double t) {
        const std::size_t next = (pos + 1) % line.size();
        const double out = line[pos];
        // Averaging neighbours wears down high frequencies first, as on a real string; 0.996 makes
        // the rest fade too.
        line[pos] = 0.996 * 0.5 * (line[pos] + line[next]);
        pos = next;
        const double env = Envelope(t, note.length, 0.001, 0.2);
        Mix(at, static_cast<float>(0.22 * v * env * out), note.pan);
      });
      break;
    }
    case Voice::Kick: {
      double phase = 0;
      render(0.4, [&](std::size_t at, double t) {
        // The pitch falls from 118 Hz towards 48 Hz, so phase is summed step by step to stay
        // continuous. The note's midi value has no effect here.
        phase += kTwoPi * (48.0 + 70.0 * std::exp(-t * 35.0)) / kRate;
        Mix(at, static_cast<float>(0.32 * v * std::exp(-t * 9.0) * std::sin(phase)), note.pan);
      });
      break;
    }
    case Voice::Shaker: {
      double last = 0;
      render(0.1, [&](std::size_t at, double t) {
        const double x = rand();
        // The difference of successive samples removes the low part of the noise.
        const double high = x - last;
        last = x;
        const double env = (1.0 - std::exp(-t / 0.004)) * std::exp(-t * 45.0);
        Mix(at, static_cast<float>(0.035 * v * env * high), note.pan);
      });
      break;
    }
  }
}

void Synth::Finish(double echo, double fadeOut) {
  const std::size_t n = left_.size();
  // Ping-pong echo.
  {
    const auto d = static_cast<std::size_t>(echo * kRate);
    std::vector<float> l(n, 0.0f), r(n, 0.0f);
    for (std::size_t i = d; i < n; ++i) {
      // Each side is fed from the other, so repeats alternate. A sound on the left returns on the
      // right after d at 0.11 of its level, then on the left after 2d at 0.0385.
      l[i] = 0.5f * right_[i - d] + 0.35f * r[i - d];
      r[i] = 0.5f * left_[i - d] + 0.35f * l[i - d];
    }
    for (std::size_t i = 0; i < n; ++i) {
      left_[i] += 0.22f * l[i];
      right_[i] += 0.22f * r[i];
    }
  }
  // A small room: four damped combs and two all-passes per side.
  {
    const std::size_t combs[4] = {1116, 1188, 1277, 1356};
    const std::size_t passes[2] = {556, 441};
    // Combs run side by side and are summed; the all-passes then follow one another. offset
    // lengthens each buffer, so the two sides differ although both get the same mono input.
    auto reverb = [&](const std::vector<float>& in, std::size_t offset) {
      std::vector<float> out(n, 0.0f);
      for (std::size_t c : combs) {
        const std::size_t len = c + offset;
        std::vector<float> buf(len, 0.0f);
        float store = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const float y = buf[i % len];
          // A low-pass inside the feedback loop, so high frequencies die sooner. The feedback of
          // 0.8 must stay below 1 or the tail would grow.
          store = y * 0.7f + store * 0.3f;
          buf[i % len] = in[i] * 0.25f + store * 0.8f;
          out[i] += y;
        }
      }
      for (std::size_t p : passes) {
        const std::size_t len = p + offset;
        std::vector<float> buf(len, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
          const float b = buf[i % len];
          const float x = out[i];
          buf[i % len] = x + b * 0.5f;
          out[i] = b - x;
        }
      }
      return out;
    };
    std::vector<float> mono(n);
    for (std::size_t i = 0; i < n; ++i) mono[i] = 0.5f * (left_[i] + right_[i]);
    const std::vector<float> wl = reverb(mono, 0);
    const std::vector<float> wr = reverb(mono, 23);
    for (std::size_t i = 0; i < n; ++i) {
      left_[i] += 0.12f * wl[i];
      right_[i] += 0.12f * wr[i];
    }
  }
  // Level: about -18 dBFS RMS, peaks below -1 dBFS.
  double sum = 0;
  float peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += static_cast<double>(left_[i]) * left_[i] + static_cast<double>(right_[i]) * right_[i];
    peak = std::max({peak, std::abs(left_[i]), std::abs(right_[i])});
  }
  const double rms = std::sqrt(sum / std::max<std::size_t>(1, 2 * n));
  // The smaller gain wins: an RMS of 0.05 asks for 2.52, but a peak of 0.5 allows only 1.78.
  // Silence keeps a gain of 1.
  const double gain = rms > 0 ? std::min(0.126 / rms, 0.89 / peak) : 1.0;
  const auto fadeIn = static_cast<std::size_t>(0.02 * kRate);
  const auto fadeLen = static_cast<std::size_t>(fadeOut * kRate);
  for (std::size_t i = 0; i < n; ++i) {
    double g = gain;
    if (i < fadeIn) g *= static_cast<double>(i) / fadeIn;
    // Written as a sum because n - fadeLen would wrap round when the fade is longer than the
    // piece.
    if (i + fadeLen >= n) {
      const double x = static_cast<double>(n - i) / fadeLen;  // 1 .. 0
      g *= 0.5 - 0.5 * std::cos(std::numbers::pi * std::min(1.0, x));
    }
    left_[i] = static_cast<float>(left_[i] * g);
    right_[i] = static_cast<float>(right_[i] * g);
  }
}

std::vector<std::int16_t> Synth::Pcm() const {
  // Rounds up to whole sectors of 588 frames: 1000 frames become 1176.
  const std::size_t frames = (left_.size() + 587) / 588 * 588;
  std::vector<std::int16_t> pcm(frames * 2, 0);
  for (std::size_t i = 0; i < left_.size(); ++i) {
    pcm[2 * i] =
        static_cast<std::int16_t>(std::lrint(std::clamp(left_[i], -1.0f, 1.0f) * 32767.0f));
    pcm[2 * i + 1] =
        static_cast<std::int16_t>(std::lrint(std::clamp(right_[i], -1.0f, 1.0f) * 32767.0f));
  }
  return pcm;
}
