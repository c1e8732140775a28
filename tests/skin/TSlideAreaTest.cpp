// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "skin/TSlideArea.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

// Checks TSlideArea in its two forms: a bar whose thumb slides along a track, and a knob whose
// face carries a painted dot. A value becomes a thumb or dot place, and a press turns an x back
// into a value and sets state, which picks the pressed or released cell. The bar works out its
// thumb from value at each draw, but the knob keeps a stored dot place that SetValue renews. The
// last test covers change reports from the canvas, which must stay silent when nothing moved.
constexpr int kTag = 6;
// The three cells lie side by side, 247 + 30 + 30 = 307 pixels, which is the width of the bitmap
// filled below.
const TRect kTrack{0, 0, 247, 9}, kThumb{247, 0, 277, 9}, kThumbPressed{277, 0, 307, 9};

// The skin-directory position bar: (16, 72, 264, 82) with a 30-pixel thumb.
struct BarFixture : ::testing::Test {
  BarFixture() : bar(16, 72, 264, 82, &bitmap) {
    FillCoded(bitmap, 307, 10, kTag);
    bar.SetSliderCell(kThumb);
    bar.SetSliderPressedCell(kThumbPressed);
    bar.SetBackgroundCell(kTrack);
  }
  // The thumb travels width - thumbWidth = 249 - 30 = 219 pixels, so value 50 gives 219 * 50 / 100
  // = 109 and a left edge of 125. The product is a plain int, so use this helper with small values
  // only.
  TRect ThumbAt(int value) const {
    const int l = (bar.width - bar.thumbWidth) * value / 100 + bar.left;
    return TRect(l, bar.top, l + bar.thumbWidth, bar.bottom);
  }
  TBitmap bitmap;
  Window window;
  TSlideArea bar;
};

TEST_F(BarFixture, Geometry) {
  EXPECT_EQ(bar.width, 249);
  EXPECT_EQ(bar.height, 11);
  EXPECT_EQ(bar.destRect, TRect(16, 72, 264, 82));
  EXPECT_EQ(bar.thumbWidth, 30);
  EXPECT_EQ(bar.value, 0);
  EXPECT_EQ(bar.state, 0);
  EXPECT_FALSE(bar.knobMode);
  EXPECT_TRUE(Untouched(window, TRect(0, 0, 275, 116)));  // setters paint nothing
}

TEST_F(BarFixture, ThumbPlaces) {
  struct Case {
    int value, thumbLeft;
  } const cases[] = {{0, 16}, {50, 125}, {100, 235}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Window w;
    bar.SetValue(c.value, &w.canvas);
    const TRect thumb(c.thumbLeft, 72, c.thumbLeft + 30, 82);
    // Ties the helper to literal places, so the tests that rely on ThumbAt do not rest on its
    // formula alone.
    EXPECT_EQ(ThumbAt(c.value), thumb);
    EXPECT_TRUE(Copied(w, thumb, kTag, kThumb));
    // The track, stretched from 247 to 248 pixels, shows left of the thumb.
    for (int x = 16; x < c.thumbLeft; ++x)
      ASSERT_EQ(w.At(x, 72), (CodedPixel{kTag, (x - 16) * 247 / 248, 0})) << x;
    // At value 100 the thumb covers 235 to 264 and hides the end of the track, so the other branch
    // reads the thumb's own last column. Otherwise the track's last pixel shows: 247 * 247 / 248 =
    // 246 across and 9 * 9 / 10 = 8 down.
    if (c.thumbLeft + 30 < 264)
      EXPECT_EQ(w.At(263, 81), (CodedPixel{kTag, 246, 8}));
    else
      EXPECT_EQ(w.At(264, 72), (CodedPixel{kTag, 277 - 1, 0}));  // one pixel past right
  }
}

// The expected values fit (x - left) * 100 / width with width 249: x 140 gives 12400 / 249 = 49,
// and the last x inside, 263, gives 24700 / 249 = 99. A press on the bar thus stops short of 100.
TEST_F(BarFixture, PressAtEdges) {
  struct Case {
    int x;
    bool hit;
    int value;
  } const cases[] = {{16, true, 0}, {140, true, 49}, {263, true, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Window w;
    bar.state = 0;
    EXPECT_EQ(bar.PressAt(c.x, 75, &w.canvas), c.hit);
    EXPECT_EQ(bar.value, c.value);
    EXPECT_EQ(bar.state, 1);
    EXPECT_TRUE(Copied(w, ThumbAt(c.value), kTag, kThumbPressed));
  }
  // x 264 misses: the released thumb at the old value.
  Window w;
  bar.value = 40;
  bar.state = 1;
  EXPECT_FALSE(bar.PressAt(264, 75, &w.canvas));
  EXPECT_EQ(bar.value, 40);
  EXPECT_EQ(bar.state, 0);
  EXPECT_TRUE(Copied(w, ThumbAt(40), kTag, kThumb));
  // 82 is the bottom edge and already outside, as is 15, one pixel left of the bar.
  EXPECT_FALSE(bar.PressAt(100, 82, &w.canvas));
  EXPECT_FALSE(bar.PressAt(15, 75, &w.canvas));
}

TEST_F(BarFixture, DrawFollowsState) {
  for (int s : {0, 1, 2, -5}) {
    Window w;
    // Writing value directly is enough to move the bar's thumb at the next draw; the knob behaves
    // differently.
    bar.value = 50;
    bar.state = s;
    bar.Draw(&w.canvas);
    EXPECT_EQ(bar.state, s);
    EXPECT_TRUE(Copied(w, ThumbAt(50), kTag, s == 1 ? kThumbPressed : kThumb)) << s;
  }
  Window w;
  bar.DrawPressed(&w.canvas);
  EXPECT_EQ(bar.state, 1);
  bar.DrawReleased(&w.canvas);
  EXPECT_EQ(bar.state, 0);
  EXPECT_TRUE(Copied(w, ThumbAt(50), kTag, kThumb));
}

TEST_F(BarFixture, SetValueStoresWithoutClamping) {
  bar.SetValue(150, &window.canvas);
  EXPECT_EQ(bar.value, 150);
  bar.SetValue(-20, &window.canvas);
  EXPECT_EQ(bar.value, -20);
  // 219 * 2000000000 does not fit a 32-bit int, and neither does the result after dividing by 100,
  // so both the product and the thumb place need wider arithmetic or a limit.
  bar.SetValue(2000000000, &window.canvas);  // far off the window, and no overflow
  EXPECT_EQ(bar.value, 2000000000);
}

// Both slider setters store their cell's width, right - left, so with cells of unequal width the
// call order decides: 20 after the first, 19 after the second. The background setter leaves it
// alone.
TEST(TSlideAreaTest, ThumbWidthFollowsTheLastSliderSetter) {
  TBitmap bitmap;
  TSlideArea s(16, 72, 181, 82, &bitmap);
  s.SetSliderCell(TRect(165, 0, 185, 9));
  EXPECT_EQ(s.thumbWidth, 20);
  s.SetSliderPressedCell(TRect(185, 0, 204, 9));
  EXPECT_EQ(s.thumbWidth, 19);
  s.SetBackgroundCell(TRect(0, 0, 165, 9));
  EXPECT_EQ(s.thumbWidth, 19);
}

TEST(TSlideAreaTest, Constructors) {
  TBitmap bitmap;
  // The constructor places the dot before any SetValue call, so a knob drawn straight away already
  // has a valid dot.
  const TSlideArea k(TRect(227, 69, 267, 109), &bitmap);
  EXPECT_EQ(k.width, 41);
  EXPECT_EQ(k.height, 41);
  EXPECT_EQ(k.dotX, 231);  // placed for value 0
  EXPECT_EQ(k.dotY, 89);
  EXPECT_EQ(k.thumbWidth, 0);
  EXPECT_EQ(k.backgroundCell, TRect());
  const TSlideArea empty;
  EXPECT_EQ(empty.value, 0);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.dotX, 0);
  EXPECT_EQ(empty.dotY, 0);
  EXPECT_EQ(empty.bitmap, nullptr);
}

// Neither colour can be mistaken for the face: kBrush has the bits of tag 10 but x 255, beyond the
// 40-pixel image, and kPen carries another tag.
constexpr TColor kPen = 0x9898E0, kBrush = 0x2800FF;

struct KnobFixture : ::testing::Test {
  // The three cells are the same 40 x 40 square and the destination is that size too, so the face
  // is copied unscaled and looks alike whether pressed or released.
  KnobFixture() : knob(227, 69, 267, 109, &bitmap) {
    FillCoded(bitmap, 40, 40, 10);
    knob.SetBackgroundCell(TRect(0, 0, 40, 40));
    knob.SetSliderCell(TRect(0, 0, 40, 40));
    knob.SetSliderPressedCell(TRect(0, 0, 40, 40));
    knob.SetKnobMode(true);
  }
  TBitmap bitmap;
  TSlideArea knob;
};

// Which pixels of the 4 x 4 box around (dx, dy) the dot paints: pen ring, brush core, corners
// left as the face.
::testing::AssertionResult DotAt(const Window& w, int dx, int dy) {
  for (int y = dy - 2; y < dy + 2; ++y)
    for (int x = dx - 2; x < dx + 2; ++x) {
      // The box runs from dx - 2 to dx + 1, so the dot's centre lies at the top left of pixel (dx,
      // dy). For a dot at (231, 89) the core is x 230 to 231 and y 88 to 89.
      const bool corner = (x == dx - 2 || x == dx + 1) && (y == dy - 2 || y == dy + 1);
      const bool core = (x == dx - 1 || x == dx) && (y == dy - 1 || y == dy);
      const TColor got = w.canvas.Pixel(x, y);
      if (corner) {
        // Subtracting 227 and 69, the knob's left and top, gives the face pixel expected here, so
        // DotAt only fits a knob placed as in KnobFixture.
        if (got != CodeOf(10, x - 227, y - 69))
          return ::testing::AssertionFailure() << "corner painted at " << x << "," << y;
      } else if (got != (core ? kBrush : kPen)) {
        return ::testing::AssertionFailure() << "wrong colour at " << x << "," << y;
      }
    }
  return ::testing::AssertionSuccess();
}

// The places lie on the upper half of a circle of radius 16 around (247, 89), from left to right.
// Value 25 is at 45 degrees: 16 * 0.707 = 11.3, so the dot is at 235.7 and 77.7, rounded to (236,
// 78).
TEST_F(KnobFixture, DotPlaces) {
  struct Case {
    int value, x, y;
  } const cases[] = {{0, 231, 89}, {25, 236, 78}, {50, 247, 73}, {75, 258, 78}, {100, 263, 89}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Window w;
    knob.SetValue(c.value, &w.canvas);
    EXPECT_EQ(knob.dotX, c.x);
    EXPECT_EQ(knob.dotY, c.y);
    EXPECT_TRUE(DotAt(w, c.x, c.y));
    // The rest of the knob is the face, one copy of the 40 x 40 image.
    EXPECT_EQ(w.At(227, 69), (CodedPixel{10, 0, 0}));
    EXPECT_EQ(w.At(266, 108), (CodedPixel{10, 39, 39}));
    EXPECT_EQ(w.canvas.Pen.Color, kPen);
    EXPECT_EQ(w.canvas.Brush.Color, kBrush);
  }
}

TEST_F(KnobFixture, DirectWriteKeepsTheDotUntilSetValue) {
  Window w;
  // Draw uses the stored dotX and dotY, so the dot stays at the place for value 0 until SetValue
  // works it out again.
  knob.value = 50;
  knob.Draw(&w.canvas);
  EXPECT_TRUE(DotAt(w, 231, 89));
  knob.SetValue(50, &w.canvas);
  EXPECT_TRUE(DotAt(w, 247, 73));
}

TEST_F(KnobFixture, PressOnTheLastColumnGives95) {
  Window w;
  // (266 - 227) * 100 / 41 = 95: the width of 41 counts both edges, so even the last column inside
  // stays below 100.
  EXPECT_TRUE(knob.PressAt(266, 100, &w.canvas));
  EXPECT_EQ(knob.value, 95);
  EXPECT_EQ(knob.state, 1);
  EXPECT_EQ(knob.dotX, 263);
  EXPECT_EQ(knob.dotY, 86);
  EXPECT_TRUE(DotAt(w, knob.dotX, knob.dotY));
  // A miss repaints the dot where it is.
  Window miss;
  EXPECT_FALSE(knob.PressAt(267, 100, &miss.canvas));
  EXPECT_EQ(knob.value, 95);
  EXPECT_EQ(knob.state, 0);
  EXPECT_TRUE(DotAt(miss, knob.dotX, knob.dotY));
}

TEST_F(KnobFixture, KnobModeAloneIsNotPainted) {
  Window w;
  knob.SetKnobMode(false);
  knob.SetKnobMode(true);
  EXPECT_TRUE(Untouched(w, TRect(0, 0, 275, 116)));
}

// Drawn again where it stands, a slider reports no change (the window then repaints nothing);
// moved, it reports the area it changed.
TEST_F(KnobFixture, RedrawnInPlaceReportsNothing) {
  TBitmap barBitmap;
  FillCoded(barBitmap, 307, 10, kTag);
  TSlideArea bar(16, 72, 264, 82, &barBitmap);
  bar.SetSliderCell(kThumb);
  bar.SetSliderPressedCell(kThumbPressed);
  bar.SetBackgroundCell(kTrack);
  struct Case {
    const char* name;
    TSlideArea* slider;
    int moveTo;
  } const cases[] = {{"bar", &bar, 60}, {"bar at its end", &bar, 100}, {"knob", &knob, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    c.slider->SetValue(40, &w.canvas);
    // A deep copy, so later painting on w cannot alter the picture it is compared with.
    const QImage before = w.image.copy();
    std::vector<TRect> reported;
    // Hooked up only after the first paint, so the list holds nothing but reports from the
    // repeated draws and the move.
    w.canvas.OnChanged = [&reported](const TRect& r) { reported.push_back(r); };
    c.slider->SetValue(40, &w.canvas);
    c.slider->Draw(&w.canvas);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(w.image, before);
    c.slider->SetValue(c.moveTo, &w.canvas);
    // One report has to cover both the place left and the place reached, although background and
    // slider are painted in layers.
    ASSERT_EQ(reported.size(), 1u);
    Window fresh;
    c.slider->SetValue(c.moveTo, &fresh.canvas);
    EXPECT_EQ(w.image, fresh.image);  // the same pixels as drawn straight onto a fresh window
    c.slider->value = 40;
  }
}

}  // namespace
