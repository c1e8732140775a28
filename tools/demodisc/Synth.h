// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// A small offline synthesiser for the demo disc: notes are rendered at once into a stereo
// buffer, then Finish adds delay and reverb, sets the level and fades the ends.
// Everything is deterministic (noise comes from a fixed-seed generator), so every build
// writes the same disc.
class Synth {
 public:
  enum class Voice {
    Pad,     // detuned soft saws, slow attack
    Keys,    // FM electric piano
    Bass,    // rounded sine bass
    Bell,    // inharmonic FM bell
    Pluck,   // plucked string (Karplus-Strong)
    Kick,    // soft pitched thump
    Shaker,  // short noise tick
  };

  struct Note {
    double start = 0;   // seconds
    double length = 0;  // seconds until release
    int midi = 60;
    Voice voice = Voice::Keys;
    double velocity = 1.0;
    double pan = 0.0;  // -1 left .. 1 right
  };

  static constexpr int kRate = 44100;

  explicit Synth(double seconds);

  void Add(const Note& note);
  // Delay (echo time in seconds) and reverb, then a level of about -18 dBFS RMS with peaks
  // kept below -1 dBFS, a short fade-in and a fade-out over the last fadeOut seconds.
  void Finish(double echo, double fadeOut);
  // Interleaved 16-bit samples, padded with silence to whole CD sectors.
  std::vector<std::int16_t> Pcm() const;

 private:
  void Mix(std::size_t at, float sample, double pan);

  std::vector<float> left_;
  std::vector<float> right_;
  std::uint32_t noise_ = 0x12345678u;
};
