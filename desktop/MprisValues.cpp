// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisValues.h"

#include <QStringList>
#include <cstdint>

namespace {

// Turns one look at the window into the values that the adaptors return and Publish compares.
// Look() comes first and fills a Snapshot; the rest work from that or its status alone, so values
// taken from one snapshot agree with each other. Track ids join this base, the disc key and the
// track number, and TrackNumber maps them back.
constexpr const char* kTrackIdBase = "/io/github/velmora/Velmora/disc_";
// A short name of the disc from its table, so that the ids of one disc's tracks are not
// those of another's.
QString discKey(const std::vector<MediaControlLink::Track>& tracks) {
  if (tracks.empty()) return {};
  // A 32-bit FNV-1a hash; the unsigned multiplication wraps modulo 2^32.
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t v) {
    // Feeds the value lowest byte first, whatever the machine's byte order: 300 goes in as 44, 1,
    // 0, 0.
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 16777619u;
    }
  };
  mix(static_cast<std::uint32_t>(tracks.size()));
  // Only numbers and lengths count. When a title changes the ids stay the same, so Publish sends
  // TrackMetadataChanged and not TrackListReplaced.
  for (const MediaControlLink::Track& t : tracks) {
    mix(static_cast<std::uint32_t>(t.number));
    mix(static_cast<std::uint32_t>(t.lengthSeconds));
  }
  // Padded to eight hex digits: 0x1a2b gives 00001a2b.
  return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0'));
}

// Matches the track's number, not its index. The pointer is into look.tracks, so it lasts no
// longer than the snapshot.
const MediaControlLink::Track* trackOf(const MprisValues::Snapshot& look, int n) {
  for (const MediaControlLink::Track& t : look.tracks)
    if (t.number == n) return &t;
  return nullptr;
}

}  // namespace

MprisValues::Snapshot MprisValues::Look(MediaControlLink& link) {
  Snapshot look;
  look.status = link.MediaStatus();
  // Without a disc the list stays empty, and every number then maps to kNoTrack.
  if (look.status.mediaPresent) look.tracks = link.MediaTracks();
  look.discKey = discKey(look.tracks);
  return look;
}

QString MprisValues::PlaybackStatus(const MediaControlLink::Status& s) {
  if (s.mediaPresent && s.playing) return s.paused ? "Paused" : "Playing";
  return QStringLiteral("Stopped");
}

QDBusObjectPath MprisValues::TrackId(const Snapshot& look, int n) {
  if (!trackOf(look, n)) return QDBusObjectPath(QString::fromLatin1(kNoTrack));
  return QDBusObjectPath(QString::fromLatin1(kTrackIdBase) + look.discKey +
                         QStringLiteral("/track_%1").arg(n));
}

QVariantMap MprisValues::Metadata(const Snapshot& look, int n) {
  QVariantMap m;
  m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId(look, n)));
  const MediaControlLink::Track* t = trackOf(look, n);
  if (!t) return m;
  // Widened before multiplying, since from 2148 s on the product no longer fits a 32-bit int.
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

// Rebuilds each id and compares, with no parsing of the path. An id from a disc with another key
// matches nothing and gives 0.
int MprisValues::TrackNumber(const Snapshot& look, const QDBusObjectPath& id) {
  for (const MediaControlLink::Track& t : look.tracks)
    if (TrackId(look, t.number) == id) return t.number;
  return 0;
}

// Keeps the order of look.tracks; Publish relies on it to pair ids[i] with metadata[i].
QList<QDBusObjectPath> MprisValues::TrackIds(const Snapshot& look) {
  QList<QDBusObjectPath> ids;
  for (const MediaControlLink::Track& t : look.tracks) ids.append(TrackId(look, t.number));
  return ids;
}

qlonglong MprisValues::PositionMicroseconds(const MediaControlLink::Status& s) {
  if (!s.mediaPresent || !s.playing) return 0;
  return qlonglong(s.positionSeconds) * 1000000;
}

QVariantMap MprisValues::PlayerProperties(const Snapshot& look) {
  const MediaControlLink::Status& s = look.status;
  const bool disc = s.mediaPresent;
  QVariantMap p;
  p.insert(QStringLiteral("PlaybackStatus"), PlaybackStatus(s));
  p.insert(QStringLiteral("LoopStatus"), s.repeat ? "Playlist" : "None");
  p.insert(QStringLiteral("Shuffle"), s.shuffle);
  p.insert(QStringLiteral("Volume"), s.volume / 100.0);
  // Track 0 matches no entry, so without a disc the map holds just the kNoTrack id.
  p.insert(QStringLiteral("Metadata"), Metadata(look, disc ? s.currentTrack : 0));
  p.insert(QStringLiteral("Rate"), 1.0);
  p.insert(QStringLiteral("MinimumRate"), 1.0);
  p.insert(QStringLiteral("MaximumRate"), 1.0);
  p.insert(QStringLiteral("CanPlay"), disc);
  p.insert(QStringLiteral("CanPause"), disc);
  // The same condition that Seek and SetPosition check; a paused disc still counts as playing.
  p.insert(QStringLiteral("CanSeek"), disc && s.playing);
  p.insert(QStringLiteral("CanGoNext"), disc);
  p.insert(QStringLiteral("CanGoPrevious"), disc);
  p.insert(QStringLiteral("CanControl"), true);
  return p;
}
