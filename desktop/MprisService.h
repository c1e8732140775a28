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

#include "desktop/MediaControlLink.h"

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
// Contract: UI thread. The link outlives the service; the service sets and clears the link's
// OnMediaChange. The bus name is not the service's business (SingleInstance claims it).
// Qt hands the context of a call to an adaptor's parent: the adaptors answer errors through it.
class MprisService : public QObject, public QDBusContext {
  Q_OBJECT
 public:
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
  static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

  MprisService(MediaControlLink& link, const QDBusConnection& bus, const QString& desktopEntry);
  ~MprisService() override;

  // Exports the object with its three interfaces; false (with the bus's reason) when the path
  // is taken.
  bool Register(QString& error);

  // What one look at the window gives: its state and the disc's tracks.
  struct Snapshot {
    MediaControlLink::Status status;
    std::vector<MediaControlLink::Track> tracks;
    QString discKey;  // names this disc in the track ids; empty without a disc
  };
  Snapshot Look() const;

  // Values as the interfaces give them.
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

  MediaControlLink& Link() const { return link_; }
  const QString& DesktopEntry() const { return desktopEntry_; }

  // Publishes every change since the last call.
  void Publish();
  // A seek made over the bus: Seeked at once, and the jump is not reported again.
  void Seeked(qlonglong positionUs);

 private:
  void propertiesChanged(const char* interface, const QVariantMap& changed,
                         const QStringList& invalidated);
  void rememberPosition(const Snapshot& look);

  MediaControlLink& link_;
  QDBusConnection bus_;
  QString desktopEntry_;
  MprisRoot* root_;
  MprisPlayer* player_;
  MprisTrackList* trackList_;
  MprisProperties* properties_;
  bool registered_ = false;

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
