// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

struct CommandLine;
class AudioSink;
class AuxDevices;
class CdDrive;
class Clock;
class DriveSlot;
class Mci;
class PlaybackEngine;

// The platform objects under the program, built from the command line before any window:
// the drive (a disc image or a physical drive), the playback engine with the system clock
// and the chosen sink, the "cdaudio" device over both, and the CD line volume.
// Contract: UI thread; destroyed after every window (the CD device object sends its last
// commands from the main window's destruction).
class PlatformStack {
 public:
  PlatformStack();
  ~PlatformStack();

  // False with a message for the user when the drive or image cannot be used.
  bool Open(const CommandLine& cl, std::string& error);
  // Makes the sound output CL names. It returns at once and plays silently in real time
  // until sound is there; it starts connecting to the sound system in the background when
  // ConnectSound is called, once the window is up. Call once, after a successful Open.
  void StartSound(const CommandLine& cl);
  // After Finish: the sound output begins connecting (sound joins at the position reached).
  void ConnectSound();
  // Builds the engine and the devices over the sink. Call once, after StartSound and before
  // MciDevice or Aux.
  void Finish();
  // Puts the disc image DISC (or, without one, the drive DEVICE; empty: the default drive) in
  // the place of the drive in use, as a later launch of the program asks. False with a
  // message when it cannot be used; the drive in use stays then, untouched and playing on.
  // Once the new one has opened, STOP is called to end playback before the drives change.
  bool SwitchDrive(const std::string& disc, const std::string& device, std::string& error,
                   const std::function<void()>& stop);
  Mci* MciDevice() const { return mci_.get(); }
  // The drive in use (a replacement included): its table and names, for the disc's names.
  CdDrive* Drive() const;
  AuxDevices* Aux() const { return aux_.get(); }
  // Ends the device, the engine, the sound output and the drive, users first; the destructor
  // does it too. Nothing else may be called after it.
  void Close();

 private:
  std::unique_ptr<DriveSlot> drive_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<AudioSink> sink_;
  std::unique_ptr<PlaybackEngine> engine_;
  std::unique_ptr<Mci> mci_;
  std::unique_ptr<AuxDevices> aux_;
  std::string speed_;       // --speed, for the drives switched to later too
  bool deemphasis_ = true;  // --deemphasis auto
};
