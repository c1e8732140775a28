// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "desktop/MediaControlLink.h"

// A window for the media control: a state the test sets, and a record of every call.
class FakeMediaLink : public MediaControlLink {
 public:
  Status MediaStatus() override;
  std::vector<Track> MediaTracks() override;
  void RunMediaCommand(Command command) override;
  void PlayMediaTrack(int n) override;
  void SeekMedia(int seconds) override;
  void SetMediaVolume(int volume) override;
  void RaiseWindow() override;
  void QuitPlayer() override;
  bool ShowsModal() override { return modal; }

  // A disc of tracks with these lengths (seconds), stopped at track 1.
  void InsertDisc(const std::vector<int>& lengths);
  void RemoveDisc();

  Status status;
  std::vector<Track> tracks;
  bool modal = false;              // the window shows a box
  std::vector<std::string> calls;  // "Play", "Seek 12", "Volume 40", "Track 3", ...
};
