// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <vector>

#include "desktop/HeldReply.h"
#include "desktop/MediaControlLink.h"
#include "desktop/MprisHost.h"
#include "desktop/MprisValues.h"

class MprisPlayer;
class MprisProperties;
class MprisRoot;
class MprisTrackList;

// The player on the session bus as an MPRIS2 media player (org.mpris.MediaPlayer2, .Player
// and .TrackList at /org/mpris/MediaPlayer2), the disc's tracks as its track list.
//
// The values are read from the window through MediaControlLink whenever a client asks, and
// the window's change hook (after every poll, and right after every command that came over
// the bus) publishes what changed: PropertiesChanged, Seeked when the position jumped,
// TrackListReplaced when the disc changed, TrackMetadataChanged when a track's texts did.
//
// Commands never keep a caller waiting for the user (see MprisHost::Command).
//
// Contract: UI thread. The link outlives the service; the service sets and clears the link's
// OnMediaChange and OnModal. The bus name is not the service's business (SingleInstance claims
// it). Qt hands the context of a call to an adaptor's parent: the adaptors answer errors through
// it.
class MprisService : public QObject, public QDBusContext, public MprisHost {
  Q_OBJECT
 public:
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
  // The error a command gets while the player waits on one of its boxes.
  static constexpr const char* kBusyError = "io.github.velmora.Velmora.Error.Busy";

  MprisService(MediaControlLink& link, const QDBusConnection& bus, const QString& desktopEntry);
  ~MprisService() override;

  // Exports the object with its three interfaces; false (with the bus's reason) when the path
  // is taken.
  bool Register(QString& error);

  // MprisHost: what the adaptors reach.
  MediaControlLink& Link() const override { return link_; }
  MprisValues::Snapshot Look() const override { return MprisValues::Look(link_); }
  const QString& DesktopEntry() const override { return desktopEntry_; }
  void Publish() override;
  void Seeked(qlonglong positionUs) override;
  void Command(const std::function<void()>& work) override;
  void Refuse(QDBusError::ErrorType type, const QString& text) override;
  void Refuse(const QString& name, const QString& text) override;

 private:
  void propertiesChanged(const char* interface, const QVariantMap& changed,
                         const QStringList& invalidated);
  void rememberPosition(const MprisValues::Snapshot& look);

  MediaControlLink& link_;
  QDBusConnection bus_;
  QString desktopEntry_;
  MprisRoot* root_;
  MprisPlayer* player_;
  MprisTrackList* trackList_;
  MprisProperties* properties_;
  bool registered_ = false;
  // The reply of the command under way, while one runs.
  HeldReply* held_ = nullptr;

  // What was last published.
  QVariantMap lastPlayer_;
  QList<QDBusObjectPath> lastIds_;
  std::vector<QVariantMap> lastMetadata_;
  // Where the position was at the last publish, for telling a jump from playing on.
  int positionTrack_ = -1;
  int positionSeconds_ = 0;
  bool positionMoving_ = false;
  QElapsedTimer positionClock_;
};
