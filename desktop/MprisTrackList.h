// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QList>
#include <QVariantMap>

class MprisHost;

// org.mpris.MediaPlayer2.TrackList: the disc's audio tracks, one id each, in disc order. The
// list is the disc's: it cannot be edited, and it is replaced when the disc changes.
class MprisTrackList : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.TrackList")
  Q_PROPERTY(QList<QDBusObjectPath> Tracks READ Tracks)
  Q_PROPERTY(bool CanEditTracks READ CanEditTracks)

 public:
  // Made by the host, as a child of its object PARENT.
  MprisTrackList(QObject* parent, MprisHost& host);

  QList<QDBusObjectPath> Tracks() const;
  bool CanEditTracks() const { return false; }

 public slots:
  QList<QVariantMap> GetTracksMetadata(const QList<QDBusObjectPath>& trackIds);
  void AddTrack(const QString& uri, const QDBusObjectPath& afterTrack, bool setAsCurrent);
  void RemoveTrack(const QDBusObjectPath& trackId);
  void GoTo(const QDBusObjectPath& trackId);

 signals:
  void TrackListReplaced(const QList<QDBusObjectPath>& tracks, const QDBusObjectPath& current);
  void TrackAdded(const QVariantMap& metadata, const QDBusObjectPath& afterTrack);
  void TrackRemoved(const QDBusObjectPath& trackId);
  void TrackMetadataChanged(const QDBusObjectPath& trackId, const QVariantMap& metadata);

 private:
  MprisHost& host_;
};
