// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in skin: runs against the stand-in artwork (VELMORA_STUB_ARTWORK, cell-coded) and
// against the program's own resources. The checks without the stub guard hold for any
// artwork of the built-in sizes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "skin/SkinBitmapSet.h"
#include "skin/SkinLayout.h"
#include "skin/SkinWidgets.h"
#include "tests/skin/SkinTestSupport.h"

#ifdef VELMORA_STUB_ARTWORK
// Loads the built-in skin into a SkinBitmapSet and checks image sizes, the volume knob cut out of
// the main image, and that cells used by the layout lie within their bitmaps. With the stub
// artwork each pixel encodes its image and position, so further tests can tell exactly where a
// pixel came from and whether a skin folder has been fully undone. The suite name depends on the
// artwork, which keeps the two builds apart in test results.
#define BUILT_IN_SUITE StubBuiltInSkinTest
#else
#include "resources/VelmoraResources.h"
#define BUILT_IN_SUITE BuiltInSkinTest
#endif

namespace {

#ifndef VELMORA_STUB_ARTWORK
// The artwork library registers itself when linked; asking again keeps it if a linker drops
// the unreferenced registration object.
const bool kArtworkRegistered = (VelmoraInitResources(), true);
#endif

// The member pointer lets one loop visit the bitmaps of any set. The tag is the image number that
// the stub artwork encodes in its pixels.
struct SizedSlot {
  const char* name;
  TBitmap SkinBitmapSet::*slot;
  int width, height, tag;
};
const SizedSlot kBuiltInSizes[] = {
    {"cbuttons", &SkinBitmapSet::cbuttons, 136, 36, kCbuttons},
    {"main", &SkinBitmapSet::main, 275, 116, kMain},
    {"monoster", &SkinBitmapSet::monoster, 58, 24, kMonoster},
    {"numbers", &SkinBitmapSet::numbers, 99, 13, kNumbers},
    {"playpaus", &SkinBitmapSet::playpaus, 42, 9, kPlaypaus},
    {"posbar", &SkinBitmapSet::posbar, 204, 10, kPosbar},
    {"shufrep", &SkinBitmapSet::shufrep, 92, 85, kShufrep},
    {"text", &SkinBitmapSet::text, 155, 18, kText},
    {"titlebar", &SkinBitmapSet::titlebar, 344, 87, kTitlebar},
    {"volume", &SkinBitmapSet::volume, 40, 40, kVolume},
};

// Right and bottom are exclusive, so a cell may end exactly at the image's edge: right 275 is fine
// in an image 275 wide. Empty or reversed cells fail, since they would draw nothing.
bool Inside(const TRect& cell, const TBitmap& b) {
  return cell.left >= 0 && cell.top >= 0 && cell.right <= b.Width() && cell.bottom <= b.Height() &&
         cell.left < cell.right && cell.top < cell.bottom;
}

TEST(BUILT_IN_SUITE, SizesOfTheNineAndTheKnob) {
  SkinBitmapSet set;
  set.LoadBuiltInSkin();
  for (const SizedSlot& s : kBuiltInSizes) {
    EXPECT_EQ((set.*s.slot).Width(), s.width) << s.name;
    EXPECT_EQ((set.*s.slot).Height(), s.height) << s.name;
  }
}

TEST(BUILT_IN_SUITE, KnobIsCutFromMain) {
  SkinBitmapSet set;
  set.LoadBuiltInSkin();
  // The knob's corner lies at 227,69 in the main image. Its last pixel, 39,39, is 266,108 there,
  // still within 275 by 116.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(set.volume.Canvas()->Pixel(x, y), set.main.Canvas()->Pixel(227 + x, 69 + y))
          << x << "," << y;
}

TEST(BUILT_IN_SUITE, EveryCellTheLayoutReadsIsInsideItsImage) {
  SkinBitmapSet set;
  set.LoadBuiltInSkin();
  // The layout needs a canvas to work with; nothing drawn on it is looked at, only the cells the
  // widgets end up with.
  QImage image(275, 116, QImage::Format_RGB32);
  TCanvas canvas(&image);
  SkinWidgets w;
  SkinLayout::LayoutBuiltInSkin(w, set, &canvas, {});
  std::vector<std::pair<std::string, bool>> checks;
  auto area = [&](const char* n, const TArea& a) {
    checks.push_back({std::string(n) + " normal", Inside(a.normalCell, *a.bitmap)});
    checks.push_back({std::string(n) + " pressed", Inside(a.pressedCell, *a.bitmap)});
  };
  // These widgets have an on and an off state, each with a pressed form, so all four cells are
  // checked against the one bitmap.
  auto areaX = [&](const char* n, const TAreaX& a) {
    for (const TRect& c : {a.offCell, a.offPressedCell, a.onCell, a.onPressedCell})
      checks.push_back({n, Inside(c, *a.bitmap)});
  };
  auto slide = [&](const char* n, const TSlideArea& s) {
    for (const TRect& c : {s.backgroundCell, s.sliderCell, s.sliderPressedCell})
      checks.push_back({n, Inside(c, *s.bitmap)});
  };
  area("closeButton", *w.closeButton);
  area("shadeButton", *w.shadeButton);
  area("minimizeButton", *w.minimizeButton);
  area("prevButton", *w.prevButton);
  area("playButton", *w.playButton);
  area("pauseButton", *w.pauseButton);
  area("stopButton", *w.stopButton);
  area("nextButton", *w.nextButton);
  area("ejectButton", *w.ejectButton);
  area("stereoIndicator", *w.stereoIndicator);
  area("monoIndicator", *w.monoIndicator);
  area("titleBar", *w.titleBar);
  area("playListButton", *w.playListButton);
  areaX("shuffleButton", *w.shuffleButton);
  areaX("repeatButton", *w.repeatButton);
  areaX("playStatusIndicator", *w.playStatusIndicator);
  slide("positionBar", *w.positionBar);
  slide("volumeKnob", *w.volumeKnob);
  for (const auto& [name, inside] : checks) EXPECT_TRUE(inside) << name;
  // The glyph and digit grids: the widest cells of each map.
  EXPECT_TRUE(Inside(TRect(150, 6, 155, 12), set.text));   // number sign
  EXPECT_TRUE(Inside(TRect(20, 12, 25, 18), set.text));    // asterisk
  EXPECT_TRUE(Inside(TRect(90, 0, 98, 13), set.numbers));  // blank digit
}

#ifdef VELMORA_STUB_ARTWORK

TEST(BUILT_IN_SUITE, EachResourceLandsInItsSlot) {
  SkinBitmapSet set;
  set.LoadBuiltInSkin();
  for (const SizedSlot& s : kBuiltInSizes) {
    // The knob has no image of its own, so its pixels carry the main image's tag. Its corners are
    // checked after the loop.
    if (s.tag == kVolume) continue;
    // The bottom right pixel gives away a wrong image, a cropped one and a scaled one at once,
    // because it must decode to its own tag and coordinates.
    EXPECT_EQ(Decode((set.*s.slot).Canvas()->Pixel(s.width - 1, s.height - 1)),
              (CodedPixel{s.tag, s.width - 1, s.height - 1}))
        << s.name;
  }
  EXPECT_EQ(Decode(set.volume.Canvas()->Pixel(0, 0)), (CodedPixel{kMain, 227, 69}));
  EXPECT_EQ(Decode(set.volume.Canvas()->Pixel(39, 39)), (CodedPixel{kMain, 266, 108}));
}

TEST(BUILT_IN_SUITE, NoneAfterASkinFolderRestoresEverything) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  const char* const files[] = {"cbuttons.bmp", "main.bmp",   "monoster.bmp", "numbers.bmp",
                               "playpaus.bmp", "posbar.bmp", "shufrep.bmp",  "text.bmp",
                               "titlebar.bmp", "volume.bmp"};
  // Every file is 300 by 440, unlike any built-in image, and the files get tags 40 to 49, one
  // each.
  for (int i = 0; i < 10; ++i)
    WriteFile(folder + files[i], EncodeBmp24(CodedImage(300, 440, 40 + i)));
  SkinBitmapSet set;
  set.LoadBuiltInSkin();
  set.LoadSkinDirectory(folder);
  // Shows that the skin really replaced the images; otherwise the restore below would pass without
  // having anything to undo.
  EXPECT_EQ(set.volume.Height(), 440);
  set.LoadBuiltInSkin();
  for (const SizedSlot& s : kBuiltInSizes) {
    EXPECT_EQ((set.*s.slot).Width(), s.width) << s.name;
    EXPECT_EQ((set.*s.slot).Height(), s.height) << s.name;
  }
  // The knob comes from the built-in MAIN again, not from the skin's main.bmp, and nothing of
  // the skin's larger volume.bmp survives the release.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(Decode(set.volume.Canvas()->Pixel(x, y)), (CodedPixel{kMain, 227 + x, 69 + y}));
}

TEST(BUILT_IN_SUITE, SkinFolderWithoutFilesKeepsTheBuiltInImages) {
  QTemporaryDir dir;
  SkinBitmapSet set;
  set.LoadBuiltInSkin();
  // The folder is empty, so no slot finds a file and each one must keep what it had. The path ends
  // in a slash because file names are appended to it directly.
  set.LoadSkinDirectory(dir.path() + "/");
  EXPECT_EQ(set.volume.Width(), 40);
  EXPECT_EQ(Decode(set.main.Canvas()->Pixel(5, 5)), (CodedPixel{kMain, 5, 5}));
}

#endif

}  // namespace
