// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusObjectPath>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <vector>

#include "desktop/MediaControlLink.h"

// The values the MPRIS interfaces give, worked out from one look at the window: no bus, no
// state of their own.
class MprisValues {
 public:
  static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

  // What one look at the window gives: its state and the disc's tracks.
  struct Snapshot {
    MediaControlLink::Status status;
    std::vector<MediaControlLink::Track> tracks;
    QString discKey;  // names this disc in the track ids; empty without a disc
  };
  static Snapshot Look(MediaControlLink& link);

  static QString PlaybackStatus(const MediaControlLink::Status& s);
  static QDBusObjectPath TrackId(const Snapshot& look, int n);
  // Metadata of track n (1-based) of the disc; the empty-track map for no track.
  static QVariantMap Metadata(const Snapshot& look, int n);
  // The track whose id is `id`, or 0.
  static int TrackNumber(const Snapshot& look, const QDBusObjectPath& id);
  static QList<QDBusObjectPath> TrackIds(const Snapshot& look);
  static qlonglong PositionMicroseconds(const MediaControlLink::Status& s);
  // The Player interface's properties that are announced when they change (all but Position).
  static QVariantMap PlayerProperties(const Snapshot& look);
};
