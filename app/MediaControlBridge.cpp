// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MediaControlBridge.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DiscNamesLink.h"
#include "app/PlayerServices.h"
#include "app/TForm1.h"
#include "cd/TAudioCD.h"
#include "platform/mci/Mci.h"
#include "platform/vcl/TApplication.h"

namespace {

// Copies the CD object's state into status and track records for the desktop's media control, and
// turns its commands into calls on the window, the CD object or the MCI device. Changes travel the
// other way: the window's Refreshed signal and the opening of a modal end in callbacks, which are
// skipped while unset. Track texts come from the names link when one is set, otherwise from
// queries to the device. Commands run inside HandlerGuard, except quitting.
struct MediaCommandRow {
  MediaControlLink::Command command;
  void (TForm1::*run)();
};
// RunMediaCommand looks commands up here; one without a row is silently ignored.
const MediaCommandRow kMediaCommands[] = {
    {MediaControlLink::Command::Play, &TForm1::PlayCD},
    {MediaControlLink::Command::Pause, &TForm1::PauseCD},
    {MediaControlLink::Command::Stop, &TForm1::StopCD},
    {MediaControlLink::Command::Next, &TForm1::NextTrack},
    {MediaControlLink::Command::Previous, &TForm1::PreviousTrack},
    {MediaControlLink::Command::ToggleRepeat, &TForm1::ToggleRepeat},
    {MediaControlLink::Command::ToggleShuffle, &TForm1::ToggleShuffle},
};

}  // namespace

MediaControlBridge::MediaControlBridge(TForm1& form)
    : form_(form), modal_([this] {
        if (OnModal) OnModal();
      }) {
  // The window is the connection's context but the lambda holds the bridge, so the destructor has
  // to disconnect it.
  refreshed_ = QObject::connect(&form, &TForm1::Refreshed, &form, [this] {
    if (OnMediaChange) OnMediaChange();
  });
}

MediaControlBridge::~MediaControlBridge() {
  QObject::disconnect(refreshed_);
}

TAudioCD& MediaControlBridge::cd() const {
  return *form_.audioCD;
}

MediaControlLink::Status MediaControlBridge::MediaStatus() {
  MediaControlLink::Status s;
  s.mediaPresent = cd().mediaPresent;
  s.playing = cd().playing;
  s.paused = cd().paused;
  s.repeat = cd().repeat;
  s.shuffle = cd().shuffle;
  s.currentTrack = cd().currentTrack;
  // The position is asked for only while a disc plays; otherwise positionSeconds keeps its
  // default.
  if (s.mediaPresent && s.playing) {
    char minutesText[16] = {};
    char secondsText[16] = {};
    int percent = 0;
    cd().GetPosition(minutesText, secondsText, percent);
    // The CD object gives the time as two texts: "03" and "25" make 3 * 60 + 25 = 205 seconds.
    s.positionSeconds = std::atoi(minutesText) * 60 + std::atoi(secondsText);
  }
  s.volume = cd().GetVolume();
  return s;
}

std::vector<MediaControlLink::Track> MediaControlBridge::MediaTracks() {
  std::vector<MediaControlLink::Track> list;
  // CD-Text names run longer than the CD object's 64-byte replies; a failed query is no name.
  const auto discName = [](const std::string& what) {
    char reply[1024] = "";
    if (!Services.mci) return std::string();
    const std::string command = "info cdaudio " + what;
    // A result other than 0 is a failure, and the reply is then ignored.
    if (Services.mci->sendString(command.c_str(), reply, sizeof reply) != 0) return std::string();
    return std::string(reply);
  };
  // With a names link its texts are used as they come and the device is not queried.
  if (names_) {
    for (std::size_t i = 0; i < cd().tracks.size(); ++i) {
      MediaControlLink::Track t;
      t.number = static_cast<int>(i) + 1;
      t.lengthSeconds = cd().tracks[i]->totalSeconds;
      // Track returns its record by value, so the strings can be moved out of it below.
      DiscNamesLink::TrackNames n = names_->Track(t.number);
      t.title = std::move(n.title);
      t.artist = std::move(n.artist);
      t.album = std::move(n.album);
      t.albumArtist = std::move(n.albumArtist);
      t.discNumber = n.discNumber;
      t.artUrl = std::move(n.artUrl);
      list.push_back(std::move(t));
    }
    return list;
  }
  // These two belong to the whole disc, so they are asked once, ahead of the loop.
  const std::string album = discName("title");
  const std::string albumArtist = discName("performer");
  for (std::size_t i = 0; i < cd().tracks.size(); ++i) {
    MediaControlLink::Track t;
    t.number = static_cast<int>(i) + 1;
    t.lengthSeconds = cd().tracks[i]->totalSeconds;
    // The disc's own names (CD-Text, or a cue sheet's TITLE and PERFORMER); what the disc
    // does not name stays empty and the media control says "Track N" instead.
    const std::string track = " track " + std::to_string(t.number);
    t.title = discName("title" + track);
    t.artist = discName("performer" + track);
    // A track without a performer of its own takes the disc's.
    if (t.artist.empty()) t.artist = albumArtist;
    t.album = album;
    list.push_back(std::move(t));
  }
  return list;
}

void MediaControlBridge::RunMediaCommand(MediaControlLink::Command command) {
  for (const MediaCommandRow& row : kMediaCommands) {
    if (row.command != command) continue;
    // The lambda copies the window's address and the handler pointer; it refers to neither the row
    // nor the bridge.
    TForm1* form = &form_;
    void (TForm1::*run)() = row.run;
    HandlerGuard([form, run] { (form->*run)(); });
  }
}

void MediaControlBridge::PlayMediaTrack(int n) {
  // Track numbers start at 1, so 0 is refused as well as a number past the last track.
  if (!cd().mediaPresent || n < 1 || n > cd().trackCount) return;
  HandlerGuard([&] {
    // PlayCD takes no argument, so the track to play has to be stored first.
    cd().currentTrack = n;
    form_.PlayCD();
    form_.UpdateTitle();
  });
}

void MediaControlBridge::SeekMedia(int seconds) {
  // Without a playing disc the request is dropped; nothing is remembered for a later start.
  if (!cd().mediaPresent || !cd().playing || !Services.mci) return;
  HandlerGuard([&] {
    // The command the position bar's seek sends, to the second: the device plays on from
    // there, so a paused disc is paused again at once.
    char command[64];
    // The position is track:minute:second within the current track: 205 seconds into track 4 gives
    // "from 4:3:25".
    std::snprintf(command, sizeof command, "play cdaudio from %d:%d:%d", cd().currentTrack,
                  seconds / 60, seconds % 60);
    Services.mci->sendString(command, nullptr, 0);
    if (cd().paused) Services.mci->sendString("pause cdaudio", nullptr, 0);
    form_.UpdateTime();
  });
}

void MediaControlBridge::SetMediaVolume(int volume) {
  HandlerGuard([&] {
    // Clamped before the cast, since a negative number would wrap to a large one in 16 bits: -5
    // would become 65531.
    cd().SetVolume(static_cast<std::uint16_t>(volume < 0 ? 0 : (volume > 100 ? 100 : volume)));
    // The knob is set from the volume the CD object reports back, not from the requested one, so
    // the face agrees with MediaStatus.
    form_.volumeKnob->SetValue(cd().GetVolume(), form_.Canvas());
  });
}

void MediaControlBridge::RaiseWindow() {
  HandlerGuard([&] { form_.TaskbarIcon1RButtonDown(&form_); });
}

void MediaControlBridge::QuitPlayer() {
  Application->Terminate();
}

bool MediaControlBridge::ShowsModal() {
  return ModalScope::Open();
}
