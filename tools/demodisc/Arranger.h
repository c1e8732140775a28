// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/demodisc/Songs.h"
#include "tools/demodisc/Synth.h"

// Plays a Song's parts into a Synth: a pad on every chord, the song's figure, a bass line,
// the melody phrase where it is due, light percussion, and a last chord that rings out.
class Arranger {
 public:
  static constexpr double kTailSeconds = 4.0;

  // Length of the rendered piece, tail included.
  static double Seconds(const Songs::Song& song);
  static void Render(const Songs::Song& song, Synth& synth);
};
