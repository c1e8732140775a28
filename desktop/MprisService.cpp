#include "desktop/MprisService.h"

#include <QDBusError>
#include <QDBusMetaType>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "desktop/MprisPlayer.h"
#include "desktop/MprisProperties.h"
#include "desktop/MprisRoot.h"
#include "desktop/MprisTrackList.h"

namespace {

constexpr const char* kTrackIdBase = "/io/github/velmora/Velmora/disc_";
// A jump of more than this many seconds from where playing on would have taken the position
// is a seek; the poll's one-second steps and a late timer stay below it.
constexpr int kSeekSlackSeconds = 2;

// A short name of the disc from its table, so that the ids of one disc's tracks are not
// those of another's.
QString discKey(const std::vector<MediaControlLink::Track>& tracks) {
  if (tracks.empty()) return {};
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 16777619u;
    }
  };
  mix(static_cast<std::uint32_t>(tracks.size()));
  for (const MediaControlLink::Track& t : tracks) {
    mix(static_cast<std::uint32_t>(t.number));
    mix(static_cast<std::uint32_t>(t.lengthSeconds));
  }
  return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0'));
}

const MediaControlLink::Track* trackOf(const MprisService::Snapshot& look, int n) {
  for (const MediaControlLink::Track& t : look.tracks)
    if (t.number == n) return &t;
  return nullptr;
}

}  // namespace

MprisService::MprisService(MediaControlLink& link, const QDBusConnection& bus,
                           const QString& desktopEntry)
    : link_(link),
      bus_(bus),
      desktopEntry_(desktopEntry),
      root_(new MprisRoot(this)),
      player_(new MprisPlayer(this)),
      trackList_(new MprisTrackList(this)),
      properties_(new MprisProperties(this)) {
  qDBusRegisterMetaType<QList<QVariantMap>>();
  const Snapshot look = Look();
  lastPlayer_ = PlayerProperties(look);
  lastIds_ = TrackIds(look);
  for (const QDBusObjectPath& id : lastIds_)
    lastMetadata_.push_back(Metadata(look, TrackNumber(look, id)));
  rememberPosition(look);
  link_.OnMediaChange = [this] { Publish(); };
}

MprisService::~MprisService() {
  link_.OnMediaChange = nullptr;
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

MprisService::Snapshot MprisService::Look() const {
  Snapshot look;
  look.status = link_.MediaStatus();
  if (look.status.mediaPresent) look.tracks = link_.MediaTracks();
  look.discKey = discKey(look.tracks);
  return look;
}

QString MprisService::PlaybackStatus(const MediaControlLink::Status& s) {
  if (s.mediaPresent && s.playing) return s.paused ? "Paused" : "Playing";
  return QStringLiteral("Stopped");
}

QDBusObjectPath MprisService::TrackId(const Snapshot& look, int n) {
  if (!trackOf(look, n)) return QDBusObjectPath(QString::fromLatin1(kNoTrack));
  return QDBusObjectPath(QString::fromLatin1(kTrackIdBase) + look.discKey +
                         QStringLiteral("/track_%1").arg(n));
}

QVariantMap MprisService::Metadata(const Snapshot& look, int n) {
  QVariantMap m;
  m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId(look, n)));
  const MediaControlLink::Track* t = trackOf(look, n);
  if (!t) return m;
  m.insert(QStringLiteral("mpris:length"), qlonglong(t->lengthSeconds) * 1000000);
  m.insert(QStringLiteral("xesam:trackNumber"), t->number);
  m.insert(QStringLiteral("xesam:title"), t->title.empty()
                                              ? QStringLiteral("Track %1").arg(t->number)
                                              : QString::fromStdString(t->title));
  if (!t->artist.empty())
    m.insert(QStringLiteral("xesam:artist"), QStringList{QString::fromStdString(t->artist)});
  if (!t->album.empty()) m.insert(QStringLiteral("xesam:album"), QString::fromStdString(t->album));
  if (!t->albumArtist.empty())
    m.insert(QStringLiteral("xesam:albumArtist"),
             QStringList{QString::fromStdString(t->albumArtist)});
  if (t->discNumber > 0) m.insert(QStringLiteral("xesam:discNumber"), t->discNumber);
  if (!t->artUrl.empty())
    m.insert(QStringLiteral("mpris:artUrl"), QString::fromStdString(t->artUrl));
  return m;
}

int MprisService::TrackNumber(const Snapshot& look, const QDBusObjectPath& id) {
  for (const MediaControlLink::Track& t : look.tracks)
    if (TrackId(look, t.number) == id) return t.number;
  return 0;
}

QList<QDBusObjectPath> MprisService::TrackIds(const Snapshot& look) {
  QList<QDBusObjectPath> ids;
  for (const MediaControlLink::Track& t : look.tracks) ids.append(TrackId(look, t.number));
  return ids;
}

qlonglong MprisService::PositionMicroseconds(const MediaControlLink::Status& s) {
  if (!s.mediaPresent || !s.playing) return 0;
  return qlonglong(s.positionSeconds) * 1000000;
}

QVariantMap MprisService::PlayerProperties(const Snapshot& look) {
  const MediaControlLink::Status& s = look.status;
  const bool disc = s.mediaPresent;
  QVariantMap p;
  p.insert(QStringLiteral("PlaybackStatus"), PlaybackStatus(s));
  p.insert(QStringLiteral("LoopStatus"), s.repeat ? "Playlist" : "None");
  p.insert(QStringLiteral("Shuffle"), s.shuffle);
  p.insert(QStringLiteral("Volume"), s.volume / 100.0);
  p.insert(QStringLiteral("Metadata"), Metadata(look, disc ? s.currentTrack : 0));
  p.insert(QStringLiteral("Rate"), 1.0);
  p.insert(QStringLiteral("MinimumRate"), 1.0);
  p.insert(QStringLiteral("MaximumRate"), 1.0);
  p.insert(QStringLiteral("CanPlay"), disc);
  p.insert(QStringLiteral("CanPause"), disc);
  p.insert(QStringLiteral("CanSeek"), disc && s.playing);
  p.insert(QStringLiteral("CanGoNext"), disc);
  p.insert(QStringLiteral("CanGoPrevious"), disc);
  p.insert(QStringLiteral("CanControl"), true);
  return p;
}

void MprisService::Publish() {
  const Snapshot look = Look();

  const QVariantMap player = PlayerProperties(look);
  QVariantMap changed;
  for (auto it = player.cbegin(); it != player.cend(); ++it)
    if (lastPlayer_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  lastPlayer_ = player;

  const QList<QDBusObjectPath> ids = TrackIds(look);
  std::vector<QVariantMap> metadata;
  for (const MediaControlLink::Track& t : look.tracks) metadata.push_back(Metadata(look, t.number));
  if (ids != lastIds_) {
    const int current = look.status.mediaPresent ? look.status.currentTrack : 0;
    emit trackList_->TrackListReplaced(ids, TrackId(look, current));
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
      emit player_->Seeked(PositionMicroseconds(s));
  }
  rememberPosition(look);
}

void MprisService::Seeked(qlonglong positionUs) {
  emit player_->Seeked(positionUs);
  rememberPosition(Look());
}

void MprisService::rememberPosition(const Snapshot& look) {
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
