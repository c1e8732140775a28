#include "desktop/MprisTrackList.h"

#include "desktop/MprisService.h"

MprisTrackList::MprisTrackList(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QList<QDBusObjectPath> MprisTrackList::Tracks() const {
  return MprisService::TrackIds(service_->Look());
}

QList<QVariantMap> MprisTrackList::GetTracksMetadata(const QList<QDBusObjectPath>& trackIds) {
  const MprisService::Snapshot look = service_->Look();
  QList<QVariantMap> result;
  for (const QDBusObjectPath& id : trackIds)
    if (const int n = MprisService::TrackNumber(look, id))
      result.append(MprisService::Metadata(look, n));
  return result;
}

// The disc's table is what it is: CanEditTracks is false, so these two change nothing.
void MprisTrackList::AddTrack(const QString&, const QDBusObjectPath&, bool) {}
void MprisTrackList::RemoveTrack(const QDBusObjectPath&) {}

void MprisTrackList::GoTo(const QDBusObjectPath& trackId) {
  const int n = MprisService::TrackNumber(service_->Look(), trackId);
  if (n == 0) return;  // not a track of this disc (any more): nothing happens
  service_->Link().PlayMediaTrack(n);
  service_->Publish();
}
