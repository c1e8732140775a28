// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/vcl/BmpWriter.h"

namespace {

// Turns the writer's fields into the bytes of a BMP file, with multi-byte values stored low byte
// first. Write puts the headers, masks, palette and pixels in file order and derives the data
// offset from their sizes. PackRows is a separate step whose result the caller stores in pixels.
// Nothing compares the fields with that data, so tests can build contradictory files.
void put16(QByteArray& b, std::uint32_t v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}
void put32(QByteArray& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

}  // namespace

QByteArray BmpWriter::Write() const {
  QByteArray header;
  if (headerSize == 12) {
    put32(header, 12);
    put16(header, static_cast<std::uint32_t>(width));
    put16(header, static_cast<std::uint32_t>(height));
    put16(header, 1);
    put16(header, static_cast<std::uint32_t>(bpp));
  } else {
    QByteArray full;
    put32(full, static_cast<std::uint32_t>(headerSize));
    put32(full, static_cast<std::uint32_t>(width));
    put32(full, static_cast<std::uint32_t>(height));
    put16(full, 1);
    put16(full, static_cast<std::uint32_t>(bpp));
    put32(full, compression);
    put32(full, static_cast<std::uint32_t>(pixels.size()));
    put32(full, 2835);
    put32(full, 2835);
    put32(full, clrUsed);
    put32(full, 0);
    for (std::uint32_t m : masks) put32(full, headerSize > 40 ? m : 0);
    put32(full, 0);  // alpha mask
    // The fields so far take 56 bytes. Padding to 124 and cutting to headerSize serves every size:
    // 52 keeps the three masks and drops the alpha mask, 16 ends after the bit depth.
    full.append(QByteArray(124 - full.size(), '\0'));
    header = full.left(headerSize);
  }
  QByteArray extra;
  if (headerSize == 40 && compression == 3)
    for (std::uint32_t m : masks) put32(extra, m);
  QByteArray pal;
  for (QRgb c : palette) {
    pal.append(static_cast<char>(qBlue(c)));
    pal.append(static_cast<char>(qGreen(c)));
    pal.append(static_cast<char>(qRed(c)));
    if (headerSize != 12) pal.append('\0');
  }
  const std::int64_t dataAt = 14 + header.size() + extra.size() + pal.size();
  // An explicit offset changes only the recorded number; the pixels stay at dataAt, so a caller
  // must supply any gap itself.
  const std::int64_t off = offBits >= 0 ? offBits : dataAt;
  QByteArray out("BM");
  put32(out, static_cast<std::uint32_t>(dataAt + pixels.size()));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(off));
  out += header + extra + pal;
  out += pixels;
  return out;
}

QByteArray BmpWriter::PackRows(const std::vector<std::vector<std::uint32_t>>& rows, int bpp,
                               bool topDown) {
  QByteArray out;
  const int n = static_cast<int>(rows.size());
  for (int k = 0; k < n; ++k) {
    const auto& row = rows[static_cast<size_t>(topDown ? k : n - 1 - k)];
    QByteArray r;
    if (bpp < 8) {
      const int perByte = 8 / bpp;
      for (size_t i = 0; i < row.size(); i += static_cast<size_t>(perByte)) {
        unsigned byte = 0;
        for (int j = 0; j < perByte; ++j) {
          const unsigned v = i + static_cast<size_t>(j) < row.size() ? row[i + j] : 0;
          // The first pixel takes the highest bits: 4-bit indices 1 2 3 become 0x12 0x30, with
          // zero filling the unused place.
          byte |= v << (8 - bpp * (j + 1));
        }
        r.append(static_cast<char>(byte));
      }
    } else {
      for (std::uint32_t v : row)
        for (int j = 0; j < bpp / 8; ++j) r.append(static_cast<char>((v >> (8 * j)) & 0xFF));
    }
    while (r.size() % 4) r.append('\0');
    out += r;
  }
  return out;
}
