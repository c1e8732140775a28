// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisTrackList.h"

#include "desktop/MprisHost.h"

MprisTrackList::MprisTrackList(QObject* parent, MprisHost& host)
    : QDBusAbstractAdaptor(parent), host_(host) {}

QList<QDBusObjectPath> MprisTrackList::Tracks() const {
  return MprisValues::TrackIds(host_.Look());
}

QList<QVariantMap> MprisTrackList::GetTracksMetadata(const QList<QDBusObjectPath>& trackIds) {
  const MprisValues::Snapshot look = host_.Look();
  QList<QVariantMap> result;
  for (const QDBusObjectPath& id : trackIds)
    if (const int n = MprisValues::TrackNumber(look, id))
      result.append(MprisValues::Metadata(look, n));
  return result;
}

// The disc's table is what it is: CanEditTracks is false, so these two change nothing.
void MprisTrackList::AddTrack(const QString&, const QDBusObjectPath&, bool) {}
void MprisTrackList::RemoveTrack(const QDBusObjectPath&) {}

void MprisTrackList::GoTo(const QDBusObjectPath& trackId) {
  host_.Command([&] {
    const int n = MprisValues::TrackNumber(host_.Look(), trackId);
    if (n == 0) return;  // not a track of this disc (any more): nothing happens
    host_.Link().PlayMediaTrack(n);
    host_.Publish();
  });
}
