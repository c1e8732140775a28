// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "platform/vcl/Exception.h"
#include "platform/vcl/TBitmap.h"
#include "tests/vcl/BmpWriter.h"

namespace {

// Loads small BMP files from a temporary folder and checks TBitmap's pixels, size and error
// messages. The helpers build a 2 x 2 picture, put bytes on disk and turn a thrown Exception into
// its text, so that messages can be compared. A load that fails must leave the previous image in
// place, which is why the bad-file test loads a good one first.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  // The file is flushed and closed when f goes out of scope, so the caller can load it at once.
  f.write(bytes);
  return path;
}

QByteArray small24() {
  BmpWriter w;
  w.width = 2;
  w.height = 2;
  w.bpp = 24;
  // Colours are 0xRRGGBB, top row first: blue and green, then red and white.
  w.pixels = BmpWriter::PackRows({{0x0000FF, 0x00FF00}, {0xFF0000, 0xFFFFFF}}, 24);
  return w.Write();
}

// An exception of another type passes through and fails the test; "no error" matches none of the
// expected messages.
std::string loadError(TBitmap& bmp, const QString& path) {
  try {
    bmp.LoadFromFile(path);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

TEST(TBitmap, LoadsAFileIntoTheSameObject) {
  QTemporaryDir dir;
  TBitmap bmp;
  // Loading must not replace the canvas, so a pointer taken beforehand stays good.
  const TCanvas* canvas = bmp.Canvas();
  bmp.LoadFromFile(writeFile(dir, QStringLiteral("a.bmp"), small24()));
  EXPECT_EQ(bmp.Width(), 2);
  EXPECT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Canvas(), canvas);
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), RGBColor(0, 0, 255));
  EXPECT_EQ(bmp.Canvas()->Pixel(1, 0), RGBColor(0, 255, 0));
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 1), RGBColor(255, 0, 0));
  EXPECT_EQ(bmp.Canvas()->Pixel(1, 1), clWhite);
}

struct BadFile {
  const char* name;
  QByteArray bytes;
  const char* reason;
};

class TBitmapBadFile : public ::testing::TestWithParam<BadFile> {};

// The error names the file and the reason, and the old image stays.
TEST_P(TBitmapBadFile, RaisesExceptionNamingFileAndReason) {
  QTemporaryDir dir;
  TBitmap bmp;
  bmp.LoadFromFile(writeFile(dir, QStringLiteral("good.bmp"), small24()));
  const QString path = writeFile(dir, QStringLiteral("main.bmp"), GetParam().bytes);
  EXPECT_EQ(loadError(bmp, path),
            path.toStdString() + " is not a valid bitmap: " + GetParam().reason);
  EXPECT_EQ(bmp.Width(), 2);
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), RGBColor(0, 0, 255));
}

// Garbage is read as a header: the four bytes at offset 14 are "rbag", little-endian 0x67616272 =
// 1734435442. Truncated keeps 60 bytes, 54 of headers and 6 of pixels, while two rows of 2 x 3 = 6
// bytes, each padded to 8, need 16.
INSTANTIATE_TEST_SUITE_P(
    Files, TBitmapBadFile,
    ::testing::Values(BadFile{"Empty", QByteArray(), "empty file"},
                      BadFile{"Garbage", QByteArray("BM\x01\x02garbage garbage garbage", 27),
                              "unsupported header size 1734435442"},
                      BadFile{"Truncated", small24().left(60),
                              "file is truncated: pixel data needs 16 bytes, 6 present"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TBitmap, MissingFileRaisesAnError) {
  QTemporaryDir dir;
  TBitmap bmp;
  const std::string msg = loadError(bmp, dir.filePath(QStringLiteral("nothing.bmp")));
  EXPECT_NE(msg.find("Cannot open"), std::string::npos) << msg;
  EXPECT_NE(msg.find("nothing.bmp"), std::string::npos) << msg;
}

TEST(TBitmap, MissingResourceRaisesAnError) {
  TBitmap bmp;
  EXPECT_THROW(bmp.LoadFromResourceName(QStringLiteral("NO_SUCH_BITMAP")), Exception);
}

TEST(TBitmap, WidthThenHeightGivesABlackImage) {
  TBitmap bmp;
  EXPECT_TRUE(bmp.Empty());
  bmp.SetWidth(40);
  // One side alone is remembered but makes no image; pixels exist once both are set.
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(bmp.Width(), 40);
  bmp.SetHeight(30);
  ASSERT_FALSE(bmp.Empty());
  EXPECT_EQ(bmp.Width(), 40);
  EXPECT_EQ(bmp.Height(), 30);
  EXPECT_EQ(bmp.Canvas()->Pixel(39, 29), clBlack);
}

TEST(TBitmap, ResizeKeepsThePixelsThatFit) {
  QTemporaryDir dir;
  TBitmap bmp;
  bmp.LoadFromFile(writeFile(dir, QStringLiteral("a.bmp"), small24()));
  bmp.SetWidth(3);
  EXPECT_EQ(bmp.Canvas()->Pixel(1, 1), clWhite);
  // The new third column is filled with black.
  EXPECT_EQ(bmp.Canvas()->Pixel(2, 0), clBlack);
  bmp.SetHeight(1);
  EXPECT_EQ(bmp.Height(), 1);
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), RGBColor(0, 0, 255));
}

TEST(TBitmap, ReleaseImageEmptiesIt) {
  QTemporaryDir dir;
  TBitmap bmp;
  bmp.LoadFromFile(writeFile(dir, QStringLiteral("a.bmp"), small24()));
  bmp.ReleaseImage();
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(bmp.Width(), 0);
  EXPECT_EQ(bmp.Height(), 0);
}

}  // namespace

namespace {

TEST(TBitmap, AFolderIsNotABitmap) {
  QTemporaryDir dir;
  TBitmap bmp;
  const std::string msg = loadError(bmp, dir.path());
  EXPECT_NE(msg.find("Cannot open"), std::string::npos) << msg;
  EXPECT_NE(msg.find("folder"), std::string::npos) << msg;
}

}  // namespace
