// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "tools/skingen/Palette.h"

// Writes Windows device-independent bitmaps with 8 bits per pixel: BITMAPFILEHEADER,
// BITMAPINFOHEADER, a 256-entry palette, uncompressed rows stored bottom-up and padded to
// four bytes. Every pixel is mapped to its nearest palette entry.
class BmpWriter {
 public:
  static QByteArray Encode(const QImage& image, const Palette& palette);
  // Writes the bytes to the path; false with a reason when the file cannot be written.
  static bool Save(const QByteArray& bytes, const QString& path, QString& reason);
};
