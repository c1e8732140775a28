// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/demodisc/Songs.h"

namespace {

using Chord = Songs::Chord;

// Lays cycle end to end, times over, then appends end, for one chord per bar. A cycle of four
// played three times with one closing chord gives 13 bars. The last chord of end is the bar that
// Arranger treats as the ending, so end decides how the piece closes.
std::vector<Chord> Repeat(const std::vector<Chord>& cycle, int times,
                          const std::vector<Chord>& end) {
  std::vector<Chord> bars;
  for (int i = 0; i < times; ++i) bars.insert(bars.end(), cycle.begin(), cycle.end());
  bars.insert(bars.end(), end.begin(), end.end());
  return bars;
}

}  // namespace

// Builds the songs afresh on each call. A chord is its bass note followed by four tones from low
// to high. Arranger relies on that order: it pans by tone index, and its pad takes the first three
// and drops the first by an octave.
std::vector<Songs::Song> Songs::All() {
  // C major: C  G/B  Am  F
  const Chord C{36, {60, 64, 67, 72}}, GoverB{35, {59, 62, 67, 71}}, Am{33, {57, 60, 64, 69}},
      F{29, {57, 60, 65, 69}};
  // F major: Gm7  C9  Fmaj7  Dm7
  const Chord Gm7{43, {53, 58, 62, 67}}, C9{36, {52, 58, 62, 67}}, Fmaj7{41, {57, 60, 64, 69}},
      Dm7{38, {53, 57, 60, 62}};
  // A minor: Am  F  C  G
  const Chord Am2{45, {57, 60, 64, 69}}, F2{41, {57, 60, 65, 69}}, C2{36, {55, 60, 64, 67}},
      G2{43, {55, 59, 62, 67}};
  // D major: D  Bm  G  A
  const Chord D{38, {57, 62, 66, 69}}, Bm{35, {59, 62, 66, 71}}, G{43, {55, 59, 62, 67}},
      A{45, {57, 61, 64, 69}};

  // Values are matched to Song's fields by position. The whole numbers after the melody are
  // melodyFrom and melodyTo, then, past the voice, shakerFrom and kickFrom; swapping two of them
  // would still compile. Bars count from 0, so 4 and 12 play the phrase twice, in bars 4 to 11.
  return {
      {"Morning Glass",
       92,
       Repeat({C, GoverB, Am, F}, 3, {C}),
       Figure::Arpeggio,
       {{0, 1.5, 76},
        {1.5, 0.5, 74},
        {2, 1, 72},
        {3, 1, 79},  // C
        {4, 1.5, 74},
        {5.5, 0.5, 71},
        {6, 1, 74},
        {7, 1, 79},  // G/B
        {8, 1.5, 72},
        {9.5, 0.5, 76},
        {10, 2, 81},  // Am
        {12, 1, 81},
        {13, 1, 79},
        {14, 1, 77},
        {15, 1, 76}},  // F
       4,
       12,
       Synth::Voice::Bell,
       4,
       -1},
      {"Slow Harbour",
       72,
       Repeat({Gm7, C9, Fmaj7, Dm7}, 2, {C9, Fmaj7}),
       Figure::Stabs,
       {{0, 1, 74},
        {1, 1, 72},
        {2, 2, 69},  // Gm7
        {4, 1, 67},
        {5, 0.5, 69},
        {5.5, 2.5, 72},  // C9
        {8, 2, 76},
        {10, 2, 72},  // Fmaj7
        {12, 1, 74},
        {13, 1, 77},
        {14, 1, 76},
        {15, 1, 72}},  // Dm7
       2,
       10,
       Synth::Voice::Bell,
       -1,
       -1},
      {"Paper Lanterns",
       108,
       Repeat({Am2, F2, C2, G2}, 3, {Am2}),
       Figure::Sixteenths,
       {{0, 1, 76},
        {1, 0.5, 74},
        {1.5, 0.5, 72},
        {2, 2, 69},  // Am
        {4, 1, 72},
        {5, 1, 69},
        {6, 1, 72},
        {7, 1, 77},  // F
        {8, 1.5, 76},
        {9.5, 0.5, 79},
        {10, 1, 76},
        {11, 1, 72},  // C
        {12, 2, 74},
        {14, 1, 71},
        {15, 1, 67}},  // G
       4,
       12,
       Synth::Voice::Keys,
       4,
       4},
      {"Evening Tram",
       80,
       Repeat({D, Bm, G, A}, 2, {G, A, D}),
       Figure::Quarters,
       {{0, 1, 78},
        {1, 1, 81},
        {2, 1, 78},
        {3, 1, 76},  // D
        {4, 2, 74},
        {6, 2, 71},  // Bm
        {8, 1, 71},
        {9, 1, 74},
        {10, 1, 79},
        {11, 1, 78},  // G
        {12, 3, 76},
        {15, 1, 69}},  // A
       4,
       10,
       Synth::Voice::Bell,
       -1,
       4},
  };
}
