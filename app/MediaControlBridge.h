// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <vector>

#include "desktop/MediaControlLink.h"
#include "platform/vcl/ModalScope.h"

class DiscNamesLink;
class TAudioCD;
class TForm1;

// The main window as the desktop's media control sees it: MediaControlLink over the window's
// public commands and state. The window knows nothing of it, and nothing of D-Bus.
//
// Contract: UI thread; the window outlives the bridge. Every command runs as the window's own
// key or tray command does, inside the handler guard; OnMediaChange follows the window's
// Refreshed signal (after every poll), OnModal the opening of any box or modal window.
class MediaControlBridge : public MediaControlLink {
 public:
  explicit MediaControlBridge(TForm1& form);
  ~MediaControlBridge() override;
  MediaControlBridge(const MediaControlBridge&) = delete;
  MediaControlBridge& operator=(const MediaControlBridge&) = delete;

  Status MediaStatus() override;
  std::vector<Track> MediaTracks() override;
  void RunMediaCommand(Command command) override;
  void PlayMediaTrack(int n) override;
  void SeekMedia(int seconds) override;
  void SetMediaVolume(int volume) override;
  void RaiseWindow() override;
  void QuitPlayer() override;
  bool ShowsModal() override;

  // The disc's names (looked up, or the disc's own) for the tracks' texts; without them the
  // texts are the disc's own, asked of the CD device. The link outlives the bridge.
  void SetNames(const DiscNamesLink* names) { names_ = names; }

 private:
  TAudioCD& cd() const;

  TForm1& form_;
  const DiscNamesLink* names_ = nullptr;
  QMetaObject::Connection refreshed_;
  ModalScope::Watcher modal_;
};
