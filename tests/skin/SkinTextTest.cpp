// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "skin/TNumber.h"
#include "skin/TText.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

constexpr int kTextTag = kText, kDigitTag = kNumbers;
// The cell expected for every code the font lacks, and for the space.
const TRect kBlank{145, 0, 150, 6};

// The text font as the skin artist sees it, written out independently of the program's map.
TRect ExpectedTextCell(unsigned char c) {
  // Cells are 5 x 6, with letters in the first row and digits in the second: 'C' is at columns 10
  // to 14.
  if (c >= 'A' && c <= 'Z') return TRect(5 * (c - 'A'), 0, 5 * (c - 'A') + 5, 6);
  if (c >= '0' && c <= '9') return TRect(5 * (c - '0'), 6, 5 * (c - '0') + 5, 12);
  // These signs follow the ten digits, so a sign's index counts from column 50: ':' has index 2
  // and starts at 60.
  const std::string row1 = "~_:()-'!|+\\/[]^&%.=$#";
  if (const auto i = row1.find(static_cast<char>(c)); c != 0 && i != std::string::npos)
    return TRect(50 + 5 * int(i), 6, 55 + 5 * int(i), 12);
  switch (c) {
    case 0xC5:
      return TRect(0, 12, 5, 18);
    case 0xF6:
      return TRect(5, 12, 10, 18);
    case 0xC4:
      return TRect(10, 12, 15, 18);
    case '?':
      return TRect(15, 12, 20, 18);
    case '*':
      return TRect(20, 12, 25, 18);
    case '"':
      return TRect(130, 0, 135, 6);
    // The only cell 10 wide; all others are 5.
    case '@':
      return TRect(135, 0, 145, 6);
    default:
      return kBlank;
  }
}

struct TextFixture : ::testing::Test {
  // title only takes the address of bitmap, which is filled afterwards; the image is needed when
  // text is drawn.
  TextFixture() : title(112, 27, 264, 33, &bitmap) { FillCoded(bitmap, 155, 18, kTextTag); }
  // Place i of the title holds cell (5 wide: the left part of a wider cell).
  ::testing::AssertionResult Place(const TText& t, int i, TRect cell, int width = 5) {
    return Copied(window, TRect(t.left + 5 * i, t.top, t.left + 5 * i + width, t.top + 6), kTextTag,
                  TRect(cell.left, cell.top, cell.left + width, cell.bottom));
  }
  TBitmap bitmap;
  Window window;
  TText title;
};

TEST_F(TextFixture, EveryCodeOfTheFont) {
  TText one(10, 10, 30, 16, &bitmap);  // width 21: up to four places
  // Code 0 is left out because it would end the string.
  for (int c = 1; c < 256; ++c) {
    const char s[2] = {static_cast<char>(c), 0};
    one.SetText(s, &window.canvas);
    // Plain char may be signed, so the lookup uses the unsigned value; otherwise 0xC5 would arrive
    // as a negative number.
    const TRect cell = ExpectedTextCell(static_cast<unsigned char>(c));
    ASSERT_TRUE(Copied(window, TRect(10, 10, 10 + cell.Width(), 16), kTextTag, cell))
        << "code " << c;
  }
}

TEST_F(TextFixture, ThirtyCharacterTitle) {
  // The width counts both edges, 264 - 112 + 1 = 153, and 153 / 5 gives 30 places.
  EXPECT_EQ(title.width, 153);
  const std::string s = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  title.SetText(s.c_str(), &window.canvas);
  EXPECT_EQ(title.text, s);
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(Place(title, i, ExpectedTextCell(s[i]))) << i;
  // Place 29 starts at 112 + 5 * 29 = 257 and holds '3'. What is left from column 262 on stays
  // unpainted.
  EXPECT_TRUE(Copied(window, TRect(257, 27, 262, 33), kTextTag, TRect(15, 6, 20, 12)));
  EXPECT_TRUE(Untouched(window, TRect(262, 27, 275, 33)));
  EXPECT_TRUE(Untouched(window, TRect(0, 0, 275, 27)));
  EXPECT_TRUE(Untouched(window, TRect(0, 33, 275, 116)));
}

TEST_F(TextFixture, LongerTitleStopsAtThirty) {
  const std::string s = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
  title.SetText(s.c_str(), &window.canvas);
  EXPECT_EQ(title.text, s);  // kept whole
  // s[29] is the R of OVER; the characters after it are stored but not drawn.
  EXPECT_TRUE(Place(title, 29, ExpectedTextCell(s[29])));
  EXPECT_TRUE(Untouched(window, TRect(262, 0, 275, 116)));
}

TEST_F(TextFixture, ShorterTitleLeavesTheOldTail) {
  const std::string old = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  title.SetText(old.c_str(), &window.canvas);
  title.SetText("NO MEDIA PRESENT", &window.canvas);
  const std::string now = "NO MEDIA PRESENT";
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(Place(title, i, ExpectedTextCell(now[i]))) << i;
  // Drawing does not clear the rest of the field: places 16 to 29 still show Q to Z and 0123. Only
  // characters, spaces included, paint over old ones.
  for (int i = 16; i < 30; ++i) EXPECT_TRUE(Place(title, i, ExpectedTextCell(old[i]))) << i;
}

TEST_F(TextFixture, SmallLettersAndOtherCodesAreBlank) {
  title.SetText("Track,<>`{}", &window.canvas);
  EXPECT_TRUE(Place(title, 0, ExpectedTextCell('T')));
  // Small letters are not turned into capitals, so "rack" is as blank as the signs after it.
  for (int i = 1; i < 11; ++i) EXPECT_TRUE(Place(title, i, kBlank)) << i;
}

TEST_F(TextFixture, AccentedLetters) {
  title.SetText("\xD6\xF6\xC5\xC4\xE5", &window.canvas);
  // Each code is looked up by itself: 0xF6 has a cell although its capital does not.
  EXPECT_TRUE(Place(title, 0, kBlank));  // the capital 0xD6 is not in the font
  EXPECT_TRUE(Place(title, 1, TRect(5, 12, 10, 18)));
  EXPECT_TRUE(Place(title, 2, TRect(0, 12, 5, 18)));
  EXPECT_TRUE(Place(title, 3, TRect(10, 12, 15, 18)));
  EXPECT_TRUE(Place(title, 4, kBlank));
}

TEST_F(TextFixture, AtSignWholeOnlyInTheLastPlace) {
  const TRect at{135, 0, 145, 6};
  title.SetText("@A@", &window.canvas);
  // Places are 5 apart and drawn from left to right, so the next character paints over the right
  // half of an at sign.
  EXPECT_TRUE(Place(title, 0, at));  // left half only
  EXPECT_TRUE(Place(title, 1, ExpectedTextCell('A')));
  EXPECT_TRUE(Place(title, 2, at, 10));  // whole, reaching into place 3
  EXPECT_TRUE(Untouched(window, TRect(132, 27, 275, 33)));

  // In the thirtieth place it shows whole, past the widget's right edge.
  Window w;
  const std::string s = std::string(29, 'X') + "@";
  title.SetText(s.c_str(), &w.canvas);
  // The last at sign starts at 257 and ends at 267, three columns past the widget's right edge at
  // 264.
  EXPECT_TRUE(Copied(w, TRect(257, 27, 267, 33), kTextTag, at));
  EXPECT_TRUE(Untouched(w, TRect(267, 27, 275, 33)));
}

TEST_F(TextFixture, NarrowFieldsOfTheLayout) {
  TText khz(156, 43, 166, 49, &bitmap);
  // 11 / 5 gives two places, so ".1" is not drawn; below, 16 / 5 gives three.
  EXPECT_EQ(khz.width, 11);
  khz.SetText("44.1", &window.canvas);
  EXPECT_EQ(khz.text, "44.1");
  EXPECT_TRUE(Copied(window, TRect(156, 43, 161, 49), kTextTag, TRect(20, 6, 25, 12)));
  EXPECT_TRUE(Copied(window, TRect(161, 43, 166, 49), kTextTag, TRect(20, 6, 25, 12)));
  EXPECT_TRUE(Untouched(window, TRect(166, 43, 275, 49)));

  TText kbps(111, 43, 126, 49, &bitmap);
  EXPECT_EQ(kbps.width, 16);
  kbps.SetText("172", &window.canvas);
  EXPECT_TRUE(Copied(window, TRect(111, 43, 116, 49), kTextTag, TRect(5, 6, 10, 12)));
  EXPECT_TRUE(Copied(window, TRect(116, 43, 121, 49), kTextTag, TRect(35, 6, 40, 12)));
  EXPECT_TRUE(Copied(window, TRect(121, 43, 126, 49), kTextTag, TRect(10, 6, 15, 12)));
}

TEST_F(TextFixture, EmptyAndOwnCopy) {
  title.SetText("", &window.canvas);
  EXPECT_EQ(title.text, "");
  // Empty text paints nothing at all, not even blanks.
  EXPECT_TRUE(Untouched(window, TRect(0, 0, 275, 116)));
  char buffer[] = "ABC";
  title.SetText(buffer, &window.canvas);
  // The widget must hold its own copy, so that a caller may reuse its buffer.
  buffer[0] = 'Z';
  EXPECT_EQ(title.text, "ABC");
  title.SetText(nullptr, &window.canvas);  // treated as empty rather than read
  EXPECT_EQ(title.text, "");
}

TEST_F(TextFixture, ConstructedEmpty) {
  const TText t;
  EXPECT_EQ(t.width, 0);
  EXPECT_EQ(t.text, "");
  EXPECT_EQ(title.text, "");
  EXPECT_EQ(title.destRect, TRect(112, 27, 264, 33));
  // The height counts both edges too, 33 - 27 + 1, although the characters are only 6 high.
  EXPECT_EQ(title.height, 7);
}

struct NumberFixture : ::testing::Test {
  NumberFixture() : minutes(48, 26, 66, 52, &bitmap) { FillCoded(bitmap, 99, 13, kDigitTag); }
  TBitmap bitmap;
  Window window;
  TNumber minutes;
};

// Digits are 9 x 13 and lie side by side, so 5 is at columns 45 to 53.
TRect Digit(int d) {
  return TRect(9 * d, 0, 9 * d + 9, 13);
}
// Only 8 wide, one less than a digit, so it is stretched when drawn in a digit's place.
const TRect kDigitBlankCell{90, 0, 98, 13};

TEST_F(NumberFixture, ZeroFive) {
  EXPECT_EQ(minutes.width, 19);
  minutes.SetText("05", &window.canvas);
  EXPECT_EQ(minutes.text, "05");
  EXPECT_TRUE(Copied(window, TRect(48, 26, 57, 39), kDigitTag, Digit(0)));
  // Digits are 11 apart but 9 wide, and the gap of two columns keeps what was there before.
  EXPECT_TRUE(Untouched(window, TRect(57, 26, 59, 39)));
  EXPECT_TRUE(Copied(window, TRect(59, 26, 68, 39), kDigitTag, Digit(5)));  // past right
  EXPECT_TRUE(Untouched(window, TRect(68, 0, 275, 116)));
  EXPECT_TRUE(Untouched(window, TRect(0, 39, 275, 116)));  // 13 high, not the widget's 27
}

TEST_F(NumberFixture, TwoSpacesStretchTheBlankCell) {
  minutes.SetText("  ", &window.canvas);
  EXPECT_TRUE(Copied(window, TRect(48, 26, 57, 39), kDigitTag, kDigitBlankCell));
  EXPECT_TRUE(Copied(window, TRect(59, 26, 68, 39), kDigitTag, kDigitBlankCell));
  // Column 56 is the ninth of its place and reads 90 + 8 * 8 / 9 = 97, the last column of the
  // blank cell.
  EXPECT_EQ(window.At(56, 26), (CodedPixel{kDigitTag, 97, 0}));
}

TEST_F(NumberFixture, CountUsesTheDivisorFive) {
  minutes.SetText("12345", &window.canvas);
  // The count is width / 5 = 19 / 5 = 3, although places are 11 apart. The third digit thus lands
  // at 48 + 22 = 70, outside the widget, and "45" is dropped.
  EXPECT_TRUE(Copied(window, TRect(70, 26, 79, 39), kDigitTag, Digit(3)));
  EXPECT_TRUE(Untouched(window, TRect(79, 0, 275, 116)));
}

TEST_F(NumberFixture, EveryCode) {
  TNumber one(0, 0, 10, 13, &bitmap);  // width 11: two places
  for (int c = 1; c < 256; ++c) {
    const char s[2] = {static_cast<char>(c), 0};
    one.SetText(s, &window.canvas);
    // Every code other than a digit gives the blank cell; there is no minus sign or colon.
    const TRect cell = (c >= '0' && c <= '9') ? Digit(c - '0') : kDigitBlankCell;
    ASSERT_TRUE(Copied(window, TRect(0, 0, 9, 13), kDigitTag, cell)) << "code " << c;
  }
}

}  // namespace
