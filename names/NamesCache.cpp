// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NamesCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <vector>

#include "names/DiscIdentifier.h"
#include "names/MusicBrainzAnswer.h"

namespace {

// Read refuses a file with another number, and one with none, which reads as 0. When the fields
// change their meaning, a new number makes the old files count as absent.
constexpr int kFormat = 1;
// Names of a whole disc are a few kilobytes; a larger file is not ours.
constexpr qint64 kMaxNamesFile = 1 << 20;
const char* const kNamesSuffix = ".json";
constexpr int kMaxTracks = 99;
constexpr int kMaxDiscNumber = 999;
// A clock set back a little does not spoil what was fetched before.
constexpr std::int64_t kFutureSlackSeconds = 24 * 3600;

QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Stricter than an answer's fields: a missing string is a refusal, because Write puts every one
// in, even when empty.
bool StringField(const QJsonObject& o, const char* key, std::string& out) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return false;
  out = v.toString().toStdString();
  return true;
}

}  // namespace

NamesCache::NamesCache(QString folder, std::int64_t capBytes)
    : folder_(std::move(folder)), capBytes_(capBytes) {}

QString NamesCache::DefaultFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  // The variable counts only when it is an absolute path.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.cache";
  return base + "/velmora";
}

// The ID becomes part of a path unchecked here; Read and Write test it with
// DiscIdentifier::Plausible first.
QString NamesCache::NamesPath(const std::string& discId) const {
  return folder_ + '/' + FromUtf8(discId) + kNamesSuffix;
}

// Fills entry while it checks, so a false can leave it half filled and only a true makes it
// usable. A missing cover is no reason to refuse: the names then come back with coverFile empty.
bool NamesCache::Read(const std::string& discId, Entry& entry) const {
  entry = Entry();
  if (!DiscIdentifier::Plausible(discId)) return false;
  QFile file(NamesPath(discId));
  if (file.size() > kMaxNamesFile || !file.open(QIODevice::ReadOnly)) return false;
  // Text that does not parse gives an empty object, whose format reads as 0 and is refused below.
  const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxNamesFile));
  const QJsonObject o = document.object();
  DiscNamesInfo& n = entry.names;
  std::string cover;
  if (o.value(QLatin1String("format")).toInt() != kFormat || !StringField(o, "disc", n.discId) ||
      n.discId != discId || !StringField(o, "album", n.album) ||
      !StringField(o, "albumArtist", n.albumArtist) || !StringField(o, "release", entry.release) ||
      !StringField(o, "cover", cover) || !o.value(QLatin1String("tracks")).isArray())
    return false;
  // Checked as an answer is before anything is cast or put into a URL.
  const QJsonValue fetchedAt = o.value(QLatin1String("fetchedAt"));
  // A file dated 3 hours ahead still passes, one dated two days ahead does not.
  const double latest =
      static_cast<double>(QDateTime::currentSecsSinceEpoch() + kFutureSlackSeconds);
  if (!fetchedAt.isDouble() || !(fetchedAt.toDouble() >= 0 && fetchedAt.toDouble() <= latest))
    return false;
  entry.fetchedAt = static_cast<std::int64_t>(fetchedAt.toDouble());
  const QJsonValue discNumber = o.value(QLatin1String("discNumber"));
  if (!discNumber.isDouble() ||
      !(discNumber.toDouble() >= 0 && discNumber.toDouble() <= kMaxDiscNumber))
    return false;
  n.discNumber = discNumber.toInt();
  entry.frontCover = o.value(QLatin1String("frontCover")).toBool();
  entry.unknown = o.value(QLatin1String("unknown")).toBool();
  const QJsonArray trackList = o.value(QLatin1String("tracks")).toArray();
  if (!entry.release.empty() && !MusicBrainzAnswer::IsMbid(entry.release)) return false;
  // The cover is looked up by its release's MBID, so the flag means nothing without one.
  if (entry.frontCover && entry.release.empty()) return false;
  if (trackList.size() > kMaxTracks) return false;
  // Unknown means that the database gave nothing, so a release, tracks or a cover beside it
  // contradict the flag.
  if (entry.unknown && (!entry.release.empty() || !trackList.isEmpty() || !cover.empty()))
    return false;
  for (const QJsonValue& v : trackList) {
    DiscNamesInfo::Track t;
    if (!StringField(v.toObject(), "title", t.title) ||
        !StringField(v.toObject(), "artist", t.artist))
      return false;
    n.tracks.push_back(std::move(t));
  }
  // The cover belongs to this entry only under its own name, and only when it is there.
  if (!cover.empty()) {
    const QString path = folder_ + '/' + FromUtf8(cover);
    // The prefix takes in the dot, and no slash may follow, so the path stays inside the folder.
    // The file can be gone, since Trim removes covers and names one by one.
    if (FromUtf8(cover).startsWith(FromUtf8(discId) + '.') &&
        cover.find('/') == std::string::npos && QFileInfo(path).isFile())
      n.coverFile = path.toStdString();
  }
  // Used now: the size cap removes it last.
  file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
  return true;
}

bool NamesCache::Write(const Entry& entry) {
  const DiscNamesInfo& n = entry.names;
  if (!DiscIdentifier::Plausible(n.discId)) return false;
  QJsonArray tracks;
  for (const DiscNamesInfo::Track& t : n.tracks)
    tracks.append(QJsonObject{{"title", FromUtf8(t.title)}, {"artist", FromUtf8(t.artist)}});
  // Only the file name is stored; Read joins it to its own folder.
  const QString cover =
      n.coverFile.empty() ? QString() : QFileInfo(FromUtf8(n.coverFile)).fileName();
  const QJsonObject o{{"format", kFormat},
                      {"disc", FromUtf8(n.discId)},
                      {"album", FromUtf8(n.album)},
                      {"albumArtist", FromUtf8(n.albumArtist)},
                      {"discNumber", n.discNumber},
                      {"release", FromUtf8(entry.release)},
                      {"frontCover", entry.frontCover},
                      {"unknown", entry.unknown},
                      {"cover", cover},
                      {"fetchedAt", static_cast<double>(entry.fetchedAt)},
                      {"tracks", tracks}};
  if (!WriteFile(NamesPath(n.discId), QJsonDocument(o).toJson(QJsonDocument::Compact)))
    return false;
  Trim();
  return true;
}

// The names file does not point at the image until Write is called with coverFile set to the
// returned path. The ID and dot at the start of the name are what Read looks for.
QString NamesCache::WriteCover(const std::string& discId, const QByteArray& image,
                               const QString& suffix) {
  if (!DiscIdentifier::Plausible(discId)) return {};
  const QString path = folder_ + '/' + FromUtf8(discId) + ".front." + suffix;
  if (!WriteFile(path, image)) return {};
  Trim();
  // Trim can remove the image just written, for instance when it alone is larger than the cap.
  return QFileInfo::exists(path) ? path : QString();
}

bool NamesCache::WriteFile(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(folder_)) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write is thrown away, so a file already under this name stays as it was; the rename
  // comes with commit.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void NamesCache::Trim() {
  QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
  std::int64_t total = 0;
  for (const QFileInfo& f : files) total += f.size();
  if (total <= capBytes_) return;
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.lastModified() < b.lastModified();
  });
  // Goes from the oldest until the total fits: with a cap of 50, files of 30, 15 and 10 lose only
  // the first, leaving 25. A file that cannot be removed keeps its share of the total, and the
  // next one is tried.
  for (const QFileInfo& f : files) {
    if (total <= capBytes_) break;
    if (QFile::remove(f.absoluteFilePath())) total -= f.size();
  }
}
