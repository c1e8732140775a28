// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <string>
#include <vector>

#include "tools/skingen/PixelPen.h"

// The hand-drawn pixel fonts of the built-in artwork, as data. A glyph is a list of rows;
// '#' marks an ink pixel and '.' a background pixel.
class PixelFont {
 public:
  using Rows = std::vector<std::string>;

  // One cell of the title-font sheet: the character's code and where its 5 x 6 cell sits.
  // The rows fill the whole cell (the at sign is 10 wide); the spacing column and the
  // top row stay background for ordinary letters.
  struct SheetCell {
    unsigned char code;
    int x, y;
    Rows rows;
  };
  static const std::vector<SheetCell>& TextSheet();

  // Big display digits, 7 x 11.
  static const Rows& Digit(int d);

  // 5 x 7 capitals for the title bar and the logo (the I is 3 wide).
  static const Rows& Caps(char c);
  // 3 x 5 capitals, digits and a few signs for engraved labels.
  static const Rows& Tiny(char c);

  // Draws a line of text in one of the fonts; a space advances by `space` pixels, other
  // characters by their width plus `spacing`. Returns the width drawn.
  static int DrawCaps(PixelPen& pen, int x, int y, const char* text, QRgb ink, int spacing = 1,
                      int space = 4);
  static int DrawTiny(PixelPen& pen, int x, int y, const char* text, QRgb ink, int spacing = 1,
                      int space = 3);
  static int CapsWidth(const char* text, int spacing = 1, int space = 4);
  static int TinyWidth(const char* text, int spacing = 1, int space = 3);
};
