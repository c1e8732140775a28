// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SkinPaths.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "platform/vcl/TApplication.h"
#include "windows/MainWindowLink.h"
#include "windows/SkinFolders.h"

void SkinPaths::Apply(MainWindowLink& window, const QString& path) {
  if (QFileInfo(path).isDir()) {
    QString folder = path;
    // A folder from FromDrop arrives without its trailing slash, since cleanPath strips it;
    // "/skins/blue" becomes "/skins/blue/" here.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    window.ApplySkinDirectory(folder);
  } else {
    window.ApplySkinArchive(path);
  }
}

QString SkinPaths::FromDrop(const QList<QUrl>& urls) {
  // Two skins dropped together are refused, not reduced to the first.
  if (urls.size() != 1 || !urls.front().isLocalFile()) return QString();
  const QString path = QDir::cleanPath(urls.front().toLocalFile());
  const QFileInfo info(path);
  if (info.isDir()) return path;
  // A path that no longer exists is neither folder nor file and ends in the empty string below.
  if (info.isFile() && SkinFolders::IsArchiveName(info.fileName())) return path;
  return QString();
}

void SkinPaths::DragEnter(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && !FromDrop(event->mimeData()->urls()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void SkinPaths::Drop(MainWindowLink& window, QDropEvent* event) {
  const QString skin =
      event->mimeData()->hasUrls() ? FromDrop(event->mimeData()->urls()) : QString();
  if (skin.isEmpty()) {
    event->ignore();
    return;
  }
  // Accepted before the skin is applied, so an error raised by Apply does not turn the drop into
  // an ignored one.
  event->acceptProposedAction();
  HandlerGuard([&] { Apply(window, skin); });
}
