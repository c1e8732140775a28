// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "cd/TTrack.h"
#include "platform/vcl/TObject.h"

class AuxDevices;
class Mci;
class TTimer;

// The CD device object: the only connection to the drive ("cdaudio" string commands through
// Mci) and to the CD line volume (AuxDevices). Owns its poll timer and its disc table.
// Contract: UI thread only; the Mci and AuxDevices outlive the object. Poll runs from the
// timer between other operations, or nested inside an "Error" box opened by a failed play
// command (the box runs its own loop); a poll never runs inside another poll's box.
class TAudioCD {
 public:
  TAudioCD(Mci& mci, AuxDevices& aux);
  ~TAudioCD();
  TAudioCD(const TAudioCD&) = delete;
  TAudioCD& operator=(const TAudioCD&) = delete;

  bool PlayFrom(int track);
  bool PlayCurrent();
  void Stop();
  void Pause();
  void Next();
  void Previous();
  int PickShuffleTrack();
  void SeekTo(int position);
  // minutesText and secondsText receive two characters and a zero each.
  void GetPosition(char* minutesText, char* secondsText, int& position);
  void ToggleDoor();
  void ReadDisc();
  void Poll(TObject* sender);
  void SetVolume(std::uint16_t value);
  int GetVolume();

  char replyText[64] = {};
  std::unique_ptr<TTimer> pollTimer;
  std::uint32_t auxDevice = 0;
  std::uint16_t leftVolume = 0;
  std::uint16_t rightVolume = 0;
  TNotifyEvent OnChange;
  int trackCount = -1;
  int currentTrack = -1;
  std::vector<std::unique_ptr<TTrack>> tracks;
  bool mediaPresent = false;
  bool playing = false;
  bool paused = false;
  bool repeat = false;
  bool shuffle = false;
  bool selectedOnly = false;

 private:
  // A command with no reply; its result is ignored.
  void Command(const char* command);
  // A play command whose result is examined: a failure shows the "Error" box, gives false.
  bool PlayCommand(const char* command);
  // A query into replyText; a failed one leaves replyText empty. Returns the reply's length.
  std::size_t Query(const char* command);
  // A query whose word reply is upper-cased in place and compared exactly with word.
  bool QueryWord(const char* command, const char* word);
  // The table entry of track n, or null when n is no track of the table.
  TTrack* Track(int n);
  bool Selected(int n);
  void ForgetDisc();
  // Next (+1) or Previous (-1): by the shuffle, selected-only or plain rule, playing on if
  // the disc plays.
  void Step(int by);
  // The selected-only walk of the poll from track n, the track the drive moved into.
  void WalkSelected(int n);
  // The shuffle rule once a track has ended: play the next pick of the cycle, or stop when
  // the cycle is used up (repeat off) and pre-select a track of the next one.
  void ShuffleOn(int reached);
  // Steps 1 to 5 of a poll: the drive's state and the play rules, without OnChange.
  void PollBody();

  Mci& mci_;
  AuxDevices& aux_;
  bool auxFound_ = false;  // a device named CD was found; without one no aux call is made
  bool polling_ = false;   // a poll is running (possibly inside its "Error" box)
  std::mt19937 random_;
};
