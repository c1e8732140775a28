// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRgb>
#include <array>
#include <cstdint>
#include <vector>

// Builds BMP files for the reader's tests: headers from the fields below, pixel data as
// given (already packed rows, or an RLE stream).
struct BmpWriter {
  int headerSize = 40;  // 12 (OS/2 1.x), 16..64 (OS/2 2.x), 40, 52, 56, 108, 124
  int width = 0;
  int height = 0;  // negative: top-down
  int bpp = 24;
  std::uint32_t compression = 0;
  std::vector<QRgb> palette;             // entries written, in order
  std::uint32_t clrUsed = 0;             // written as is (0: the full palette)
  std::array<std::uint32_t, 3> masks{};  // red, green, blue: written for BI_BITFIELDS
  std::int64_t offBits = -1;             // -1: right after the palette
  QByteArray pixels;

  QByteArray Write() const;

  // Packs rows given top to bottom (palette indices, or pixel words for 16/24/32 bits)
  // into padded rows in file order.
  static QByteArray PackRows(const std::vector<std::vector<std::uint32_t>>& rows, int bpp,
                             bool topDown = false);
};
