// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/AnsiCodePage.h"

#include <QList>
#include <QStringView>

namespace {

// 0x80..0x9F; zero where the code page has no character.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code page's byte for c, or 0 when it has none.
unsigned char Byte(char32_t c) {
  if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

}  // namespace

QString AnsiCodePage::ToUnicode(const std::string& ansi) {
  QString out;
  out.reserve(static_cast<qsizetype>(ansi.size()));
  for (const char ch : ansi) {
    const auto b = static_cast<unsigned char>(ch);
    const char32_t c = b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] ? kHigh[b - 0x80] : b;
    out += QString::fromUcs4(&c, 1);
  }
  return out;
}

std::string AnsiCodePage::FromUnicode(const QString& text) {
  std::string out;
  for (const char32_t c : QStringView(text).toUcs4()) {
    unsigned char b = Byte(c);
    if (!b) {
      // The first character of the canonical decomposition is the base letter.
      const QList<uint> base =
          QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4();
      if (!base.isEmpty() && base.front() != c) b = Byte(base.front());
    }
    out += static_cast<char>(b ? b : '?');
  }
  return out;
}

std::string AnsiCodePage::FromUtf8(const std::string& utf8) {
  return FromUnicode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}
