// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/skingen/BmpWriter.h"

#include <QFile>
#include <cstdint>

namespace {

// Builds a complete bitmap file in memory, and saves such bytes to disk as a separate step.
// Headers, palette and rows are appended in file order by helpers that emit the low byte first,
// whatever the host's byte order. The sizes in the headers are computed beforehand, so they must
// agree with what is appended later.
void put16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

QByteArray BmpWriter::Encode(const QImage& source, const Palette& palette) {
  // Fixes the pixel layout so that the rows below can be read as QRgb values.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const std::uint32_t width = static_cast<std::uint32_t>(image.width());
  const std::uint32_t height = static_cast<std::uint32_t>(image.height());
  // Rounds up to a multiple of four: a width of 197 gives 200, so each row ends in three zero
  // bytes.
  const std::uint32_t stride = (width + 3u) & ~3u;
  const std::uint32_t fileHeader = 14, infoHeader = 40, paletteBytes = 256 * 4;
  const std::uint32_t offset = fileHeader + infoHeader + paletteBytes;
  const std::uint32_t pixelBytes = stride * height;

  QByteArray out;
  out.reserve(static_cast<qsizetype>(offset + pixelBytes));
  out.append("BM", 2);
  put32(out, offset + pixelBytes);
  put16(out, 0);
  put16(out, 0);
  put32(out, offset);

  put32(out, infoHeader);
  put32(out, width);
  put32(out, height);  // positive: rows run bottom-up
  put16(out, 1);       // planes
  put16(out, 8);       // bits per pixel
  put32(out, 0);       // BI_RGB
  put32(out, pixelBytes);
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 256);  // colours used
  put32(out, 0);    // all important

  // Entries are stored blue, green, red, zero. The pixel offset of 14 + 40 + 1024 = 1078 holds
  // only for exactly 256 of them.
  for (QRgb c : palette.Colors()) {
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
    out.append('\0');
  }

  for (int y = static_cast<int>(height) - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (std::uint32_t x = 0; x < width; ++x)
      out.append(static_cast<char>(palette.Nearest(row[x])));
    for (std::uint32_t x = width; x < stride; ++x) out.append('\0');
  }
  return out;
}

bool BmpWriter::Save(const QByteArray& bytes, const QString& path, QString& reason) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    reason = f.errorString();
    return false;
  }
  // A partial write counts as a failure too.
  if (f.write(bytes) != bytes.size()) {
    reason = f.errorString();
    return false;
  }
  return true;
}
