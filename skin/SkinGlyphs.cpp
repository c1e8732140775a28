// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/SkinGlyphs.h"

#include <array>

namespace {

struct Glyph {
  unsigned char code;
  TRect cell;
};

// Everything text.bmp holds besides the runs of capitals (row 0) and digits (row 1).
constexpr Glyph kTextGlyphs[] = {
    {0x22, {130, 0, 135, 6}},  // double quote
    {0x40, {135, 0, 145, 6}},  // at sign, 10 pixels wide
    {0x20, {145, 0, 150, 6}},  // space: the blank cell
    {0x7E, {50, 6, 55, 12}},   {0x5F, {55, 6, 60, 12}},   {0x3A, {60, 6, 65, 12}},
    {0x28, {65, 6, 70, 12}},   {0x29, {70, 6, 75, 12}},   {0x2D, {75, 6, 80, 12}},
    {0x27, {80, 6, 85, 12}},   {0x21, {85, 6, 90, 12}},   {0x7C, {90, 6, 95, 12}},
    {0x2B, {95, 6, 100, 12}},  {0x5C, {100, 6, 105, 12}}, {0x2F, {105, 6, 110, 12}},
    {0x5B, {110, 6, 115, 12}}, {0x5D, {115, 6, 120, 12}}, {0x5E, {120, 6, 125, 12}},
    {0x26, {125, 6, 130, 12}}, {0x25, {130, 6, 135, 12}}, {0x2E, {135, 6, 140, 12}},
    {0x3D, {140, 6, 145, 12}}, {0x24, {145, 6, 150, 12}}, {0x23, {150, 6, 155, 12}},
    {0xC5, {0, 12, 5, 18}},    // A with ring
    {0xF6, {5, 12, 10, 18}},   // small o with diaeresis (not the capital 0xD6)
    {0xC4, {10, 12, 15, 18}},  // A with diaeresis
    {0x3F, {15, 12, 20, 18}},  {0x2A, {20, 12, 25, 18}},
};

constexpr std::array<TRect, 256> BuildTextTable() {
  std::array<TRect, 256> t{};
  for (auto& cell : t) cell = SkinGlyphs::kTextBlank;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = TRect(5 * (c - 'A'), 0, 5 * (c - 'A') + 5, 6);
  for (int c = '0'; c <= '9'; ++c) t[c] = TRect(5 * (c - '0'), 6, 5 * (c - '0') + 5, 12);
  for (const Glyph& g : kTextGlyphs) t[g.code] = g.cell;
  return t;
}

constexpr std::array<TRect, 256> BuildDigitTable() {
  std::array<TRect, 256> t{};
  for (auto& cell : t) cell = SkinGlyphs::kDigitBlank;
  for (int c = '0'; c <= '9'; ++c) t[c] = TRect(9 * (c - '0'), 0, 9 * (c - '0') + 9, 13);
  return t;
}

constexpr std::array<TRect, 256> kTextTable = BuildTextTable();
constexpr std::array<TRect, 256> kDigitTable = BuildDigitTable();

}  // namespace

TRect SkinGlyphs::TextCell(unsigned char code) {
  return kTextTable[code];
}
TRect SkinGlyphs::DigitCell(unsigned char code) {
  return kDigitTable[code];
}
