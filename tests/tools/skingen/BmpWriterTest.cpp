// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "platform/vcl/BmpReader.h"
#include "tools/skingen/BmpWriter.h"
#include "tools/skingen/Palette.h"

namespace {

// Copies the bytes because the offset may not be aligned for a 32-bit read. The value comes out in
// host order, which equals the file's order on little-endian machines.
std::uint32_t u32(const QByteArray& b, int at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}

// Every palette entry in turn, so rows of odd widths exercise the row padding.
QImage palettePattern(int w, int h) {
  // Using only exact palette colours means encoding loses nothing and the round trip can be
  // compared exactly. The step of 7 shares no factor with 256, so a row passes through all entries
  // before repeating.
  const Palette& palette = Palette::Shared();
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, palette.At((x * 7 + y * 31) % 256));
  return image;
}

}  // namespace

TEST(BmpWriterTest, RoundTripsThroughTheReaderAtEveryRowPadding) {
  // The widths leave 3, 2, 1, 3, 0 and 1 padding bytes per row, which covers each possible
  // padding.
  for (const QSize size :
       {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(5, 7), QSize(64, 4), QSize(275, 116)}) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    const QImage source = palettePattern(size.width(), size.height());
    const QByteArray bytes = BmpWriter::Encode(source, Palette::Shared());
    // Rows are padded to a multiple of 4 bytes, so a width of 275 takes 276. Before them come the
    // 14-byte file header, the 40-byte info header and 256 palette entries of 4 bytes.
    const std::uint32_t stride = (static_cast<std::uint32_t>(size.width()) + 3u) & ~3u;
    ASSERT_EQ(static_cast<std::uint32_t>(bytes.size()),
              14u + 40u + 1024u + stride * static_cast<std::uint32_t>(size.height()));
    QImage decoded;
    QString reason;
    ASSERT_TRUE(BmpReader::Decode(bytes, decoded, reason)) << reason.toStdString();
    ASSERT_EQ(decoded.size(), source.size());
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        ASSERT_EQ(decoded.pixel(x, y) | 0xFF000000u, source.pixel(x, y) | 0xFF000000u)
            << "at " << x << "," << y;
  }
}

TEST(BmpWriterTest, StoresRowsBottomUp) {
  QImage image(2, 2, QImage::Format_RGB32);
  const Palette& palette = Palette::Shared();
  image.setPixel(0, 0, palette.At(10));
  image.setPixel(1, 0, palette.At(11));
  image.setPixel(0, 1, palette.At(20));
  image.setPixel(1, 1, palette.At(21));
  const QByteArray bytes = BmpWriter::Encode(image, palette);
  // The file header stores the start of the pixel data at offset 10. Rows of 2 pixels are padded
  // to 4 bytes, so the second stored row begins at +4.
  const int pixels = static_cast<int>(u32(bytes, 10));
  EXPECT_EQ(static_cast<unsigned char>(bytes[pixels]), 20);  // the bottom row comes first
  EXPECT_EQ(static_cast<unsigned char>(bytes[pixels + 1]), 21);
  EXPECT_EQ(static_cast<unsigned char>(bytes[pixels + 4]), 10);
  EXPECT_EQ(static_cast<unsigned char>(bytes[pixels + 5]), 11);
}

TEST(BmpWriterTest, MapsForeignColoursToTheNearestEntry) {
  QImage image(1, 1, QImage::Format_RGB32);
  const QRgb grey = Palette::Grey(30);
  // One step off in red and in blue, close enough that the grey it came from must still win.
  image.setPixel(0, 0, qRgb(qRed(grey) + 1, qGreen(grey), qBlue(grey) - 1));
  QImage decoded;
  QString reason;
  ASSERT_TRUE(BmpReader::Decode(BmpWriter::Encode(image, Palette::Shared()), decoded, reason));
  EXPECT_EQ(decoded.pixel(0, 0) | 0xFF000000u, grey | 0xFF000000u);
}
