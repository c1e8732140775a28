// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisPlayer.h"

#include <QDBusError>

#include "desktop/MprisHost.h"

using Command = MediaControlLink::Command;

// Passes a media client's reads and commands for the disc to the window through the host. Reads
// take a fresh look at the link each time, so no playback state is kept here. The transport slots
// wrap their work in host_.Command and end in run() or seekTo(), which publish the result. The
// property setters do not wrap themselves: MprisProperties::Set already calls them inside Command.
MprisPlayer::MprisPlayer(QObject* parent, MprisHost& host)
    : QDBusAbstractAdaptor(parent), host_(host) {}

// Picks one flag out of the same map that Publish compares, so a read agrees with what
// PropertiesChanged announces. A name missing from the map gives false.
bool MprisPlayer::property(const char* name) const {
  return MprisValues::PlayerProperties(host_.Look()).value(QLatin1String(name)).toBool();
}

QString MprisPlayer::PlaybackStatus() const {
  return MprisValues::PlaybackStatus(host_.Link().MediaStatus());
}

QString MprisPlayer::LoopStatus() const {
  return host_.Link().MediaStatus().repeat ? QStringLiteral("Playlist") : QStringLiteral("None");
}

// MprisProperties::Set asks this before it writes, since SetLoopStatus cannot report an error.
// Case counts, so "none" is InvalidArgs; why stays untouched on NoError.
QDBusError::ErrorType MprisPlayer::RefuseLoopStatus(const QString& status, QString& why) {
  if (status == QLatin1String("None") || status == QLatin1String("Playlist"))
    return QDBusError::NoError;
  if (status == QLatin1String("Track")) {
    why = QStringLiteral("Velmora repeats the whole disc, not one track");
    return QDBusError::NotSupported;
  }
  why = QStringLiteral("LoopStatus is None, Track or Playlist");
  return QDBusError::InvalidArgs;
}

void MprisPlayer::SetLoopStatus(const QString& status) {
  QString why;
  if (RefuseLoopStatus(status, why) != QDBusError::NoError) return;
  // The command is a toggle, so it runs only on a difference: with repeat on, "Playlist" gives
  // true != true and nothing happens.
  if (host_.Link().MediaStatus().repeat != (status == QLatin1String("Playlist")))
    run(Command::ToggleRepeat);
}

bool MprisPlayer::Shuffle() const {
  return host_.Link().MediaStatus().shuffle;
}

void MprisPlayer::SetShuffle(bool on) {
  if (host_.Link().MediaStatus().shuffle != on) run(Command::ToggleShuffle);
}

QVariantMap MprisPlayer::Metadata() const {
  return MprisValues::PlayerProperties(host_.Look()).value("Metadata").toMap();
}

double MprisPlayer::Volume() const {
  return host_.Link().MediaStatus().volume / 100.0;
}

void MprisPlayer::SetVolume(double volume) {
  // NaN compares false both ways and lands on 0 too.
  const double v = volume > 1.0 ? 1.0 : (volume > 0.0 ? volume : 0.0);
  // Adding 0.5 rounds to the nearest percent: 0.29 * 100.0 falls just under 29, and the cast alone
  // would cut it to 28.
  host_.Link().SetMediaVolume(static_cast<int>(v * 100.0 + 0.5));
  host_.Publish();
}

qlonglong MprisPlayer::Position() const {
  return MprisValues::PositionMicroseconds(host_.Link().MediaStatus());
}

bool MprisPlayer::CanGoNext() const {
  return property("CanGoNext");
}
bool MprisPlayer::CanGoPrevious() const {
  return property("CanGoPrevious");
}
bool MprisPlayer::CanPlay() const {
  return property("CanPlay");
}
bool MprisPlayer::CanPause() const {
  return property("CanPause");
}
bool MprisPlayer::CanSeek() const {
  return property("CanSeek");
}

void MprisPlayer::run(MediaControlLink::Command command) {
  host_.Link().RunMediaCommand(command);
  host_.Publish();
}

void MprisPlayer::Next() {
  host_.Command([&] { run(Command::Next); });
}

void MprisPlayer::Previous() {
  host_.Command([&] { run(Command::Previous); });
}

// The window's pause command pauses and resumes; these three ask for one state.
void MprisPlayer::Pause() {
  host_.Command([&] {
    const MediaControlLink::Status s = host_.Link().MediaStatus();
    if (s.mediaPresent && s.playing && !s.paused) run(Command::Pause);
  });
}

void MprisPlayer::Play() {
  host_.Command([&] {
    const MediaControlLink::Status s = host_.Link().MediaStatus();
    if (!s.mediaPresent) return;
    // Stopped runs Play, paused runs the Pause toggle, and already playing matches neither branch,
    // so a second Play does not pause the disc.
    if (s.playing && s.paused)
      run(Command::Pause);  // resumes where it was paused
    else if (!s.playing)
      run(Command::Play);
  });
}

void MprisPlayer::PlayPause() {
  host_.Command([&] {
    const MediaControlLink::Status s = host_.Link().MediaStatus();
    // The nested Play() opens a Command inside this one, which the host runs directly under the
    // reply already held.
    if (s.mediaPresent && s.playing && !s.paused)
      run(Command::Pause);
    else
      Play();
  });
}

void MprisPlayer::Stop() {
  host_.Command([&] { run(Command::Stop); });
}

void MprisPlayer::Seek(qlonglong offsetUs) {
  host_.Command([&] {
    const MediaControlLink::Status s = host_.Link().MediaStatus();
    if (!s.mediaPresent || !s.playing) return;
    seekTo(MprisValues::PositionMicroseconds(s) + offsetUs);
  });
}

void MprisPlayer::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
  host_.Command([&] {
    const MprisValues::Snapshot look = host_.Look();
    const MediaControlLink::Status& s = look.status;
    if (!s.mediaPresent || !s.playing) return;
    // A position meant for another track (the client's view is out of date) is ignored, as is
    // one outside the track.
    if (MprisValues::TrackNumber(look, trackId) != s.currentTrack) return;
    const QVariantMap m = MprisValues::Metadata(look, s.currentTrack);
    // A position equal to the length passes here and becomes Next in seekTo.
    if (positionUs < 0 || positionUs > m.value("mpris:length").toLongLong()) return;
    seekTo(positionUs);
  });
}

void MprisPlayer::seekTo(qlonglong positionUs) {
  const MprisValues::Snapshot look = host_.Look();
  const qlonglong length =
      MprisValues::Metadata(look, look.status.currentTrack).value("mpris:length").toLongLong();
  // At 195 s of a 200 s track, a Seek of 10 s arrives as 205 s and moves on to the next track.
  if (positionUs >= length) {
    run(Command::Next);
    return;
  }
  // Whole seconds only: 12700000 becomes 12 s, and 12000000 is what gets announced. Negative
  // positions become 0.
  const int seconds = positionUs > 0 ? static_cast<int>(positionUs / 1000000) : 0;
  host_.Link().SeekMedia(seconds);
  // Comes before Publish because it also stores the new position; otherwise Publish could take the
  // same jump for another seek.
  host_.Seeked(qlonglong(seconds) * 1000000);
  host_.Publish();
}

void MprisPlayer::OpenUri(const QString&) {
  host_.Refuse(QDBusError::NotSupported, QStringLiteral("Velmora plays the disc in its drive"));
}
