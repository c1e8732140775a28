// SPDX-License-Identifier: GPL-3.0-or-later
// Texts between Unicode and the ANSI code page the windows keep them in.
#include <gtest/gtest.h>

#include "platform/vcl/AnsiCodePage.h"

namespace {

TEST(AnsiCodePageTest, FromUtf8) {
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"Plain Track 7", "Plain Track 7"},
      {"Jóga", "J\xF3ga"},                                // in the code page's upper half
      {"Nordlys – Samlingen", "Nordlys \x96 Samlingen"},  // in its 0x80..0x9F block
      {"Œuvre €5 Šárka",
       "\x8C"
       "uvre \x80"
       "5 \x8A\xE1rka"},
      {"Īva Līna", "Iva Lina"},  // base letters
      {"Ōsaka Ẓebra ẓ", "Osaka Zebra z"},
      {"Łódź",
       "?\xF3"
       "dz"},  // Ł has no base letter
      {"東京", "??"},
      {"🎵 x", "? x"},  // one '?' for a character beyond the first plane
      {"tab\there", "tab?here"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiCodePage::FromUtf8(c.utf8), c.ansi) << c.utf8;
}

TEST(AnsiCodePageTest, ToUnicodeReadsEveryByte) {
  EXPECT_EQ(AnsiCodePage::ToUnicode("J\xF3ga \x96 \x80"), QString::fromUtf8("Jóga – €"));
  EXPECT_EQ(AnsiCodePage::ToUnicode("Track1"), QStringLiteral("Track1"));
  // Bytes the code page leaves out stand for themselves.
  EXPECT_EQ(AnsiCodePage::ToUnicode("\x81").at(0).unicode(), 0x81);
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(AnsiCodePage::FromUnicode(AnsiCodePage::ToUnicode(one)), one) << b;
  }
}

}  // namespace
