// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <ostream>

#include "platform/vcl/TColor.h"

// Cell-coded images: every pixel's colour spells (tag, x, y) of where it sits in its image,
// so one read of a painted pixel tells which image and which source pixel were copied there.
// x and y must be below 512 and tag below 64.
struct CodedPixel {
  int tag, x, y;
  friend bool operator==(const CodedPixel&, const CodedPixel&) = default;
};
std::ostream& operator<<(std::ostream& os, const CodedPixel& p);
TColor CodeOf(int tag, int x, int y);
CodedPixel Decode(TColor c);
QImage CodedImage(int width, int height, int tag);

// Tags of the ten slots in slot order, 1 (cbuttons) to 10 (volume).
enum SlotTag {
  kCbuttons = 1,
  kMain,
  kMonoster,
  kNumbers,
  kPlaypaus,
  kPosbar,
  kShufrep,
  kText,
  kTitlebar,
  kVolume
};

// A 24-bit bottom-up BMP of image, as a skin file holds it.
QByteArray EncodeBmp24(const QImage& image);
