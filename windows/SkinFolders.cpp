// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/SkinFolders.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

QString SkinFolders::DefaultSkinsDirectory() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/share");
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + QStringLiteral("velmora/skins/");
}

namespace {

// By name without regard to letter case; names equal that way by code unit.
bool byName(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

constexpr const char* kArchiveSuffixes[] = {".wsz", ".zip"};

}  // namespace

bool SkinFolders::IsArchiveName(const QString& fileName) {
  for (const char* suffix : kArchiveSuffixes)
    if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) &&
        fileName.size() > qsizetype(std::strlen(suffix)))
      return true;
  return false;
}

QList<SkinFolders::Skin> SkinFolders::Skins(const QString& skinsDirectory) {
  QList<Skin> skins;
  QString base = skinsDirectory;
  if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  for (const QString& name : List(skinsDirectory))
    skins.append({name, base + name + QLatin1Char('/'), false});
  // QDir::Files follows links: a link to a file counts, a broken link does not.
  const QStringList files = QDir(skinsDirectory).entryList(QDir::Files, QDir::Unsorted);
  for (const QString& file : files) {
    if (file.startsWith(QLatin1Char('.')) || !IsArchiveName(file)) continue;
    skins.append({file.left(file.size() - 4), base + file, true});
  }
  std::sort(skins.begin(), skins.end(), [](const Skin& a, const Skin& b) {
    if (a.name != b.name) return byName(a.name, b.name);
    return a.archive != b.archive ? !a.archive : byName(a.path, b.path);
  });
  return skins;
}

QStringList SkinFolders::List(const QString& skinsDirectory) {
  // Without QDir::Hidden, names starting with a dot are not returned; QDir::Dirs follows
  // links, so a link to a folder is a folder and a broken link is nothing.
  QStringList names =
      QDir(skinsDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
  names.removeIf([](const QString& n) { return n.startsWith(QLatin1Char('.')); });
  std::sort(names.begin(), names.end(), byName);
  return names;
}
