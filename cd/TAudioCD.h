#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cd/TTrack.h"
#include "platform/vcl/TObject.h"

class AuxDevices;
class Mci;
class TTimer;

// The CD device object: the only connection to the drive ("cdaudio" string commands through
// Mci) and to the CD line volume (AuxDevices). Owns its poll timer and its disc table.
// Contract: UI thread only; the Mci and AuxDevices outlive the object.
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
  Mci& mci_;
  AuxDevices& aux_;
};
