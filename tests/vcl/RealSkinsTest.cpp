// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <string>

#include "platform/vcl/BmpReader.h"

namespace {

QString skinsDir() {
  const QString shared = qEnvironmentVariable("VELMORA_SHARED_DIR");
  return shared.isEmpty() ? QString() : shared + QStringLiteral("/realskins/skins");
}

QStringList realBmps() {
  QStringList files;
  QDirIterator it(skinsDir(), {QStringLiteral("*.bmp")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();  // the name filter ignores letter case
  files.sort();
  return files;
}

bool skinsPresent() {
  return !skinsDir().isEmpty() && QDir(skinsDir()).exists();
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// Every BMP that people shipped in a skin decodes.
TEST(RealSkins, EveryBmpDecodes) {
  if (!skinsPresent()) GTEST_SKIP() << "no real skins";
  const QStringList files = realBmps();
  ASSERT_FALSE(files.isEmpty());
  std::string failures;
  for (const QString& path : files) {
    QImage img;
    QString reason;
    if (!BmpReader::Decode(readAll(path), img, reason))
      failures += path.toStdString() + ": " + reason.toStdString() + "\n";
  }
  EXPECT_EQ(failures, "");
}

// Palette entry 0 of an RLE file: the colour of the pixels its stream skips.
bool rleEntryZero(const QByteArray& b, QRgb& entry) {
  if (b.size() < 54) return false;
  const auto u8 = [&](qsizetype i) { return static_cast<unsigned char>(b[i]); };
  const qsizetype header = u8(14) | u8(15) << 8;
  const unsigned compression = u8(30);
  if (header < 40 || (compression != 1 && compression != 2) || b.size() < 14 + header + 4)
    return false;
  const qsizetype at = 14 + header;
  entry = qRgb(u8(at + 2), u8(at + 1), u8(at));
  return true;
}

// And shows the same picture as Qt's own reader wherever that reads the file: an
// independent check of depth, palette, row order and RLE. Qt leaves the pixels that an RLE
// stream skips uninitialised, so there only the pixels Qt's reader wrote are compared (a
// skipped pixel is palette entry 0 in ours).
TEST(RealSkins, PixelsMatchQtsReader) {
  if (!skinsPresent()) GTEST_SKIP() << "no real skins";
  int compared = 0;
  for (const QString& path : realBmps()) {
    const QByteArray bytes = readAll(path);
    QImage ours, theirs;
    QString reason;
    if (!BmpReader::Decode(bytes, ours, reason) || !theirs.loadFromData(bytes, "BMP")) continue;
    theirs = theirs.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ours.size(), theirs.size()) << path.toStdString();
    QRgb skipped = 0;
    const bool rle = rleEntryZero(bytes, skipped);
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x) {
        const QRgb a = ours.pixel(x, y) | 0xFF000000u, t = theirs.pixel(x, y) | 0xFF000000u;
        if (a != t && !(rle && a == (skipped | 0xFF000000u))) ++differing;
      }
    EXPECT_EQ(differing, 0) << path.toStdString();
    ++compared;
  }
  EXPECT_GT(compared, 300);
}

}  // namespace
