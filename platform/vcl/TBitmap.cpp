// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/TBitmap.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "platform/vcl/BmpReader.h"
#include "platform/vcl/Exception.h"

// Keeps one image and a canvas that draws on it, and fills the image from a resource, a file or
// bytes in memory. The canvas holds the address of image_, so loads and resizes assign to that
// member and never replace it. All loads decode first and then go through SetImage, so a failed
// load throws and leaves the old image in place.
TBitmap::TBitmap() : canvas_(&image_) {}

namespace {

QImage decodeOrThrow(const QByteArray& bytes, const QString& what) {
  QImage image;
  QString reason;
  if (!BmpReader::Decode(bytes, image, reason))
    throw Exception(QStringLiteral("%1 is not a valid bitmap: %2").arg(what, reason).toStdString());
  return image;
}

}  // namespace

void TBitmap::LoadFromResourceName(const QString& name) {
  QFile f(QStringLiteral(":/bitmaps/%1.bmp").arg(name));
  if (!f.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Bitmap resource %1 not found").arg(name).toStdString());
  SetImage(decodeOrThrow(f.readAll(), QStringLiteral("Bitmap resource %1").arg(name)));
}

void TBitmap::LoadFromFile(const QString& path) {
  QFile f(path);
  if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Cannot open %1: %2")
            .arg(path, QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : f.errorString())
            .toStdString());
  // Refused before reading, so that a huge file is never pulled into memory.
  if (f.size() > BmpReader::kMaxFileBytes)
    throw Exception(QStringLiteral("%1 is not a valid bitmap: file is too large (%2 bytes)")
                        .arg(path)
                        .arg(f.size())
                        .toStdString());
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError)
    throw Exception(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()).toStdString());
  SetImage(decodeOrThrow(bytes, path));
}

void TBitmap::LoadFromBytes(const QByteArray& bytes, const QString& what) {
  SetImage(decodeOrThrow(bytes, what));
}

void TBitmap::ReleaseImage() {
  image_ = QImage();
  pendingW_ = pendingH_ = 0;
}

void TBitmap::SetImage(const QImage& image) {
  // Everything is held as RGB32, four bytes a pixel; resize() copies rows by that size.
  image_ =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == image_.width() && h == image_.height()) return;
  if (w == 0 || h == 0) {
    // Qt cannot hold a zero-sized image with a size; keep the wanted size in a null image.
    image_ = QImage();
    // On a new bitmap SetWidth(100) arrives as (100, 0) and only the 100 is kept; SetHeight(50)
    // then arrives as (100, 50) and the image is made.
    pendingW_ = w;
    pendingH_ = h;
    return;
  }
  QImage next(w, h, QImage::Format_RGB32);
  // Opaque black; a new QImage's pixels are uninitialised, so the area the old image does not
  // cover must be filled.
  next.fill(0xFF000000u);
  for (int y = 0; y < std::min(h, image_.height()); ++y)
    std::memcpy(next.scanLine(y), image_.constScanLine(y),
                static_cast<size_t>(std::min(w, image_.width())) * 4);
  image_ = next;
  pendingW_ = w;
  pendingH_ = h;
}

void TBitmap::SetWidth(int w) {
  // A null image reports a height of 0, so the other side must come from the pending size or it
  // would be lost.
  resize(w, image_.isNull() ? pendingH_ : image_.height());
}
void TBitmap::SetHeight(int h) {
  resize(image_.isNull() ? pendingW_ : image_.width(), h);
}
