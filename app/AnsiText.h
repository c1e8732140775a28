// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// 8-bit text in the Windows ANSI code page (Windows-1252), as the skin font reads it.
class AnsiText {
 public:
  // Upper case by the code page's rules: a-z, 0xE0-0xFE except 0xF7 (division sign) drop by
  // 0x20; 0x9A, 0x9C, 0x9E and 0xFF map to 0x8A, 0x8C, 0x8E and 0x9F. Everything else stays.
  static unsigned char Upper(unsigned char c);
  static void UpperInPlace(std::string& text);
  // Upper case of a-z only, the rule of the command-line scan.
  static void UpperAsciiInPlace(std::string& text);
};
