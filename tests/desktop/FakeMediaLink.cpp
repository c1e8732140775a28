// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/FakeMediaLink.h"

namespace {

// Stands in for the player window: a call is logged as text in calls, and some also change status
// so that a later read sees the effect. The names are indexed by the value of Command, so their
// order must follow that enum. Play, Pause, Stop, Next and Previous are only logged; a test has to
// set the resulting state itself.
const char* const kCommandNames[] = {"Play",     "Pause",  "Stop",   "Next",
                                     "Previous", "Repeat", "Shuffle"};

}  // namespace

MediaControlLink::Status FakeMediaLink::MediaStatus() {
  return status;
}

std::vector<MediaControlLink::Track> FakeMediaLink::MediaTracks() {
  return tracks;
}

void FakeMediaLink::RunMediaCommand(Command command) {
  calls.push_back(kCommandNames[static_cast<int>(command)]);
  // The few effects the tests look at afterwards.
  if (command == Command::ToggleRepeat) status.repeat = !status.repeat;
  if (command == Command::ToggleShuffle) status.shuffle = !status.shuffle;
}

void FakeMediaLink::PlayMediaTrack(int n) {
  calls.push_back("Track " + std::to_string(n));
}

void FakeMediaLink::SeekMedia(int seconds) {
  calls.push_back("Seek " + std::to_string(seconds));
  status.positionSeconds = seconds;
}

void FakeMediaLink::SetMediaVolume(int volume) {
  calls.push_back("Volume " + std::to_string(volume));
  status.volume = volume;
}

void FakeMediaLink::RaiseWindow() {
  calls.push_back("Raise");
}

void FakeMediaLink::QuitPlayer() {
  calls.push_back("Quit");
}

// Volume, repeat, shuffle, position and the call log keep their values from before.
void FakeMediaLink::InsertDisc(const std::vector<int>& lengths) {
  tracks.clear();
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    Track t;
    t.number = static_cast<int>(i) + 1;
    t.lengthSeconds = lengths[i];
    tracks.push_back(t);
  }
  status.mediaPresent = true;
  status.currentTrack = 1;
  status.playing = status.paused = false;
}

// Unlike InsertDisc, this resets the whole status, volume and switches included.
void FakeMediaLink::RemoveDisc() {
  tracks.clear();
  status = Status{};
}
