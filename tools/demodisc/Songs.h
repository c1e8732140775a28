// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include "tools/demodisc/Synth.h"

// The demo disc's four pieces, as data: a chord per bar, a four-bar melody phrase and which
// parts play where. Arranger turns a Song into sound.
class Songs {
 public:
  enum class Figure {
    Arpeggio,    // keys in eighths up and down the chord
    Stabs,       // keys chords on 1 and the "and" of 2
    Sixteenths,  // plucked strings in sixteenths
    Quarters,    // keys in slow quarters
  };

  struct Chord {
    int bass;                  // MIDI note
    std::array<int, 4> tones;  // a voicing around middle C
  };

  struct Phrase {
    double beat;  // within four bars of four beats
    double length;
    int midi;
  };

  struct Song {
    const char* title;
    double bpm;
    std::vector<Chord> bars;  // the last bar rings out
    Figure figure;
    std::vector<Phrase> melody;
    int melodyFrom;  // bars [melodyFrom, melodyTo) carry the melody, repeated every 4 bars
    int melodyTo;
    Synth::Voice melodyVoice;
    int shakerFrom;  // -1: none
    int kickFrom;    // -1: none
  };

  static std::vector<Song> All();
};
