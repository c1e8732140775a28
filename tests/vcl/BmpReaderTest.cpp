// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <string>
#include <vector>

#include "platform/vcl/BmpReader.h"
#include "tests/vcl/BmpWriter.h"

namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;
using Picture = std::vector<std::vector<QRgb>>;  // top to bottom

// Opaque black. It is also ORed into expected pixels, because QImage reports alpha 0xFF for an
// RGB32 image, and it is the colour expected where an index has no palette entry.
constexpr QRgb kBlack = 0xFF000000u;

// Uses EXPECT, not ASSERT, so a refused file still returns its null image. The size check in
// expectPicture then stops before any pixel is read.
QImage decodeOk(const QByteArray& bytes) {
  QImage img;
  QString reason;
  EXPECT_TRUE(BmpReader::Decode(bytes, img, reason)) << reason.toStdString();
  EXPECT_EQ(img.format(), QImage::Format_RGB32);
  return img;
}

// Compares size first and then pixels, with want listed from the top row down. The ASSERTs leave
// this helper before a wrong size could index outside want; they do not end the calling test. want
// needs at least one row, since its width is taken from want[0].
void expectPicture(const QImage& img, const Picture& want) {
  ASSERT_EQ(img.height(), static_cast<int>(want.size()));
  ASSERT_EQ(img.width(), static_cast<int>(want[0].size()));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      EXPECT_EQ(img.pixel(x, y), want[y][x] | kBlack) << "at " << x << "," << y;
}

// Gives entry i a colour of its own, for example entry 3 is (35, 228, 111). Red and green leave
// the range 0..255 in long palettes, but qRgb keeps the low 8 bits of each. Since 9 is odd, green
// alone still differs across all 256 entries.
std::vector<QRgb> makePalette(int n) {
  std::vector<QRgb> p;
  for (int i = 0; i < n; ++i) p.push_back(qRgb(10 * i + 5, 255 - 9 * i, (37 * i) & 0xFF));
  return p;
}

// A 5 x 3 picture of palette indices: odd width, so every depth needs row padding.
Rows indexGrid(int colours) {
  Rows r(3, std::vector<std::uint32_t>(5));
  // Each row starts two indices later than the one above, wrapped to the colour count. With 7
  // colours the last row is 4 5 6 0 1; with 16 or more it is 4 5 6 7 8, so 8 is the highest index
  // used.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) r[y][x] = static_cast<std::uint32_t>((x + 2 * y) % colours);
  return r;
}

// Computes the expected picture without the reader: an index past the end of the palette becomes
// black, the same rule the short-palette tests demand of the decoder.
Picture throughPalette(const Rows& idx, const std::vector<QRgb>& pal) {
  Picture p;
  for (const auto& row : idx) {
    p.emplace_back();
    for (std::uint32_t i : row) p.back().push_back(i < pal.size() ? pal[i] : kBlack);
  }
  return p;
}

// The three channels grow at different rates in x and y, so swapped channels, a flipped image or a
// shifted row all change the result. Over the 5 x 3 grid the largest value is 161, so nothing
// wraps.
QRgb colourAt(int x, int y) {
  return qRgb(40 * x + 1, 60 * y + 2, 7 * x + 11 * y + 3);
}

Picture directPicture() {
  Picture p(3, std::vector<QRgb>(5));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) p[y][x] = colourAt(x, y);
  return p;
}

// Same picture as directPicture, as words of the form 0x00RRGGBB. PackRows stores the low byte
// first, which gives the blue, green, red order of the file: pixel (1, 0) is (41, 2, 10) and is
// stored as 0A 02 29.
Rows directWords(int bpp) {
  Rows r(3, std::vector<std::uint32_t>(5));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const QRgb c = colourAt(x, y);
      r[y][x] = static_cast<std::uint32_t>(qRed(c) << 16 | qGreen(c) << 8 | qBlue(c));
      if (bpp == 32) r[y][x] |= 0xA5000000u;  // the unused byte must be ignored
    }
  return r;
}

// One layout of a palette image. A paletteSize below 1 << bpp makes the test declare the count in
// the header. The name becomes part of the gtest name, so it must be unique and hold no spaces or
// punctuation.
struct PaletteCase {
  const char* name;
  int headerSize;
  int bpp;
  int paletteSize;
  bool topDown;
};

class PaletteDepth : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteDepth, DecodesEveryPixelThroughThePalette) {
  const PaletteCase& c = GetParam();
  // Keeps the grid within the entries that exist, so this test checks lookup only; indices beyond
  // the palette have a test of their own.
  const int colours = std::min(c.paletteSize, 1 << c.bpp);
  BmpWriter w;
  w.headerSize = c.headerSize;
  w.width = 5;
  // A negative height marks rows stored from the top down. PackRows must get the matching topDown
  // flag below, or the expected picture would come out upside down.
  w.height = c.topDown ? -3 : 3;
  w.bpp = c.bpp;
  w.palette = makePalette(c.paletteSize);
  // The count is written only where it differs from the default: 11 entries at 4 bits give clrUsed
  // 11, while 16 leave it 0, which stands for the full palette. The 12-byte header has no field
  // for it.
  if (c.headerSize != 12 && c.paletteSize < (1 << c.bpp))
    w.clrUsed = static_cast<std::uint32_t>(c.paletteSize);
  const Rows idx = indexGrid(colours);
  w.pixels = BmpWriter::PackRows(idx, c.bpp, c.topDown);
  expectPicture(decodeOk(w.Write()), throughPalette(idx, w.palette));
}

// The 12-byte header stores 16-bit sizes and three-byte palette entries, unlike the others. The
// 16-byte one ends right after the bit depth, so compression and colour count are absent from the
// file and have to be taken as zero.
INSTANTIATE_TEST_SUITE_P(Bmp, PaletteDepth,
                         ::testing::Values(PaletteCase{"OneBit", 40, 1, 2, false},
                                           PaletteCase{"FourBit", 40, 4, 16, false},
                                           PaletteCase{"FourBitShortPalette", 40, 4, 11, false},
                                           PaletteCase{"EightBit", 40, 8, 256, false},
                                           PaletteCase{"EightBitShortPalette", 40, 8, 7, false},
                                           PaletteCase{"EightBitTopDown", 40, 8, 9, true},
                                           PaletteCase{"EightBitV3", 56, 8, 20, false},
                                           PaletteCase{"EightBitV5", 124, 8, 20, false},
                                           PaletteCase{"Os2CoreEightBit", 12, 8, 256, false},
                                           PaletteCase{"Os2CoreOneBit", 12, 1, 2, false},
                                           PaletteCase{"Os2v2EightBit", 64, 8, 13, false},
                                           PaletteCase{"Os2v2ShortHeader", 16, 4, 16, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DirectCase {
  const char* name;
  int headerSize;
  int bpp;
  bool topDown;
};

class DirectDepth : public ::testing::TestWithParam<DirectCase> {};

// No palette is written here, so the pixel data starts straight after the header. At 24 bits a row
// is 15 bytes plus 1 of padding; at 32 bits it is 20 bytes and needs none.
TEST_P(DirectDepth, DecodesEveryPixel) {
  const DirectCase& c = GetParam();
  BmpWriter w;
  w.headerSize = c.headerSize;
  w.width = 5;
  w.height = c.topDown ? -3 : 3;
  w.bpp = c.bpp;
  w.pixels = BmpWriter::PackRows(directWords(c.bpp), c.bpp, c.topDown);
  expectPicture(decodeOk(w.Write()), directPicture());
}

// The larger headers have room for channel masks, which are all zero in these cases. With
// compression 0 the reader has to ignore them and use the fixed blue, green, red order.
INSTANTIATE_TEST_SUITE_P(Bmp, DirectDepth,
                         ::testing::Values(DirectCase{"TwentyFour", 40, 24, false},
                                           DirectCase{"TwentyFourTopDown", 40, 24, true},
                                           DirectCase{"TwentyFourV4", 108, 24, false},
                                           DirectCase{"TwentyFourV5", 124, 24, false},
                                           DirectCase{"TwentyFourOs2Core", 12, 24, false},
                                           DirectCase{"ThirtyTwo", 40, 32, false},
                                           DirectCase{"ThirtyTwoTopDown", 124, 32, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 16-bit words and the colours they stand for, for one set of masks.
struct SixteenCase {
  const char* name;
  int headerSize;
  std::uint32_t compression;
  // Red, green, blue. With compression 3 the writer puts them after a 40-byte header, but inside a
  // larger one.
  std::array<std::uint32_t, 3> masks;
  std::vector<std::uint32_t> words;  // a 2 x 2 image, top row first
  Picture want;
};

class SixteenBit : public ::testing::TestWithParam<SixteenCase> {};

// A channel is widened so that its highest value becomes 255. One step is 8 in five bits, 4 in six
// bits and 17 in four bits, so a four-bit 8 becomes 136. Bits outside the masks do not count:
// 0xF000 under the 4-4-4 masks is black.
TEST_P(SixteenBit, ExpandsChannelsToEightBits) {
  const SixteenCase& c = GetParam();
  BmpWriter w;
  w.headerSize = c.headerSize;
  w.width = 2;
  w.height = 2;
  w.bpp = 16;
  w.compression = c.compression;
  w.masks = c.masks;
  // The case must supply four words. Two 16-bit pixels fill exactly 4 bytes, so these rows carry
  // no padding.
  w.pixels = BmpWriter::PackRows({{c.words[0], c.words[1]}, {c.words[2], c.words[3]}}, 16);
  expectPicture(decodeOk(w.Write()), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, SixteenBit,
    ::testing::Values(
        // Without masks 16-bit data is 5-5-5; 31 is full, 16 is 132, 1 is 8.
        SixteenCase{"Rgb555",
                    40,
                    0,
                    {},
                    {0x7C00, 0x03E0, 0x001F, 0x4201},
                    {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(132, 132, 8)}}},
        SixteenCase{"BitFields565AfterHeader",
                    40,
                    3,
                    {0xF800, 0x07E0, 0x001F},
                    {0xF800, 0x07E0, 0x001F, 0xFFFF},
                    {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 255)}}},
        SixteenCase{"BitFields565InV3Header",
                    56,
                    3,
                    {0xF800, 0x07E0, 0x001F},
                    {0x0020, 0x0800, 0x0001, 0x0000},
                    {{qRgb(0, 4, 0), qRgb(8, 0, 0)}, {qRgb(0, 0, 8), qRgb(0, 0, 0)}}},
        SixteenCase{"BitFields444InV2Header",
                    52,
                    3,
                    {0x0F00, 0x00F0, 0x000F},
                    {0x0F00, 0x0080, 0x0001, 0xF000},
                    {{qRgb(255, 0, 0), qRgb(0, 136, 0)}, {qRgb(0, 0, 17), qRgb(0, 0, 0)}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reverses the usual channel order to show that the masks decide it: in 0x00332211 red is the low
// byte 0x11, green 0x22 and blue 0x33. The top byte of 0xFF0000FF lies outside the masks and must
// not affect the colour.
TEST(BmpReader, ThirtyTwoBitBitFieldsInV4HeaderUseTheMasks) {
  BmpWriter w;
  w.headerSize = 108;
  w.width = 2;
  w.height = 1;
  w.bpp = 32;
  w.compression = 3;
  w.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red in the low byte
  w.pixels = BmpWriter::PackRows({{0x00332211u, 0xFF0000FFu}}, 32);
  expectPicture(decodeOk(w.Write()), {{qRgb(0x11, 0x22, 0x33), qRgb(0xFF, 0, 0)}});
}

// With two entries, index 2 is the first one past the end and 255 the last an 8-bit pixel can
// hold. Both must give black rather than a read beyond the palette.
TEST(BmpReader, IndexBeyondAShortPaletteIsBlack) {
  BmpWriter w;
  w.width = 4;
  w.height = 1;
  w.bpp = 8;
  w.palette = {qRgb(1, 2, 3), qRgb(4, 5, 6)};
  w.clrUsed = 2;
  w.pixels = BmpWriter::PackRows({{1, 2, 255, 0}}, 8);
  expectPicture(decodeOk(w.Write()), {{qRgb(4, 5, 6), kBlack, kBlack, qRgb(1, 2, 3)}});
}

// The writer puts the pixels right after the two entries, at offset 14 + 40 + 8 = 62. A reader
// that went on to collect 256 entries would build entry 2 from the pixel bytes 00 01 02 00 and
// show (2, 1, 0) where black is expected.
TEST(BmpReader, PaletteCutShortByThePixelOffsetKeepsTheEntriesBeforeIt) {
  BmpWriter w;
  w.width = 3;
  w.height = 1;
  w.bpp = 8;
  w.palette = {qRgb(9, 9, 9), qRgb(7, 7, 7)};  // clrUsed 0 declares 256 entries
  w.pixels = BmpWriter::PackRows({{0, 1, 2}}, 8);
  expectPicture(decodeOk(w.Write()), {{qRgb(9, 9, 9), qRgb(7, 7, 7), kBlack}});
}

// Leaves 47 of the 48 bytes, and the missing one holds no pixel. One byte less would cut into the
// last pixel, which the LastRowCutIntoItsPixels case expects to be refused.
TEST(BmpReader, MissingPaddingOfTheLastStoredRowIsAccepted) {
  BmpWriter w;
  w.width = 5;
  w.height = 3;
  w.bpp = 24;
  w.pixels = BmpWriter::PackRows(directWords(24), 24);
  w.pixels.chop(1);  // 15 pixel bytes + 1 padding byte in the last row
  expectPicture(decodeOk(w.Write()), directPicture());
}

// The two extra bytes are also counted in the header's image size field, 50 where the rows need
// 48. Rows must therefore be placed by width and depth, not by dividing that field.
TEST(BmpReader, TrailingBytesAfterTheImageAreIgnored) {
  BmpWriter w;
  w.width = 5;
  w.height = 3;
  w.bpp = 24;
  w.pixels = BmpWriter::PackRows(directWords(24), 24) + QByteArray(2, '\x77');
  expectPicture(decodeOk(w.Write()), directPicture());
}

// RLE8 over a 6 x 4 image. Rows are listed from the bottom, as stored.
TEST(BmpReader, Rle8RunsAbsoluteRunsDeltasAndEndOfLine) {
  BmpWriter w;
  w.width = 6;
  w.height = 4;
  w.bpp = 8;
  w.compression = 1;
  w.palette = makePalette(8);
  w.clrUsed = 8;
  // The length is passed explicitly because the stream contains zero bytes; built from the bare
  // literal, the array would end after the first two bytes. A changed stream needs its count
  // changed too.
  const QByteArray stream(
      "\x03\x01\x00\x03\x02\x03\x04\x00"  // bottom row: 1 1 1, then absolute 2 3 4 (+pad)
      "\x00\x00"                          // end of line
      "\x02\x05\x00\x02\x02\x01"          // row 1: 5 5, delta right 2 and up 1
      "\x02\x06"                          // row 2 at x 4: 6 6
      "\x00\x00"                          // end of line
      "\x09\x07"                          // row 3: a run of 9 clipped to 6
      "\x00\x01",                         // end of bitmap
      24);
  w.pixels = stream;
  const std::vector<QRgb>& p = w.palette;
  // Entry 0 is (5, 255, 0), so the test can tell a background taken from the palette from one that
  // is merely black.
  const QRgb b = p[0];  // pixels the stream skips
  expectPicture(decodeOk(w.Write()), {{p[7], p[7], p[7], p[7], p[7], p[7]},
                                      {b, b, b, b, p[6], p[6]},
                                      {p[5], p[5], b, b, b, b},
                                      {p[1], p[1], p[1], p[2], p[3], p[4]}});
}

// In RLE4 a run repeats the two nibbles of its value byte in turn, high one first, so count 5 with
// 0x12 gives 1 2 1 2 1. The absolute run 3 4 5 takes bytes 34 50, and the low nibble of the second
// is unused. The two pixels after it keep the background colour.
TEST(BmpReader, Rle4AlternatesNibbles) {
  BmpWriter w;
  w.width = 5;
  w.height = 2;
  w.bpp = 4;
  w.compression = 2;
  w.palette = makePalette(16);
  w.pixels = QByteArray(
      "\x05\x12"          // bottom row: 1 2 1 2 1
      "\x00\x00"          // end of line
      "\x00\x03\x34\x50"  // absolute 3 4 5: two bytes, already even
      "\x00\x01",
      10);
  const std::vector<QRgb>& p = w.palette;
  const QRgb b = p[0];
  expectPicture(decodeOk(w.Write()), {{p[3], p[4], p[5], b, b}, {p[1], p[2], p[1], p[2], p[1]}});
}

// The end-of-bitmap marker may be missing only when no pixel is left to fill. The same writer
// serves both streams, since Write reads the fields afresh on each call. The opposite case, data
// that stops early, is among the refusals.
TEST(BmpReader, RleWithoutEndMarkerIsAcceptedOnceTheImageIsCovered) {
  BmpWriter w;
  w.width = 2;
  w.height = 2;
  w.bpp = 8;
  w.compression = 1;
  w.palette = makePalette(4);
  const std::vector<QRgb>& p = w.palette;
  // Ends with the top row filled to its last pixel.
  w.pixels = QByteArray("\x02\x01\x00\x00\x02\x02", 6);
  expectPicture(decodeOk(w.Write()), {{p[2], p[2]}, {p[1], p[1]}});
  // Ends with an end of line past the top row.
  w.pixels = QByteArray("\x02\x01\x00\x00\x02\x03\x00\x00", 8);
  expectPicture(decodeOk(w.Write()), {{p[3], p[3]}, {p[1], p[1]}});
}

// ---- refusals --------------------------------------------------------------------------

BmpWriter plain24(int width, int height) {
  BmpWriter w;
  w.width = width;
  w.height = height;
  w.bpp = 24;
  // The absolute height lets a negative one through. Rows are packed from the bottom up in either
  // case, which makes no difference while all pixels have the same colour.
  Rows r(static_cast<size_t>(std::abs(height)), std::vector<std::uint32_t>(width, 0x123456));
  w.pixels = BmpWriter::PackRows(r, 24);
  return w;
}

// Wraps a raw RLE stream in an otherwise valid 4 x 2 file. The stream goes in unchanged, so a
// refusal case can end it in the middle of a command.
BmpWriter rle8(const QByteArray& stream, int width = 4, int height = 2) {
  BmpWriter w;
  w.width = width;
  w.height = height;
  w.bpp = 8;
  w.compression = 1;
  w.palette = makePalette(4);
  w.pixels = stream;
  return w;
}

// Encodes a real PNG through Qt, so the case tests recognition of the genuine signature instead of
// hand-written bytes.
QByteArray pngBytes() {
  QImage img(3, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return out;
}

// Takes the writer by value and edits it after its pixels were packed. The header can thus
// contradict the data, which most refusal cases need. The edit is a plain function pointer, so the
// lambdas cannot capture anything.
QByteArray with(BmpWriter w, void (*edit)(BmpWriter&)) {
  edit(w);
  return w.Write();
}

// One file to refuse. The reason is compared as a whole string, so rewording a message in the
// reader means changing it here too.
struct Refusal {
  const char* name;
  QByteArray bytes;
  const char* reason;
};

class Refused : public ::testing::TestWithParam<Refusal> {};

// The image starts as a single pixel of a known colour, which shows that a refused file leaves the
// caller's image as it was.
TEST_P(Refused, GivesTheReasonAndNoImage) {
  QImage img(1, 1, QImage::Format_RGB32);
  img.fill(0xFF123456u);
  QString reason;
  EXPECT_FALSE(BmpReader::Decode(GetParam().bytes, img, reason));
  EXPECT_EQ(reason.toStdString(), GetParam().reason);
  EXPECT_EQ(img.size(), QSize(1, 1));  // left alone
  EXPECT_EQ(img.pixel(0, 0), 0xFF123456u);
}

// A valid file of 102 bytes: 54 of headers, then three rows of 16. The truncation cases cut it, so
// removing 10 bytes leaves 38 of the 48 pixel bytes.
const QByteArray kGood24 = plain24(5, 3).Write();

INSTANTIATE_TEST_SUITE_P(
    Bmp, Refused,
    ::testing::Values(
        Refusal{"EmptyFile", QByteArray(), "empty file"},
        Refusal{"Png", pngBytes(), "not a BMP file (no BM signature; it is a PNG image)"},
        Refusal{"Text", QByteArray("hello world"), "not a BMP file (no BM signature)"},
        Refusal{"SignatureOnly", QByteArray("BM"),
                "file is truncated: the headers need at least 18 bytes, 2 present"},
        Refusal{"BmThenGarbage", QByteArray("BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
                "unsupported header size 2021161080"},
        Refusal{"HeaderCut", kGood24.left(30),
                "file is truncated: the headers need 54 bytes, 30 present"},
        Refusal{"PixelsCut", kGood24.left(kGood24.size() - 10),
                "file is truncated: pixel data needs 48 bytes, 38 present"},
        Refusal{"LastRowCutIntoItsPixels", kGood24.left(kGood24.size() - 2),
                "file is truncated: pixel data needs 48 bytes, 46 present"},
        Refusal{"NoPixelsAtAll", kGood24.left(54),
                "file is truncated: pixel data needs 48 bytes, 0 present"},
        Refusal{"TooWide", plain24(20000, 1).Write(), "image size 20000 x 1 is too large"},
        Refusal{"TooTallTopDown", with(plain24(1, 1), [](BmpWriter& w) { w.height = -16385; }),
                "image size 1 x 16385 is too large"},
        Refusal{"TooManyPixels",
                with(plain24(1, 1),
                     [](BmpWriter& w) {
                       // This file also holds far too little data, yet the expected reason is the
                       // size. The size check must therefore come before the check of the data
                       // length.
                       w.width = 16384;
                       w.height = 16384;
                     }),
                "image size 16384 x 16384 is too large"},
        Refusal{"HugeDeclaredButSmallFile",
                with(plain24(1, 1),
                     [](BmpWriter& w) {
                       // A size that is accepted, so the missing data is what gets reported: 4000
                       // pixels of 3 bytes make rows of 12000 bytes, times 4000 rows is 48000000.
                       // The 4 bytes present are the one packed pixel and its padding.
                       w.width = 4000;
                       w.height = 4000;
                     }),
                "file is truncated: pixel data needs 48000000 bytes, 4 present"},
        Refusal{"ZeroWidth", with(plain24(1, 1), [](BmpWriter& w) { w.width = 0; }),
                "invalid image size 0 x 1"},
        Refusal{"ZeroHeight", with(plain24(1, 1), [](BmpWriter& w) { w.height = 0; }),
                "invalid image size 1 x 0"},
        Refusal{"Jpeg", with(plain24(1, 1), [](BmpWriter& w) { w.compression = 4; }),
                "unsupported compression 4 (JPEG)"},
        Refusal{"PngInside", with(plain24(1, 1), [](BmpWriter& w) { w.compression = 5; }),
                "unsupported compression 5 (PNG)"},
        Refusal{"UnknownCompression", with(plain24(1, 1), [](BmpWriter& w) { w.compression = 9; }),
                "unsupported compression 9"},
        Refusal{"Os2Huffman",
                with(plain24(1, 1),
                     [](BmpWriter& w) {
                       // The meaning of compression 3 depends on the header: with 64 bytes it is
                       // Huffman 1D, with 40 it is bit fields.
                       w.headerSize = 64;
                       w.compression = 3;
                     }),
                "unsupported compression 3 (Huffman 1D)"},
        Refusal{"TwoBit", with(plain24(1, 1), [](BmpWriter& w) { w.bpp = 2; }),
                "unsupported bit depth 2"},
        Refusal{"OddHeaderSize", with(plain24(1, 1), [](BmpWriter& w) { w.headerSize = 100; }),
                "unsupported header size 100"},
        Refusal{"Rle8On24Bits", with(plain24(1, 1), [](BmpWriter& w) { w.compression = 1; }),
                "compression RLE8 cannot hold 24 bits per pixel"},
        Refusal{"BitFieldsOn8Bits",
                with(plain24(1, 1),
                     [](BmpWriter& w) {
                       // Depth and compression are each supported on their own; only the pair is
                       // refused.
                       w.bpp = 8;
                       w.compression = 3;
                     }),
                "compression BITFIELDS cannot hold 8 bits per pixel"},
        Refusal{"MaskNotContiguous",
                with(plain24(1, 1),
                     [](BmpWriter& w) {
                       w.bpp = 32;
                       w.compression = 3;
                       // The red mask covers bits 0 to 7 and 16 to 23 with a gap between them, so
                       // no single shift and width describes the channel.
                       w.masks = {0x00FF00FF, 0x0000FF00, 0};
                       w.pixels = QByteArray(4, '\0');
                     }),
                "bit-field mask 0x00ff00ff is not one run of bits"},
        Refusal{"MaskWiderThanPixel",
                with(plain24(1, 1),
                     [](BmpWriter& w) {
                       w.bpp = 16;
                       w.compression = 3;
                       // The red mask is one unbroken run, bits 16 to 20, so only the check
                       // against the 16-bit pixel can refuse it.
                       w.masks = {0x1F0000, 0x7E0, 0x1F};
                       w.pixels = QByteArray(4, '\0');
                     }),
                "bit-field mask 0x001f0000 does not fit in 16 bits per pixel"},
        Refusal{"ZeroMasks",
                with(plain24(1, 1),
                     [](BmpWriter& w) {
                       // The masks keep their default of zero, so no channel would have any bits
                       // to read.
                       w.bpp = 32;
                       w.compression = 3;
                       w.pixels = QByteArray(4, '\0');
                     }),
                "the bit-field masks are all zero"},
        Refusal{"OffsetInsideHeader", with(plain24(1, 1), [](BmpWriter& w) { w.offBits = 20; }),
                "pixel data offset 20 lies inside the headers"},
        Refusal{"RleTopDown",
                with(rle8(QByteArray("\x00\x01", 2)), [](BmpWriter& w) { w.height = -2; }),
                "a top-down bitmap cannot be RLE-compressed"},
        Refusal{"Rle8CutInsideARun", rle8(QByteArray("\x04\x01\x00\x00\x04", 5)).Write(),
                "file is truncated: RLE data ends inside a command (row 2 of 2)"},
        Refusal{"Rle8CutInsideAnAbsoluteRun",
                rle8(QByteArray("\x04\x01\x00\x00\x00\x04\x01\x02", 8)).Write(),
                "file is truncated: RLE data ends inside a command (row 2 of 2)"},
        Refusal{"Rle8CutInsideADelta", rle8(QByteArray("\x00\x02\x01", 3)).Write(),
                "file is truncated: RLE data ends inside a command (row 1 of 2)"},
        Refusal{"Rle8StopsBeforeTheImageIsCovered",
                rle8(QByteArray("\x04\x01\x00\x00\x02\x01", 6)).Write(),
                "file is truncated: RLE data stops at row 2 of 2 without an end-of-bitmap "
                "marker"},
        Refusal{"Rle8NoData", rle8(QByteArray()).Write(),
                "file is truncated: no pixel data after the headers"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReader, ByteByByteTruncationNeverReadsPastTheData) {
  // Every prefix of a few valid files either decodes or is refused with a reason; under the
  // address sanitizer this proves each read is bounded.
  BmpWriter rle = rle8(QByteArray("\x02\x01\x00\x02\x00\x03\x01\x02\x03\x00\x00\x00\x01", 13));
  BmpWriter core;
  core.headerSize = 12;
  core.width = 3;
  // The 256 three-byte entries written for this header make many of the prefixes end inside the
  // palette.
  core.height = 2;
  core.bpp = 8;
  core.palette = makePalette(256);
  core.pixels = BmpWriter::PackRows(indexGrid(256), 8);
  for (const QByteArray& full : {kGood24, rle.Write(), core.Write()}) {
    for (qsizetype n = 0; n < full.size(); ++n) {
      // If this were only a view into full, a read past n would land in valid memory and go
      // unnoticed.
      QByteArray part(full.constData(), n);  // a deep copy of exactly n bytes
      QImage img;
      QString reason;
      // Success is allowed as well, because some prefixes are still complete images, such as
      // kGood24 without its final padding byte.
      if (!BmpReader::Decode(part, img, reason)) {
        EXPECT_FALSE(reason.isEmpty());
      }
    }
  }
}

}  // namespace

namespace {

// One bit per pixel can address two colours. Taking 1000 literally would ask for 4000 palette
// bytes, while the file holds 8. The pixels 1 and 0 pack into the byte 0x80, and the first of them
// selects the second entry.
TEST(BmpReader, ColourCountAboveTheDepthMeansTheFullPalette) {
  BmpWriter w;
  w.width = 2;
  w.height = 1;
  w.bpp = 1;
  w.palette = {qRgb(1, 1, 1), qRgb(2, 2, 2)};
  w.clrUsed = 1000;
  w.pixels = BmpWriter::PackRows({{1, 0}}, 1);
  expectPicture(decodeOk(w.Write()), {{qRgb(2, 2, 2), qRgb(1, 1, 1)}});
}

// There is no entry 0 to serve as background, so the skipped first and last pixels must be black.
// The middle one is drawn with index 5, which has no entry either and gives black by the same
// rule.
TEST(BmpReader, RleWithoutPaletteLeavesSkippedPixelsBlack) {
  BmpWriter w;
  w.width = 3;
  w.height = 1;
  w.bpp = 8;
  w.compression = 1;
  w.pixels = QByteArray("\x00\x02\x01\x00\x01\x05\x00\x01", 8);  // delta, one pixel, end
  const QImage img = decodeOk(w.Write());
  expectPicture(img, {{kBlack, kBlack, kBlack}});
}

TEST(BmpReader, PixelDataOffsetIsHonoured) {
  BmpWriter w;
  w.width = 1;
  w.height = 1;
  w.bpp = 24;
  // The headers end at 54 and six filler bytes follow, so the pixel starts at 60 as 03 02 01, in
  // blue, green, red order. Reading from 54 instead would give (17, 17, 17).
  w.offBits = 54 + 6;
  w.pixels = QByteArray("\x11\x11\x11\x11\x11\x11\x03\x02\x01\x00", 10);
  expectPicture(decodeOk(w.Write()), {{qRgb(1, 2, 3)}});
}

}  // namespace
