// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes Windows and OS/2 BMP files into RGB32 images. Strict about structure: every read
// is bounded by the data, and a file that does not hold the whole image it declares is
// refused with a reason.
//
// Accepted: the Windows info header (40 bytes) and its V2/V3/V4/V5 extensions (52, 56, 108,
// 124), the OS/2 1.x core header (12, three-byte palette entries) and OS/2 2.x headers
// (16 to 64); 1, 4, 8, 16, 24 and 32 bits per pixel; uncompressed, RLE8, RLE4 and bit-field
// data; bottom-up and top-down rows.
//
// Leniency, on purpose and no further:
// - Uncompressed data may lack the padding of the row stored last (real files are cut
//   there), and may carry extra bytes after the image.
// - A palette shorter than the bit depth allows is fine; an index past its end is black.
//   A palette cut short by the pixel data offset keeps the entries that lie before it.
// - RLE: runs and deltas that leave the image are clipped; pixels the stream never writes
//   show palette entry 0 (black when the palette is empty). The stream must end with the
//   end-of-bitmap marker, or else stop exactly at a command boundary after the whole image has been
//   covered (the last row filled, or an end-of-line past it). A stream that runs out inside a
//   command, or stops at a command boundary before covering the image, is a truncated file and is
//   refused: accepting it would show a partly black image as if nothing were wrong.
class BmpReader {
 public:
  // The largest width or height accepted, and the largest pixel count.
  static constexpr int kMaxSide = 16384;
  static constexpr qint64 kMaxPixels = qint64{1} << 26;
  // The largest file read at all.
  static constexpr qint64 kMaxFileBytes = qint64{512} << 20;

  // On success fills `out` (Format_RGB32) and returns true; otherwise leaves `out` alone,
  // puts a plain-English reason into `reason` and returns false.
  static bool Decode(const QByteArray& bytes, QImage& out, QString& reason);
};
