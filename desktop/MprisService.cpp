// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisService.h"

#include <QDBusError>
#include <QDBusMetaType>
#include <cstdlib>

#include "desktop/MprisPlayer.h"
#include "desktop/MprisProperties.h"
#include "desktop/MprisRoot.h"
#include "desktop/MprisTrackList.h"

namespace {

// A jump of more than this many seconds from where playing on would have taken the position
// is a seek; the poll's one-second steps and a late timer stay below it.
constexpr int kSeekSlackSeconds = 2;

}  // namespace

MprisService::MprisService(MediaControlLink& link, const QDBusConnection& bus,
                           const QString& desktopEntry)
    : link_(link),
      bus_(bus),
      desktopEntry_(desktopEntry),
      root_(new MprisRoot(this, *this)),
      player_(new MprisPlayer(this, *this)),
      trackList_(new MprisTrackList(this, *this)),
      properties_(new MprisProperties(this, *this)) {
  qDBusRegisterMetaType<QList<QVariantMap>>();
  const MprisValues::Snapshot look = Look();
  lastPlayer_ = MprisValues::PlayerProperties(look);
  lastIds_ = MprisValues::TrackIds(look);
  for (const QDBusObjectPath& id : lastIds_)
    lastMetadata_.push_back(MprisValues::Metadata(look, MprisValues::TrackNumber(look, id)));
  rememberPosition(look);
  link_.OnMediaChange = [this] { Publish(); };
  link_.OnModal = [this] {
    if (held_) held_->Send();
  };
}

MprisService::~MprisService() {
  link_.OnMediaChange = nullptr;
  link_.OnModal = nullptr;
  if (registered_) bus_.unregisterObject(QString::fromLatin1(kObjectPath));
}

bool MprisService::Register(QString& error) {
  if (!bus_.registerObject(QString::fromLatin1(kObjectPath), this,
                           QDBusConnection::ExportAdaptors)) {
    error = bus_.lastError().isValid() ? bus_.lastError().message()
                                       : QStringLiteral("the object path is taken");
    return false;
  }
  registered_ = true;
  return true;
}

void MprisService::Command(const std::function<void()>& work) {
  // First: a call that arrives while a box opened by another command is open must not run
  // inside that command.
  if (link_.ShowsModal()) {
    Refuse(QString::fromLatin1(kBusyError),
           QStringLiteral("Velmora is showing a message or a dialog; close it first"));
    return;
  }
  // One command inside another (PlayPause plays) just runs. (Another call reaches us inside a
  // command only through a box's loop, and is refused above.)
  if (held_) {
    work();
    return;
  }
  HeldReply reply(*this);
  held_ = &reply;
  work();
  held_ = nullptr;
}

void MprisService::Refuse(QDBusError::ErrorType type, const QString& text) {
  if (calledFromDBus()) sendErrorReply(type, text);
}

void MprisService::Refuse(const QString& name, const QString& text) {
  if (calledFromDBus()) sendErrorReply(name, text);
}

void MprisService::Publish() {
  const MprisValues::Snapshot look = Look();

  const QVariantMap player = MprisValues::PlayerProperties(look);
  QVariantMap changed;
  for (auto it = player.cbegin(); it != player.cend(); ++it)
    if (lastPlayer_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  lastPlayer_ = player;

  const QList<QDBusObjectPath> ids = MprisValues::TrackIds(look);
  std::vector<QVariantMap> metadata;
  for (const MediaControlLink::Track& t : look.tracks)
    metadata.push_back(MprisValues::Metadata(look, t.number));
  if (ids != lastIds_) {
    const int current = look.status.mediaPresent ? look.status.currentTrack : 0;
    emit trackList_->TrackListReplaced(ids, MprisValues::TrackId(look, current));
    propertiesChanged("org.mpris.MediaPlayer2.TrackList", {}, {QStringLiteral("Tracks")});
  } else {
    for (std::size_t i = 0; i < metadata.size(); ++i)
      if (i < lastMetadata_.size() && metadata[i] != lastMetadata_[i])
        emit trackList_->TrackMetadataChanged(ids[static_cast<int>(i)], metadata[i]);
  }
  lastIds_ = ids;
  lastMetadata_ = std::move(metadata);

  if (!changed.isEmpty()) propertiesChanged("org.mpris.MediaPlayer2.Player", changed, {});

  // A position away from where playing on from the last look would have taken it is a seek
  // (the position bar, or a seek over the bus that was already announced).
  const MediaControlLink::Status& s = look.status;
  if (s.mediaPresent && s.playing && s.currentTrack == positionTrack_) {
    const int elapsed = positionMoving_ ? static_cast<int>(positionClock_.elapsed() / 1000) : 0;
    const int expected = positionSeconds_ + elapsed;
    if (s.positionSeconds < positionSeconds_ ||
        std::abs(s.positionSeconds - expected) > kSeekSlackSeconds)
      emit player_->Seeked(MprisValues::PositionMicroseconds(s));
  }
  rememberPosition(look);
}

void MprisService::Seeked(qlonglong positionUs) {
  emit player_->Seeked(positionUs);
  rememberPosition(Look());
}

void MprisService::rememberPosition(const MprisValues::Snapshot& look) {
  const MediaControlLink::Status& s = look.status;
  positionTrack_ = s.mediaPresent && s.playing ? s.currentTrack : -1;
  positionSeconds_ = s.positionSeconds;
  positionMoving_ = s.playing && !s.paused;
  positionClock_.start();
}

void MprisService::propertiesChanged(const char* interface, const QVariantMap& changed,
                                     const QStringList& invalidated) {
  if (registered_)
    emit properties_->PropertiesChanged(QString::fromLatin1(interface), changed, invalidated);
}
