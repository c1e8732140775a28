// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

// The Windows ANSI code page (Windows-1252), in which the windows keep their texts, and
// Unicode.
class AnsiCodePage {
 public:
  // Every byte as the code page means it (the five bytes it leaves out stand for themselves).
  static QString ToUnicode(const std::string& ansi);
  // A character the code page has becomes its byte; another becomes its base letter where it
  // has one the code page has (Ī → I, ẓ → z), otherwise '?'.
  static std::string FromUnicode(const QString& text);
  static std::string FromUtf8(const std::string& utf8);
};
