#include "windows/SkinFolders.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString SkinFolders::DefaultSkinsDirectory() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/share");
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + QStringLiteral("velmora/skins/");
}

QStringList SkinFolders::List(const QString& skinsDirectory) {
  // Without QDir::Hidden, names starting with a dot are not returned; QDir::Dirs follows
  // links, so a link to a folder is a folder and a broken link is nothing.
  QStringList names =
      QDir(skinsDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
  names.removeIf([](const QString& n) { return n.startsWith(QLatin1Char('.')); });
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}
