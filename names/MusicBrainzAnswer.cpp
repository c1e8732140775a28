// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/MusicBrainzAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

using Outcome = MusicBrainzAnswer::Outcome;

// A CD's table of contents holds at most 99 tracks. NamesCache::Read refuses an entry with more
// than that, so what ReadTracks gathers has to stay within it.
constexpr int kMaxTracks = 99;

// "name + joinphrase" of every credit in order: "A feat. B", "A & B".
bool CreditText(const QJsonValue& value, std::string& out) {
  out.clear();
  if (value.isUndefined() || value.isNull()) return true;
  if (!value.isArray()) return false;
  // Gathered apart from out, so that a malformed credit later in the list leaves out empty instead
  // of half written.
  QString text;
  for (const QJsonValue& credit : value.toArray()) {
    if (!credit.isObject()) return false;
    const QJsonObject o = credit.toObject();
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue join = o.value(QLatin1String("joinphrase"));
    if (!name.isString() || !(join.isString() || join.isUndefined() || join.isNull())) return false;
    text += name.toString() + join.toString();
  }
  out = text.toStdString();
  return true;
}

// Keeps absent apart from malformed: a missing or null value gives true and an empty text, a value
// of another type gives false, which the callers turn into a refusal.
bool OptionalString(const QJsonObject& o, const char* key, std::string& out) {
  const QJsonValue v = o.value(QLatin1String(key));
  out.clear();
  if (v.isUndefined() || v.isNull()) return true;
  if (!v.isString()) return false;
  out = v.toString().toStdString();
  return true;
}

// A medium whose discs are missing or not a list reads as an empty array, so it just does not
// match. discId must not be empty, since a disc without an id reads as an empty text and would
// equal it.
bool ListsDisc(const QJsonObject& medium, const QString& discId) {
  for (const QJsonValue& disc : medium.value(QLatin1String("discs")).toArray())
    if (disc.toObject().value(QLatin1String("id")).toString() == discId) return true;
  return false;
}

int TrackCount(const QJsonObject& medium) {
  const QJsonValue count = medium.value(QLatin1String("track-count"));
  if (count.isDouble()) return count.toInt();
  return static_cast<int>(medium.value(QLatin1String("tracks")).toArray().size());
}

// The tracks of the chosen medium; false when they are not of the documented shape.
bool ReadTracks(const QJsonObject& medium, const std::string& albumArtist, DiscNamesInfo& names,
                std::string& why) {
  const QJsonValue tracks = medium.value(QLatin1String("tracks"));
  if (!tracks.isArray()) {
    why = "the medium has no track list";
    return false;
  }
  for (const QJsonValue& value : tracks.toArray()) {
    // A longer list is cut, not refused: the tracks after the 99th are not even checked.
    if (names.tracks.size() >= kMaxTracks) break;
    if (!value.isObject()) {
      why = "a track is not an object";
      return false;
    }
    const QJsonObject track = value.toObject();
    DiscNamesInfo::Track t;
    if (!OptionalString(track, "title", t.title) ||
        !CreditText(track.value(QLatin1String("artist-credit")), t.artist)) {
      why = "a track's title or artist credit is malformed";
      return false;
    }
    if (t.artist.empty()) t.artist = albumArtist;
    names.tracks.push_back(std::move(t));
  }
  return true;
}

}  // namespace

// Walks the releases in order and the media within each, and returns at the first medium that
// fits. What comes after it is not checked, while a malformed release before it refuses the whole
// answer. A refusal after the fit can leave out partly filled, so out counts only with Chosen.
Outcome MusicBrainzAnswer::Choose(const QByteArray& body, const std::string& discId,
                                  int audioTracks, bool fuzzy, MusicBrainzChoice& out,
                                  std::string& why) {
  // ReadTracks appends to the tracks, so a choice used before has to be emptied first.
  out = MusicBrainzChoice();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    why = "the answer is not a JSON object";
    return Outcome::Refused;
  }
  const QJsonValue releases = document.object().value(QLatin1String("releases"));
  if (releases.isUndefined()) return Outcome::NoMatch;  // a disc ID with no release
  if (!releases.isArray()) {
    why = "the releases are not a list";
    return Outcome::Refused;
  }
  const QString id = QString::fromStdString(discId);
  for (const QJsonValue& releaseValue : releases.toArray()) {
    if (!releaseValue.isObject()) {
      why = "a release is not an object";
      return Outcome::Refused;
    }
    const QJsonObject release = releaseValue.toObject();
    const QJsonValue media = release.value(QLatin1String("media"));
    if (!media.isArray() && !media.isUndefined()) {
      why = "a release's media are not a list";
      return Outcome::Refused;
    }
    for (const QJsonValue& mediumValue : media.toArray()) {
      const QJsonObject medium = mediumValue.toObject();
      // With 12 audio tracks, a fuzzy answer's set of a 10-track and a 12-track medium gives the
      // second. By disc ID the track count is not compared.
      const bool fits = fuzzy ? TrackCount(medium) == audioTracks : ListsDisc(medium, id);
      if (!fits) continue;
      DiscNamesInfo& names = out.names;
      names.discId = discId;
      if (!OptionalString(release, "title", names.album) ||
          !CreditText(release.value(QLatin1String("artist-credit")), names.albumArtist) ||
          !OptionalString(release, "id", out.release)) {
        why = "the release's title, artist credit or id is malformed";
        return Outcome::Refused;
      }
      const QJsonValue position = medium.value(QLatin1String("position"));
      names.discNumber = position.isDouble() && position.toInt() > 0 ? position.toInt() : 0;
      if (!ReadTracks(medium, names.albumArtist, names, why)) return Outcome::Refused;
      const QJsonObject art = release.value(QLatin1String("cover-art-archive")).toObject();
      // A release whose id is missing or no MBID still gives its names, just without a cover.
      out.frontCover = art.value(QLatin1String("front")).toBool() && IsMbid(out.release);
      return Outcome::Chosen;
    }
  }
  return Outcome::NoMatch;
}

// The length goes first, so the hyphens have fixed places: groups of 8, 4, 4 and 4 digits put them
// at 8, 13, 18 and 23, and 32 digits with 4 hyphens make 36.
bool MusicBrainzAnswer::IsMbid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = (i == 8 || i == 13 || i == 18 || i == 23)
                        ? c == '-'
                        : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!ok) return false;
  }
  return true;
}
