// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

// What the desktop's media control reaches of the main window: the player's state and its
// commands. MediaControlBridge (app/) implements it over the main window's commands; desktop/
// never sees the window's class, and the window never sees D-Bus.
//
// Contract: UI thread only. Every call runs synchronously inside the window, exactly as if a
// key had been pressed, so the window, its menu's check marks and the tray icon stay in step.
// The window calls OnMediaChange after every poll of the drive; the media control publishes
// what changed from there.
//
// While the player waits on one of its boxes or modal windows (ShowsModal), the window takes
// no keys, and the media control runs no commands either: it refuses them, so that no reply
// waits for the user. A command that opens a box itself is answered when the box opens
// (OnModal), before the wait.
class MediaControlLink {
 public:
  // The window's commands, as its keys run them.
  enum class Command { Play, Pause, Stop, Next, Previous, ToggleRepeat, ToggleShuffle };

  struct Status {
    bool mediaPresent = false;
    bool playing = false;  // playback was started and not stopped; stays set while paused
    bool paused = false;
    bool repeat = false;
    bool shuffle = false;
    int currentTrack = -1;    // 1-based; -1 without a disc
    int positionSeconds = 0;  // inside the current track, as the drive reports it
    int volume = 0;           // the knob: 0..100
  };

  // One track of the disc, its texts in UTF-8. Empty texts are not known (no names looked up,
  // no CD-Text): the media control then gives its own default title.
  struct Track {
    int number = 0;
    int lengthSeconds = 0;
    std::string title;
    std::string artist;
    std::string album;
    std::string albumArtist;
    int discNumber = 0;  // 0: not known
    std::string artUrl;  // the cover, a file:// URL; empty: none
  };

  virtual ~MediaControlLink() = default;

  virtual Status MediaStatus() = 0;
  // The tracks of the disc in the drive, in order; empty without a disc.
  virtual std::vector<Track> MediaTracks() = 0;
  virtual void RunMediaCommand(Command command) = 0;
  // Plays from the start of track n (1..track count), as the play list's single choice does.
  virtual void PlayMediaTrack(int n) = 0;
  // Moves the playing (or paused) disc to a second of the current track; paused stays paused.
  virtual void SeekMedia(int seconds) = 0;
  // Sets the CD line volume (0..100) and moves the knob with it.
  virtual void SetMediaVolume(int volume) = 0;
  // Brings the window back and activates it, as the tray icon's right click does.
  virtual void RaiseWindow() = 0;
  // Ends the program, as the close button does.
  virtual void QuitPlayer() = 0;

  // A box or modal window of the player is open.
  virtual bool ShowsModal() = 0;

  // Set by the media control; the window calls it (when set) after every poll.
  std::function<void()> OnMediaChange;
  // Set by the media control; called (when set) just before the player starts to wait on a
  // box or modal window.
  std::function<void()> OnModal;
};
