// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/TIcon.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "platform/vcl/Exception.h"

namespace {

// Decoded as PNG and nothing else: a reader left to detect the format (as QImage::load and
// QIcon do, even when told the format) loads and asks every image format plugin first, which
// costs start-up time.
bool ReadPng(const QString& path, QImage& image) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read(&image);
}

}  // namespace

void TIcon::LoadFromResourceName(const QString& name) {
  const QString path = QStringLiteral(":/icons/%1.png").arg(name);
  if (!QFile::exists(path))
    throw Exception(QStringLiteral("Icon resource %1 not found").arg(name).toStdString());
  QImage image;
  if (!ReadPng(path, image))
    throw Exception(QStringLiteral("Icon resource %1 is not a valid PNG").arg(name).toStdString());
  icon_ = QIcon(QPixmap::fromImage(image));
  // The smaller and larger drawings, where present, keep the icon crisp in a 16 or 22 pixel
  // tray instead of being scaled down from 32.
  for (const char* size : {"16", "22", "48"}) {
    QImage sized;
    if (ReadPng(QStringLiteral(":/icons/%1-%2.png").arg(name, QLatin1String(size)), sized))
      icon_.addPixmap(QPixmap::fromImage(sized));
  }
  name_ = name;
}
