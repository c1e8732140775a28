// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/demodisc/Arranger.h"

namespace {

using Voice = Synth::Voice;

// One note of a bar's figure. Times are in beats, so a pattern fits any tempo; Render turns them
// into seconds.
struct FigureStep {
  double beat;
  double length;
  int tone;    // index into the chord's tones
  int octave;  // added octaves
  double velocity;
};

// The patterns of one bar for each figure.
const std::vector<FigureStep>& Steps(Songs::Figure figure) {
  static const std::vector<FigureStep> arpeggio = {
      {0, 0.5, 0, 0, 0.9}, {0.5, 0.5, 1, 0, 0.6}, {1, 0.5, 2, 0, 0.7}, {1.5, 0.5, 3, 0, 0.6},
      {2, 0.5, 2, 0, 0.8}, {2.5, 0.5, 1, 0, 0.6}, {3, 0.5, 0, 0, 0.7}, {3.5, 0.5, 1, 0, 0.55}};
  static const std::vector<FigureStep> stabs = {
      {0, 1.4, 0, 0, 0.8},   {0, 1.4, 1, 0, 0.7},   {0, 1.4, 2, 0, 0.7},   {0, 1.4, 3, 0, 0.7},
      {2.5, 1.3, 0, 0, 0.6}, {2.5, 1.3, 1, 0, 0.5}, {2.5, 1.3, 2, 0, 0.5}, {2.5, 1.3, 3, 0, 0.5}};
  // Sixteen steps a quarter beat apart, each an octave up and 0.3 beats long, so it overlaps the
  // next by 0.05. Every fourth step is accented: step 5 starts at beat 1.25 with tone 1 and
  // velocity 0.55.
  static const std::vector<FigureStep> sixteenths = [] {
    const int order[16] = {0, 2, 1, 3, 2, 1, 0, 2, 1, 3, 2, 0, 3, 1, 2, 1};
    std::vector<FigureStep> steps;
    for (int i = 0; i < 16; ++i)
      steps.push_back({i * 0.25, 0.3, order[i], 1, i % 4 == 0 ? 0.9 : 0.55});
    return steps;
  }();
  static const std::vector<FigureStep> quarters = {
      {0, 1.2, 0, 0, 0.8}, {1, 1.2, 2, 0, 0.6}, {2, 1.2, 3, 0, 0.7}, {3, 1.2, 1, 0, 0.6}};
  switch (figure) {
    case Songs::Figure::Arpeggio:
      return arpeggio;
    case Songs::Figure::Stabs:
      return stabs;
    case Songs::Figure::Sixteenths:
      return sixteenths;
    // Leaves the switch so that the last return also serves as the fallback.
    case Songs::Figure::Quarters:
      break;
  }
  return quarters;
}

}  // namespace

double Arranger::Seconds(const Songs::Song& song) {
  // Four beats a bar: 13 bars at 92 bpm give about 33.9 s, plus the tail.
  return static_cast<double>(song.bars.size()) * 4 * 60.0 / song.bpm + kTailSeconds;
}

// Adds notes at absolute times in seconds. The synth should be as long as Seconds gives, because
// Mix drops whatever lies past its end.
void Arranger::Render(const Songs::Song& song, Synth& synth) {
  const double beat = 60.0 / song.bpm;
  const Voice figureVoice = song.figure == Songs::Figure::Sixteenths ? Voice::Pluck : Voice::Keys;
  const int last = static_cast<int>(song.bars.size()) - 1;
  for (int bar = 0; bar <= last; ++bar) {
    const Songs::Chord& chord = song.bars[bar];
    const double start = bar * 4 * beat;
    const bool ending = bar == last;
    const double barLength = ending ? 4 * beat + 1.5 : 4 * beat;

    // Pad: the three lower tones, a little to either side.
    for (int i = 0; i < 3; ++i)
      synth.Add(
          {start, barLength, chord.tones[i] - 12 * (i == 0), Voice::Pad, 0.8, -0.3 + 0.3 * i});

    // Bass: root, a quick octave, root again; the last bar holds.
    if (ending) {
      synth.Add({start, 4 * beat, chord.bass, Voice::Bass, 0.9, 0});
    } else {
      synth.Add({start, 1.4 * beat, chord.bass, Voice::Bass, 0.9, 0});
      synth.Add({start + 1.5 * beat, 0.4 * beat, chord.bass + 12, Voice::Bass, 0.6, 0});
      synth.Add({start + 2 * beat, 1.9 * beat, chord.bass, Voice::Bass, 0.8, 0});
    }

    // The figure; the last bar strikes the chord once and lets it ring.
    if (ending) {
      for (int i = 0; i < 4; ++i)
        synth.Add({start, 3 * beat, chord.tones[i], Voice::Keys, 0.7, -0.4 + 0.27 * i});
    } else {
      for (const FigureStep& step : Steps(song.figure)) {
        // Tones 0 to 3 run from -0.45 to 0.45, low ones on the left.
        const double pan = -0.45 + 0.3 * step.tone;
        synth.Add({start + step.beat * beat, step.length * beat,
                   chord.tones[step.tone] + 12 * step.octave, figureVoice, step.velocity, pan});
      }
    }

    // Melody: the phrase's notes that fall in this bar.
    if (bar >= song.melodyFrom && bar < song.melodyTo) {
      // The phrase restarts every four bars counted from melodyFrom, not from the start of the
      // song. With melodyFrom 2, bar 7 gives (7 - 2) % 4 = 1, so notes at beats 4 up to 8 are due.
      const int inPhrase = (bar - song.melodyFrom) % 4;
      for (const Songs::Phrase& note : song.melody) {
        // The range is half-open, so a note on a bar line is played once, in the later bar. Only
        // its start counts; it may sound on into the next bar.
        if (note.beat >= inPhrase * 4 && note.beat < inPhrase * 4 + 4) {
          synth.Add({start + (note.beat - inPhrase * 4) * beat, note.length * beat, note.midi,
                     song.melodyVoice, 0.9, 0.15});
        }
      }
    }

    // Percussion, quiet: shaker on the off-beats, a soft kick on 1 and 3.
    if (!ending && song.shakerFrom >= 0 && bar >= song.shakerFrom) {
      // Odd steps are the off-beats and get full velocity, the others half.
      for (int i = 0; i < 8; ++i)
        synth.Add({start + (i * 0.5) * beat, 0.05, 90, Voice::Shaker, i % 2 ? 1.0 : 0.5, 0.35});
    }
    // The test for >= 0 is needed because every bar number is greater than -1.
    if (!ending && song.kickFrom >= 0 && bar >= song.kickFrom) {
      synth.Add({start, 0.1, 36, Voice::Kick, 0.8, 0});
      synth.Add({start + 2 * beat, 0.1, 36, Voice::Kick, 0.65, 0});
    }
  }
}
