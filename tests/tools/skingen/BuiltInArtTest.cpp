// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in skin as the program sees it: through the embedded resources and the
// platform's bitmap class, checked against the cells the built-in layout reads.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QString>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <vector>

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TIcon.h"
#include "platform/vcl/TRect.h"
#include "resources/VelmoraResources.h"

namespace {

struct Size {
  const char* name;
  int width, height;
};

// This table also decides what the fixture loads: a bitmap named in a test but absent here makes
// the lookup throw.
const Size kBitmaps[] = {{"CBUTTONS", 136, 36},  {"MAIN", 275, 116},  {"MONOSTER", 58, 24},
                         {"NUMBERS", 99, 13},    {"PLAYPAUS", 42, 9}, {"POSBAR", 204, 10},
                         {"SHUFREP", 92, 85},    {"TEXT", 155, 18},   {"TITLEBAR", 344, 87},
                         {"ABOUTLOGO", 197, 106}};

// Looks that must tell apart: a widget's normal (or off) cell and its pressed (or lit) cell.
struct LookPair {
  const char* what;
  const char* bitmap;
  // Given as left, top, right, bottom, with the right and bottom edges left out, so {18, 0, 27, 9}
  // is 9 by 9 pixels.
  TRect normal, pressed;
};

// Keep both cells of a pair the same size. Images of different sizes compare as unequal, so the
// test would pass whatever they show.
const LookPair kPairs[] = {
    {"close", "TITLEBAR", {18, 0, 27, 9}, {18, 9, 27, 18}},
    {"shade", "TITLEBAR", {0, 18, 9, 27}, {9, 18, 18, 27}},
    {"minimize", "TITLEBAR", {9, 0, 18, 9}, {9, 9, 18, 18}},
    {"title bar", "TITLEBAR", {27, 15, 302, 29}, {27, 0, 302, 14}},
    {"previous", "CBUTTONS", {0, 0, 22, 18}, {0, 18, 22, 36}},
    {"play", "CBUTTONS", {23, 0, 45, 18}, {23, 18, 45, 36}},
    {"pause", "CBUTTONS", {46, 0, 68, 18}, {46, 18, 68, 36}},
    {"stop", "CBUTTONS", {69, 0, 91, 18}, {69, 18, 91, 36}},
    {"next", "CBUTTONS", {92, 0, 114, 18}, {92, 18, 114, 36}},
    {"eject", "CBUTTONS", {114, 0, 136, 16}, {114, 16, 136, 32}},
    {"stereo", "MONOSTER", {0, 12, 29, 24}, {0, 0, 29, 12}},
    {"mono", "MONOSTER", {29, 12, 56, 24}, {29, 0, 56, 12}},
    {"play list", "SHUFREP", {23, 73, 46, 85}, {69, 73, 92, 85}},
    {"thumb", "POSBAR", {165, 0, 184, 9}, {185, 0, 204, 9}},
};

// Widgets with four looks: off, off pressed, on, on pressed. All four must differ.
struct FourLooks {
  const char* what;
  const char* bitmap;
  TRect looks[4];
};

// The order inside looks matters for reading failures, which print the index. The play state cells
// run from right to left in their bitmap, starting with the blank one.
const FourLooks kFourLooks[] = {
    {"shuffle", "SHUFREP", {{42, 0, 64, 15}, {42, 15, 64, 30}, {42, 30, 64, 45}, {42, 45, 64, 60}}},
    {"repeat", "SHUFREP", {{3, 0, 25, 15}, {3, 15, 25, 30}, {3, 30, 25, 45}, {3, 45, 25, 60}}},
    {"play state", "PLAYPAUS", {{27, 0, 36, 9}, {18, 0, 27, 9}, {9, 0, 18, 9}, {0, 0, 9, 9}}},
};

// Cells listed through this type are only checked to lie inside their bitmap; what they show is
// tested elsewhere, if at all.
struct Cell {
  const char* bitmap;
  TRect rect;
};

// Everything else the built-in layout reads.
const Cell kOtherCells[] = {
    {"POSBAR", {0, 0, 165, 9}},   {"POSBAR", {165, 0, 185, 9}}, {"MAIN", {227, 69, 267, 109}},
    {"TEXT", {145, 0, 150, 6}},   {"TEXT", {135, 0, 145, 6}},   {"TEXT", {130, 0, 135, 6}},
    {"NUMBERS", {90, 0, 98, 13}}, {"TEXT", {150, 6, 155, 12}},  {"TEXT", {20, 12, 25, 18}},
};

// The bitmaps are loaded once for the whole suite and shared by its tests, which therefore must
// only read them.
class BuiltInArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registers the resources explicitly before the first load, so these tests do not depend on
    // registration by linking, which EmbeddedArt checks separately.
    VelmoraInitResources();
    for (const Size& s : kBitmaps) {
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->LoadFromResourceName(s.name);
      bitmaps()[s.name] = std::move(bitmap);
    }
  }
  // Frees the bitmaps when the suite ends instead of leaving them to static destruction at program
  // exit.
  static void TearDownTestSuite() { bitmaps().clear(); }

  static std::map<std::string, std::unique_ptr<TBitmap>>& bitmaps() {
    static std::map<std::string, std::unique_ptr<TBitmap>> all;
    return all;
  }
  static const QImage& image(const char* name) { return bitmaps().at(name)->Image(); }

  // QImage::copy fills any part outside the source instead of failing, so a misplaced cell goes
  // unnoticed here. That is why the bounds have a test of their own.
  static QImage cell(const char* bitmap, const TRect& r) {
    return image(bitmap).copy(r.left, r.top, r.Width(), r.Height());
  }
  // Counts distinct pixel values: 1 means a flat cell, 2 or more means something is drawn in it.
  static int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
  }
  // The right and bottom edges are exclusive and may equal the image size: the pressed thumb ends
  // at 204 in a bitmap 204 wide. Empty or reversed rectangles are refused.
  static bool inside(const char* bitmap, const TRect& r) {
    const QImage& i = image(bitmap);
    return r.left >= 0 && r.top >= 0 && r.right <= i.width() && r.bottom <= i.height() &&
           r.left < r.right && r.top < r.bottom;
  }
};

TEST_F(BuiltInArt, EveryBitmapLoadsThroughTheBitmapClassAtItsSize) {
  for (const Size& s : kBitmaps) {
    SCOPED_TRACE(s.name);
    const TBitmap& b = *bitmaps().at(s.name);
    EXPECT_FALSE(b.Empty());
    EXPECT_EQ(b.Width(), s.width);
    EXPECT_EQ(b.Height(), s.height);
  }
}

TEST_F(BuiltInArt, EveryBitmapIsAnEightBitBottomUpDib) {
  for (const Size& s : kBitmaps) {
    SCOPED_TRACE(s.name);
    // Reads the raw resource bytes, because an image decoded by the bitmap class would no longer
    // show how it was stored.
    QFile f(QStringLiteral(":/bitmaps/%1.bmp").arg(s.name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // The file and info headers take 14 + 40 bytes, and every fixed offset read below lies within
    // them, so a shorter file must stop the test here.
    ASSERT_GE(b.size(), 54);
    auto u16 = [&b](int at) {
      std::uint16_t v;
      std::memcpy(&v, b.constData() + at, 2);
      return v;
    };
    auto i32 = [&b](int at) {
      std::int32_t v;
      std::memcpy(&v, b.constData() + at, 4);
      return v;
    };
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(i32(2), b.size());
    EXPECT_EQ(i32(14), 40);  // BITMAPINFOHEADER
    EXPECT_EQ(i32(18), s.width);
    EXPECT_EQ(i32(22), s.height);  // positive: bottom-up
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 8);  // bits per pixel
    EXPECT_EQ(i32(30), 0);  // BI_RGB
    EXPECT_EQ(i32(46), 256);
    // Rows are padded to 4 bytes. For MAIN, 275 becomes 276, and 276 * 116 = 32016 bytes of pixels
    // after the 1078 bytes of headers and palette make 33094 in all.
    const int stride = (s.width + 3) & ~3;
    EXPECT_EQ(i32(10), 14 + 40 + 256 * 4);
    EXPECT_EQ(b.size(), i32(10) + stride * s.height);
  }
}

TEST_F(BuiltInArt, EveryCellOfTheBuiltInLayoutLiesInsideItsImage) {
  for (const LookPair& p : kPairs) {
    EXPECT_TRUE(inside(p.bitmap, p.normal)) << p.what;
    EXPECT_TRUE(inside(p.bitmap, p.pressed)) << p.what;
  }
  for (const FourLooks& f : kFourLooks)
    for (const TRect& r : f.looks) EXPECT_TRUE(inside(f.bitmap, r)) << f.what;
  for (const Cell& c : kOtherCells) EXPECT_TRUE(inside(c.bitmap, c.rect)) << c.bitmap;
  // The ten digits are 9 pixels wide and end at x = 90, where the blank cell of kOtherCells
  // begins.
  for (int d = 0; d < 10; ++d) EXPECT_TRUE(inside("NUMBERS", TRect(9 * d, 0, 9 * d + 9, 13)));
  // Text cells are 5 by 6 pixels: 26 in the first row, 31 in the second, which fills the full
  // width of 155, and 5 in the third. The remaining cells of the first row are in kOtherCells.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < (r == 0 ? 26 : r == 1 ? 31 : 5); ++c)
      EXPECT_TRUE(inside("TEXT", TRect(5 * c, 6 * r, 5 * c + 5, 6 * r + 6)));
}

TEST_F(BuiltInArt, PressedAndLitLooksDifferFromNormalLooks) {
  for (const LookPair& p : kPairs)
    EXPECT_NE(cell(p.bitmap, p.normal), cell(p.bitmap, p.pressed)) << p.what;
}

TEST_F(BuiltInArt, FourLookWidgetsShowFourDifferentPictures) {
  // Compares each of the six pairs once, so a picture reused for any two states is caught.
  for (const FourLooks& f : kFourLooks)
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        EXPECT_NE(cell(f.bitmap, f.looks[i]), cell(f.bitmap, f.looks[j]))
            << f.what << " looks " << i << " and " << j;
  // Off, not pressed, is the blank symbol.
  EXPECT_EQ(colours(cell("PLAYPAUS", {27, 0, 36, 9})), 1);
}

TEST_F(BuiltInArt, EveryGlyphCellHoldsADistinctGlyph) {
  std::vector<std::pair<std::string, TRect>> glyphs;
  for (char c = 'A'; c <= 'Z'; ++c)
    glyphs.push_back({std::string(1, c), TRect(5 * (c - 'A'), 0, 5 * (c - 'A') + 5, 6)});
  // These two follow Z, which ends at x = 130. The second is 10 pixels wide, twice the usual cell.
  glyphs.push_back({"\"", TRect(130, 0, 135, 6)});
  glyphs.push_back({"@", TRect(135, 0, 145, 6)});
  for (int c = 0; c < 31; ++c)
    glyphs.push_back({"row 1 column " + std::to_string(c), TRect(5 * c, 6, 5 * c + 5, 12)});
  for (int c = 0; c < 5; ++c)
    glyphs.push_back({"row 2 column " + std::to_string(c), TRect(5 * c, 12, 5 * c + 5, 18)});
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const QImage a = cell("TEXT", glyphs[i].second);
    EXPECT_GE(colours(a), 2) << glyphs[i].first << " is blank";
    // Only glyphs of equal width are compared, since images of different sizes are unequal
    // whatever they show.
    for (size_t j = i + 1; j < glyphs.size(); ++j)
      if (glyphs[j].second.Width() == glyphs[i].second.Width()) {
        EXPECT_NE(a, cell("TEXT", glyphs[j].second))
            << glyphs[i].first << " vs " << glyphs[j].first;
      }
  }
  for (int d = 0; d < 10; ++d) {
    const QImage a = cell("NUMBERS", TRect(9 * d, 0, 9 * d + 9, 13));
    EXPECT_GE(colours(a), 2) << "digit " << d;
    for (int e = d + 1; e < 10; ++e)
      EXPECT_NE(a, cell("NUMBERS", TRect(9 * e, 0, 9 * e + 9, 13))) << d << " vs " << e;
  }
}

// The blank cells paint spaces, so they must be one flat colour, the colour of the display
// behind the texts: otherwise a short title or a blanked time would leave seams.
TEST_F(BuiltInArt, BlankCellsAreUniformAndMatchTheDisplayBehindThem) {
  const QImage textBlank = cell("TEXT", {145, 0, 150, 6});
  const QImage digitBlank = cell("NUMBERS", {90, 0, 98, 13});
  ASSERT_EQ(colours(textBlank), 1);
  ASSERT_EQ(colours(digitBlank), 1);
  // One pixel can stand for the whole cell because the asserts above have shown it to be flat.
  const QRgb glass = textBlank.pixel(0, 0);
  EXPECT_EQ(digitBlank.pixel(0, 0), glass);
  // Areas of MAIN that must be flat and of the blank colour. The last one is 9 by 9, the size of a
  // play state cell, whose blank look is checked after the loop.
  const TRect places[] = {{112, 27, 264, 33}, {111, 43, 126, 49}, {156, 43, 166, 49},
                          {48, 26, 68, 39},   {78, 26, 98, 39},   {24, 28, 33, 37}};
  for (const TRect& r : places) {
    const QImage behind = cell("MAIN", r);
    EXPECT_EQ(colours(behind), 1) << r.left << "," << r.top;
    EXPECT_EQ(behind.pixel(0, 0), glass) << r.left << "," << r.top;
  }
  // The top left pixel of the blank play state cell, which
  // FourLookWidgetsShowFourDifferentPictures requires to be flat.
  EXPECT_EQ(image("PLAYPAUS").pixel(27, 0), glass);
}

// The program paints the volume dot in pink and red on the knob face along the upper arc.
TEST_F(BuiltInArt, KnobFaceIsDarkWhereTheDotRuns) {
  const QImage& main = image("MAIN");
  // Keeps the brightest pixel found rather than an average, so a single light spot on the path is
  // enough to fail.
  double worst = 0;
  for (int value = 0; value <= 100; ++value) {
    // The values 0 to 100 sweep half a circle from left to right. Value 0 lands at (231, 89), 50
    // at the top at (247, 73) and 100 at (263, 89).
    const double theta = value * 0.01 * std::numbers::pi;
    const int dotY = static_cast<int>((41 - 32 * std::sin(theta)) * 0.5 + 69);
    const int dotX = static_cast<int>((41 - 32 * std::cos(theta)) * 0.5 + 227);
    // Covers the 4 by 4 square around the dot, from 2 pixels before its position to 1 after.
    for (int y = dotY - 2; y < dotY + 2; ++y)
      for (int x = dotX - 2; x < dotX + 2; ++x) {
        const QRgb p = main.pixel(x, y);
        // These are the Rec. 709 luma weights, which add up to 1, so brightness runs from 0 to 255
        // and the limit of 48 is under a fifth of that.
        worst = std::max(worst, 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p));
      }
  }
  EXPECT_LT(worst, 48.0);
}

TEST_F(BuiltInArt, IconsLoadAtEverySizeAndTellTheStatesApart) {
  for (const char* name : {"MAINICON", "PLAYICON", "PAUSICON", "STOPICON"}) {
    SCOPED_TRACE(name);
    TIcon icon;
    icon.LoadFromResourceName(name);
    EXPECT_FALSE(icon.Empty());
    // A missing or unreadable file gives a null image of size 0 by 0, so comparing sizes also
    // proves that the file exists.
    EXPECT_EQ(QImage(QStringLiteral(":/icons/%1.png").arg(name)).size(), QSize(32, 32));
    for (int size : {16, 22, 48})
      EXPECT_EQ(QImage(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size)).size(),
                QSize(size, size));
  }
  // At 16 pixels the three play states differ in colour, not only in shape.
  auto meanColour = [](const QString& name) {
    // Converted to plain ARGB so that colours are not premultiplied by alpha, whatever format the
    // PNG was decoded to.
    const QImage i = QImage(QStringLiteral(":/icons/%1-16.png").arg(name))
                         .convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) {
        const QRgb p = i.pixel(x, y);
        // Leaves out transparent and half-transparent pixels, whose colour says little about what
        // is seen.
        if (qAlpha(p) < 200) continue;
        r += qRed(p), g += qGreen(p), b += qBlue(p), n += 1;
      }
    // If no pixel was opaque enough, this divides 0 by 0 and gives NaN. The distances then become
    // NaN too, and the checks for more than 60 fail as they should.
    return std::array<double, 3>{r / n, g / n, b / n};
  };
  const auto play = meanColour("PLAYICON"), pause = meanColour("PAUSICON"),
             stop = meanColour("STOPICON");
  auto distance = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    // Straight-line distance in RGB, where black and white are about 441 apart.
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  };
  EXPECT_GT(distance(play, pause), 60);
  EXPECT_GT(distance(play, stop), 60);
  EXPECT_GT(distance(pause, stop), 60);
}

}  // namespace

namespace {

// Run on its own (ctest starts one process per test), so nothing has called
// VelmoraInitResources yet: linking the library must be enough.
TEST(EmbeddedArt, IsRegisteredByLinkingAlone) {
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/bitmaps/MAIN.bmp")));
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/PLAYICON.png")));
}

}  // namespace
