// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TCanvas.h"

namespace {

// The source is 4 x 4 pixels named a..p row by row; the destination is 6 x 4 and starts
// out '.', a colour no source pixel has.
constexpr int kSrc = 4, kDstW = 6, kDstH = 4;
// Its blue byte is 0x56 while letterColour uses 0x80, so it cannot be taken for a letter. Alpha is
// 0xFF because an RGB32 image reads back opaque pixels.
constexpr QRgb kSentinel = 0xFF123456u;

// The column goes into red and the row into green: 'g' is index 6, column 2, row 1, which gives
// (33, 17, 128).
QRgb letterColour(char c) {
  const int i = c - 'a';
  return qRgb(16 * (i % 4) + 1, 16 * (i / 4) + 1, 0x80);
}

// Tries the 16 letters in turn. A '?' is a colour that no source pixel has, so a copy that blends
// neighbouring pixels fails the comparison.
char letterOf(QRgb c) {
  if (c == kSentinel) return '.';
  for (char l = 'a'; l <= 'p'; ++l)
    if (letterColour(l) == c) return l;
  return '?';
}

QImage sourceImage() {
  QImage img(kSrc, kSrc, QImage::Format_RGB32);
  for (int y = 0; y < kSrc; ++y)
    for (int x = 0; x < kSrc; ++x)
      img.setPixel(x, y, letterColour(static_cast<char>('a' + y * kSrc + x)));
  return img;
}

std::vector<std::string> picture(const QImage& img) {
  std::vector<std::string> rows;
  for (int y = 0; y < img.height(); ++y) {
    rows.emplace_back();
    for (int x = 0; x < img.width(); ++x) rows.back() += letterOf(img.pixel(x, y));
  }
  return rows;
}

struct CopyCase {
  const char* name;
  TRect dest;
  TRect source;
  // Covers the whole 6 x 4 destination, so pixels outside the copied area are checked as untouched
  // too.
  std::vector<std::string> want;
};

class CopyRect : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRect, CopiesPixelByPixel) {
  QImage src = sourceImage();
  QImage dst(kDstW, kDstH, QImage::Format_RGB32);
  dst.fill(kSentinel);
  TCanvas from(&src), to(&dst);
  to.CopyRect(GetParam().dest, &from, GetParam().source);
  EXPECT_EQ(picture(dst), GetParam().want);
}

// Rectangles are left, top, right, bottom, with right and bottom outside the area. In a plain
// stretch the source offset is the destination offset times source size over destination size,
// rounded down: 3 pixels to 5 gives 0, 0, 1, 1, 2, so "aabbc"; 4 to 3 gives 0, 1, 2, so "abc" and
// d is dropped. The mapping uses the full rectangles and clipping only drops pixels: with source
// columns 3 and 4 of a 4-wide image, the first two destination columns read p and the other two
// stay untouched.
INSTANTIATE_TEST_SUITE_P(
    Canvas, CopyRect,
    ::testing::Values(
        CopyCase{"OneToOne", {1, 1, 3, 3}, {1, 1, 3, 3}, {"......", ".fg...", ".jk...", "......"}},
        CopyCase{
            "WholeImage", {2, 0, 6, 4}, {0, 0, 4, 4}, {"..abcd", "..efgh", "..ijkl", "..mnop"}},
        CopyCase{"StretchedUpTwice",
                 {0, 0, 4, 4},
                 {0, 0, 2, 2},
                 {"aabb..", "aabb..", "eeff..", "eeff.."}},
        CopyCase{"StretchedUpUnevenly",
                 {0, 0, 5, 1},
                 {0, 0, 3, 1},
                 {"aabbc.", "......", "......", "......"}},
        CopyCase{
            "StretchedDown", {0, 0, 2, 2}, {0, 0, 4, 4}, {"ac....", "ik....", "......", "......"}},
        CopyCase{"StretchedDownUnevenly",
                 {0, 0, 3, 1},
                 {0, 0, 4, 1},
                 {"abc...", "......", "......", "......"}},
        CopyCase{
            "EmptySource", {0, 0, 4, 4}, {0, 0, 0, 4}, {"......", "......", "......", "......"}},
        CopyCase{"EmptySourceHeight",
                 {0, 0, 4, 4},
                 {1, 2, 3, 2},
                 {"......", "......", "......", "......"}},
        CopyCase{"EmptyDestination",
                 {2, 2, 2, 4},
                 {0, 0, 4, 4},
                 {"......", "......", "......", "......"}},
        CopyCase{"SourcePartlyRightOfImage",
                 {0, 0, 4, 2},
                 {2, 0, 6, 2},
                 {"cd....", "gh....", "......", "......"}},
        CopyCase{"SourcePartlyAboveLeftOfImage",
                 {0, 0, 3, 3},
                 {-1, -1, 2, 2},
                 {"......", ".ab...", ".ef...", "......"}},
        CopyCase{"SourcePartlyOutsideStretched",
                 {0, 0, 4, 2},
                 {3, 3, 5, 4},
                 {"pp....", "pp....", "......", "......"}},
        CopyCase{"SourceWhollyOutside",
                 {0, 0, 2, 2},
                 {10, 10, 12, 12},
                 {"......", "......", "......", "......"}},
        CopyCase{"DestinationPartlyOffCanvas",
                 {-1, -1, 2, 2},
                 {0, 0, 3, 3},
                 {"fg....", "jk....", "......", "......"}},
        CopyCase{"DestinationPastRightEdge",
                 {4, 3, 8, 4},
                 {0, 0, 4, 1},
                 {"......", "......", "......", "....ab"}},
        CopyCase{"DestinationWhollyOffCanvas",
                 {6, 0, 9, 3},
                 {0, 0, 3, 3},
                 {"......", "......", "......", "......"}},
        // Negative extents cover origin + extent + 1 .. origin, walked from the origin.
        CopyCase{"MirroredHorizontally",
                 {3, 0, -1, 1},
                 {0, 0, 4, 1},
                 {"dcba..", "......", "......", "......"}},
        CopyCase{"MirroredVertically",
                 {0, 1, 1, -1},
                 {0, 0, 1, 2},
                 {"e.....", "a.....", "......", "......"}},
        CopyCase{"MirroredBySource",
                 {0, 0, 4, 1},
                 {3, 0, -1, 1},
                 {"dcba..", "......", "......", "......"}},
        CopyCase{"MirroredBothWaysIsPlain",
                 {3, 0, -1, 1},
                 {3, 0, -1, 1},
                 {"abcd..", "......", "......", "......"}},
        CopyCase{"MirroredAndStretched",
                 {5, 0, -1, 1},
                 {0, 0, 3, 1},
                 {"ccbbaa", "......", "......", "......"}},
        CopyCase{"MirroredSourceStartingOutside",
                 {0, 0, 4, 1},
                 {4, 0, 0, 1},
                 {".dcb..", "......", "......", "......"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Copying left to right in place would read pixels already overwritten and give "aaaa"; the
// expected row has a, b, c moved right by one.
TEST(CopyRect, OntoItselfReadsThePixelsFromBeforeTheCall) {
  QImage img = sourceImage();
  TCanvas c(&img);
  c.CopyRect(TRect(1, 0, 4, 1), &c, TRect(0, 0, 3, 1));
  EXPECT_EQ(picture(img)[0], "aabc");
}

TEST(CopyRect, ReportsTheAreaItChanged) {
  QImage src = sourceImage();
  QImage dst(kDstW, kDstH, QImage::Format_RGB32);
  dst.fill(kSentinel);
  TCanvas from(&src), to(&dst);
  std::vector<TRect> seen;
  to.OnChanged = [&](const TRect& r) { seen.push_back(r); };
  to.CopyRect(TRect(-2, 1, 3, 9), &from, TRect(0, 0, 4, 4));
  to.CopyRect(TRect(0, 0, 0, 4), &from, TRect(0, 0, 4, 4));
  // The first call is clipped from (-2, 1, 3, 9) to the 6 x 4 canvas; the second has zero width
  // and reports nothing, so one entry is expected.
  EXPECT_EQ(seen, std::vector<TRect>{TRect(0, 1, 3, 4)});
}

// Drawing what is already there reports nothing, so an unchanged display costs no flush.
TEST(Canvas, UnchangedDrawingIsNotReported) {
  QImage src = sourceImage();
  QImage dst(kDstW, kDstH, QImage::Format_RGB32);
  dst.fill(kSentinel);
  TCanvas from(&src), to(&dst);
  to.Pen.Color = clWhite;
  to.Brush.Color = clMaroon;
  to.CopyRect(TRect(0, 0, 4, 4), &from, TRect(0, 0, 4, 4));
  to.FillRect(TRect(4, 0, 6, 2));
  to.Ellipse(0, 4, 4, 8);
  const QImage before = dst.copy();
  int reports = 0;
  to.OnChanged = [&](const TRect&) { ++reports; };
  to.CopyRect(TRect(0, 0, 4, 4), &from, TRect(0, 0, 4, 4));
  // Source and destination are the same area of the same canvas, so every pixel is already in
  // place.
  to.CopyRect(TRect(0, 0, 4, 4), &to, TRect(0, 0, 4, 4));
  to.FillRect(TRect(4, 0, 6, 2));
  to.Ellipse(0, 4, 4, 8);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(dst, before);
  // One differing pixel is enough for the whole clipped area to be reported.
  dst.setPixel(3, 3, kSentinel);
  std::vector<TRect> seen;
  to.OnChanged = [&](const TRect& r) { seen.push_back(r); };
  to.CopyRect(TRect(0, 0, 4, 4), &from, TRect(0, 0, 4, 4));
  EXPECT_EQ(seen, std::vector<TRect>{TRect(0, 0, 4, 4)});
  EXPECT_EQ(dst, before);
}

// A self-copy shares the pixels until it writes; the copy it was taken from stays intact.
TEST(CopyRect, SelfCopyLeavesOtherSharersAlone) {
  QImage img = sourceImage();
  // Shares its pixel data with img, as QImage copies do until one is written; original is a deep
  // copy to compare with.
  const QImage shared = img;
  const QImage original = img.copy();
  TCanvas c(&img);
  c.CopyRect(TRect(1, 0, 4, 1), &c, TRect(0, 0, 3, 1));
  EXPECT_EQ(shared, original);
  // Rules out a pass in which the copy drew nothing.
  EXPECT_NE(img, original);
}

// A bitmap without an image still gives a canvas; reading from it must leave the destination as it
// was.
TEST(CopyRect, FromAnEmptyBitmapDrawsNothing) {
  TBitmap empty;
  QImage dst(2, 2, QImage::Format_RGB32);
  dst.fill(kSentinel);
  TCanvas to(&dst);
  to.CopyRect(TRect(0, 0, 2, 2), empty.Canvas(), TRect(0, 0, 2, 2));
  EXPECT_EQ(picture(dst), (std::vector<std::string>{"..", ".."}));
}

// Ellipse: P pen, B brush, '.' untouched.
std::vector<std::string> ellipseCodes(const QImage& img, QRgb pen, QRgb brush) {
  std::vector<std::string> rows;
  for (int y = 0; y < img.height(); ++y) {
    rows.emplace_back();
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      rows.back() += c == pen ? 'P' : c == brush ? 'B' : c == kSentinel ? '.' : '?';
    }
  }
  return rows;
}

TEST(Ellipse, FourByFourBoxIsARingAroundTwoByTwo) {
  QImage img(6, 6, QImage::Format_RGB32);
  img.fill(kSentinel);
  TCanvas c(&img);
  // These colours hold red in the low byte: 0x9898E0 is red 224, green 152, blue 152, and the
  // brush 0x2800FF is red 255, green 0, blue 40. QRgb has red and blue the other way round.
  c.Pen.Color = 10000608;   // $009898E0
  c.Brush.Color = 2621695;  // $002800FF
  std::vector<TRect> seen;
  c.OnChanged = [&](const TRect& r) { seen.push_back(r); };
  c.Ellipse(1, 1, 5, 5);
  EXPECT_EQ(ellipseCodes(img, qRgb(224, 152, 152), qRgb(255, 0, 40)),
            (std::vector<std::string>{"......", "..PP..", ".PBBP.", ".PBBP.", "..PP..", "......"}));
  // The report is the whole bounding box, including the four corners that were not painted.
  EXPECT_EQ(seen, std::vector<TRect>{TRect(1, 1, 5, 5)});
  EXPECT_EQ(c.Pen.Color, 10000608u);
  EXPECT_EQ(c.Brush.Color, 2621695u);
}

TEST(Ellipse, ClipsAtTheCanvasEdge) {
  QImage img(3, 3, QImage::Format_RGB32);
  img.fill(kSentinel);
  TCanvas c(&img);
  c.Pen.Color = clWhite;
  c.Brush.Color = clMaroon;
  // The same 4 x 4 ring, moved so that its lower right quarter lies on the canvas: the inner pixel
  // is brush, its right and lower neighbours are pen, and the corner at (1, 1) stays untouched.
  c.Ellipse(-2, -2, 2, 2);
  EXPECT_EQ(ellipseCodes(img, qRgb(255, 255, 255), qRgb(128, 0, 0)),
            (std::vector<std::string>{"BP.", "P..", "..."}));
}

TEST(Ellipse, EmptyBoxDrawsNothing) {
  QImage img(3, 3, QImage::Format_RGB32);
  img.fill(kSentinel);
  TCanvas c(&img);
  // Left equals right, so the box has no width although it is two pixels high.
  c.Ellipse(1, 1, 1, 3);
  // With 0 for both colours no opaque pixel matches pen or brush, so a painted pixel would show as
  // '?'.
  EXPECT_EQ(ellipseCodes(img, 0, 0), (std::vector<std::string>{"...", "...", "..."}));
}

TEST(Canvas, FillRectAndPixels) {
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(kSentinel);
  TCanvas c(&img);
  c.Brush.Color = RGBColor(1, 2, 3);
  // Reaches past the right edge: only columns 1 and 2 of row 0 exist to be filled.
  c.FillRect(TRect(1, 0, 5, 1));
  EXPECT_EQ(c.Pixel(0, 0), FromQRgb(kSentinel));
  EXPECT_EQ(c.Pixel(1, 0), RGBColor(1, 2, 3));
  EXPECT_EQ(c.Pixel(2, 0), RGBColor(1, 2, 3));
  EXPECT_EQ(c.Pixel(2, 1), FromQRgb(kSentinel));
  c.SetPixel(0, 1, clWhite);
  EXPECT_EQ(c.Pixel(0, 1), clWhite);
  EXPECT_EQ(c.Pixel(-1, 0), clBlack);  // outside reads black
}

TEST(Canvas, TextOutPaintsInThePenColour) {
  QImage img(60, 20, QImage::Format_RGB32);
  img.fill(Qt::black);
  TCanvas c(&img);
  c.Pen.Color = clWhite;
  TRect changed;
  c.OnChanged = [&](const TRect& r) { changed = r; };
  c.TextOut(2, 2, QStringLiteral("XX"));
  // Glyph shapes and smoothing vary with the font, so one pixel with red above 128 is enough.
  bool lit = false;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) lit |= qRed(img.pixel(x, y)) > 128;
  EXPECT_TRUE(lit);
  // Only the top left corner is fixed by the call; the extent depends on the font.
  EXPECT_EQ(changed.left, 2);
  EXPECT_EQ(changed.top, 2);
}

}  // namespace
