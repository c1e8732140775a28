// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/vcl/TRect.h"

// The program's fixed maps from an 8-bit character code (Windows-1252) to its cell in the
// skin's text.bmp (5 x 6 grid) and numbers.bmp (9 x 13 digits). A skin only supplies the
// pictures; every code not in a map gets that map's blank cell.
class SkinGlyphs {
 public:
  static TRect TextCell(unsigned char code);
  static TRect DigitCell(unsigned char code);

  static constexpr TRect kTextBlank{145, 0, 150, 6};
  static constexpr TRect kDigitBlank{90, 0, 98, 13};
};
