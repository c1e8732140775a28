// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "skin/TArea.h"
#include "skin/TAreaX.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

// Checks that two bitmap widgets, TArea with two looks and TAreaX with four, keep their state
// number and the cell they paint in step. The bitmaps that get painted are filled with coded
// pixels, so a pixel read back from a Window tells which source pixel landed there. Tests that
// need a start state write the field directly, run an operation on a canvas, then compare both
// state and pixels. Loops that check pixels take a fresh Window per case, so paint left by an
// earlier case cannot satisfy a later check.
constexpr int kTag = 5;
const TRect kDest{20, 30, 42, 45};  // 22 x 15 on the window
// Four cells of the same size in distinct places, so the copy itself proves the cell.
const TRect kOff{0, 0, 22, 15}, kOffPressed{0, 15, 22, 30}, kOn{0, 30, 22, 45},
    kOnPressed{0, 45, 22, 60};

struct AreaXFixture : ::testing::Test {
  // The widget holds the bitmap's address, so bitmap must stay declared before widget: members are
  // built in declaration order and destroyed in reverse.
  AreaXFixture() : widget(kDest, &bitmap) {
    FillCoded(bitmap, 92, 85, kTag);
    widget.SetOffCell(kOff);
    widget.SetOffPressedCell(kOffPressed);
    widget.SetOnCell(kOn);
    widget.SetOnPressedCell(kOnPressed);
  }
  // The array order is the state numbering: 0 off, 1 off pressed, 2 on, 3 on pressed. There is no
  // range check, so s must be 0 to 3; tests of other states name the expected cell themselves.
  TRect CellOfState(int s) const {
    const TRect cells[] = {kOff, kOffPressed, kOn, kOnPressed};
    return cells[s];
  }
  TBitmap bitmap;
  Window window;
  TAreaX widget;
};

using AreaXOp = std::function<void(TAreaX&, TCanvas*)>;
struct OpCase {
  const char* name;
  // Taking only widget and canvas lets a row bind its own arguments, so one loop can drive hits,
  // misses and plain draws alike.
  AreaXOp op;
  int after[4];  // state after the operation from state 0, 1, 2, 3
};

// PressIfHit keeps the on/off half of the state and sets or clears the pressed half: from 3 a miss
// gives 2. Toggle swaps the halves and always lands released, so 1 goes to 2 and 3 goes to 0.
TEST_F(AreaXFixture, StateTableOfEveryOperation) {
  const OpCase cases[] = {
      {"DrawOff", [](TAreaX& w, TCanvas* c) { w.DrawOff(c); }, {0, 0, 0, 0}},
      {"DrawOffPressed", [](TAreaX& w, TCanvas* c) { w.DrawOffPressed(c); }, {1, 1, 1, 1}},
      {"DrawOn", [](TAreaX& w, TCanvas* c) { w.DrawOn(c); }, {2, 2, 2, 2}},
      {"DrawOnPressed", [](TAreaX& w, TCanvas* c) { w.DrawOnPressed(c); }, {3, 3, 3, 3}},
      {"PressIfHit hit", [](TAreaX& w, TCanvas* c) { w.PressIfHit(20, 30, c); }, {1, 1, 3, 3}},
      {"PressIfHit miss", [](TAreaX& w, TCanvas* c) { w.PressIfHit(42, 30, c); }, {0, 0, 2, 2}},
      {"Toggle", [](TAreaX& w, TCanvas* c) { w.Toggle(c); }, {2, 2, 0, 0}},
  };
  for (const OpCase& c : cases)
    for (int before = 0; before < 4; ++before) {
      SCOPED_TRACE(std::string(c.name) + " from state " + std::to_string(before));
      Window fresh;
      widget.state = before;
      c.op(widget, &fresh.canvas);
      EXPECT_EQ(widget.state, c.after[before]);
      // The look painted is the one the new state names.
      EXPECT_TRUE(Copied(fresh, kDest, kTag, CellOfState(widget.state)));
      // The strip ends at y 30, the widget's top edge, so paint spilling upwards is caught.
      EXPECT_TRUE(Untouched(fresh, TRect(0, 0, 275, 30)));
    }
}

TEST_F(AreaXFixture, SettersPaintNothing) {
  widget.SetOnCell(kOff);
  EXPECT_EQ(widget.onCell, kOff);
  EXPECT_EQ(widget.state, 0);
  EXPECT_TRUE(Untouched(window, TRect(0, 0, 275, 116)));
}

// The hit area is half-open: x 20 to 41 and y 30 to 44 are inside, while 42 and 45, the right and
// bottom of kDest, are already outside.
TEST_F(AreaXFixture, PressIfHitReportsTheHit) {
  struct Case {
    int x, y;
    bool hit;
  } const cases[] = {{20, 30, true},  {41, 44, true},  {42, 30, false},
                     {20, 45, false}, {19, 30, false}, {20, 29, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    widget.state = 0;
    EXPECT_EQ(widget.PressIfHit(c.x, c.y, &window.canvas), c.hit);
    EXPECT_EQ(widget.state, c.hit ? 1 : 0);
  }
}

// Draw and Toggle leave an out-of-range state as it is, whereas PressIfHit replaces it with one of
// the four known states.
TEST_F(AreaXFixture, UnknownStates) {
  for (int s : {4, 7, -1, 1000}) {
    SCOPED_TRACE(s);
    Window fresh;
    widget.state = s;
    widget.Draw(&fresh.canvas);  // the off look
    EXPECT_TRUE(Copied(fresh, kDest, kTag, kOff));
    EXPECT_EQ(widget.state, s);

    Window untouched;
    widget.Toggle(&untouched.canvas);  // nothing at all
    EXPECT_EQ(widget.state, s);
    EXPECT_TRUE(Untouched(untouched, TRect(0, 0, 275, 116)));
  }
  // PressIfHit only asks "2 or more".
  widget.state = 9;
  // 9 counts as on, so a hit gives 3 and the miss below gives 2; -3 is under 2 and counts as off,
  // so a hit gives 1.
  EXPECT_TRUE(widget.PressIfHit(25, 35, &window.canvas));
  EXPECT_EQ(widget.state, 3);
  widget.state = 9;
  EXPECT_FALSE(widget.PressIfHit(0, 0, &window.canvas));
  EXPECT_EQ(widget.state, 2);
  widget.state = -3;
  EXPECT_TRUE(widget.PressIfHit(25, 35, &window.canvas));
  EXPECT_EQ(widget.state, 1);
}

TEST_F(AreaXFixture, DrawKeepsStateAndShowsItsLook) {
  for (int s = 0; s < 4; ++s) {
    Window fresh;
    widget.state = s;
    widget.Draw(&fresh.canvas);
    EXPECT_EQ(widget.state, s);
    EXPECT_TRUE(Copied(fresh, kDest, kTag, CellOfState(s)));
  }
}

// Width and height count both edges: 264 - 16 + 1 = 249 and 82 - 72 + 1 = 11. They are therefore
// one more than the extent that Contains accepts.
TEST(TAreaTest, ConstructedGeometry) {
  TBitmap bitmap;
  const TArea a(16, 72, 264, 82, &bitmap);
  EXPECT_EQ(a.width, 249);
  EXPECT_EQ(a.height, 11);
  EXPECT_EQ(a.left, 16);
  EXPECT_EQ(a.top, 72);
  EXPECT_EQ(a.right, 264);
  EXPECT_EQ(a.bottom, 82);
  EXPECT_EQ(a.destRect, TRect(16, 72, 264, 82));
  EXPECT_EQ(a.bitmap, &bitmap);
  EXPECT_EQ(a.normalCell, TRect());
  EXPECT_EQ(a.pressedCell, TRect());
  EXPECT_EQ(a.state, 0);

  const TArea fromRect(TRect(16, 72, 264, 82), &bitmap);
  EXPECT_EQ(fromRect.width, 249);
  EXPECT_EQ(fromRect.destRect, a.destRect);

  // A default area has size 0, not the 1 that the edge-counting formula would give for an all-zero
  // rectangle.
  const TArea empty;
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 0);
  EXPECT_EQ(empty.bitmap, nullptr);
  EXPECT_EQ(empty.destRect, TRect());

  const TAreaX x(TRect(24, 28, 33, 37), &bitmap);
  EXPECT_EQ(x.width, 10);
  EXPECT_EQ(x.height, 10);
  EXPECT_EQ(x.state, 0);
  EXPECT_EQ(x.onPressedCell, TRect());
}

TEST(TAreaTest, ContainsEdges) {
  TBitmap bitmap;
  const TArea a(264, 4, 273, 13, &bitmap);
  struct Case {
    int x, y;
    bool in;
  } const cases[] = {{264, 4, true},   {272, 12, true}, {273, 4, false},
                     {264, 13, false}, {263, 4, false}, {264, 3, false}};
  for (const Case& c : cases) EXPECT_EQ(a.Contains(c.x, c.y), c.in) << c.x << "," << c.y;
  // With left 10 and right 5 no x can be at least 10 and below 5, so even a point between the two
  // edges is outside.
  const TArea inverted(10, 10, 5, 20, &bitmap);
  EXPECT_FALSE(inverted.Contains(7, 15));
}

TEST(TAreaTest, LooksAndStates) {
  TBitmap bitmap;
  FillCoded(bitmap, 136, 36, 3);
  TArea a(39, 88, 61, 106, &bitmap);
  // Both cells are 22 x 18, the same as the destination (61 - 39 by 106 - 88), so pixels are
  // copied one to one.
  const TRect normal{23, 0, 45, 18}, pressed{23, 18, 45, 36};
  Window w;
  a.SetNormalCell(normal);
  a.SetPressedCell(pressed);
  EXPECT_TRUE(Untouched(w, TRect(0, 0, 275, 116)));  // setters paint nothing

  EXPECT_TRUE(a.PressIfHit(39, 88, &w.canvas));
  EXPECT_EQ(a.state, 1);
  EXPECT_TRUE(Copied(w, a.destRect, 3, pressed));
  // x 61 is the right edge and so a miss. It still paints: the normal look replaces the pressed
  // one on the same window.
  EXPECT_FALSE(a.PressIfHit(61, 88, &w.canvas));
  EXPECT_EQ(a.state, 0);
  EXPECT_TRUE(Copied(w, a.destRect, 3, normal));

  a.DrawPressed(&w.canvas);
  EXPECT_EQ(a.state, 1);
  a.DrawNormal(&w.canvas);
  EXPECT_EQ(a.state, 0);

  // Only state 1 selects the pressed cell; other numbers fall back to the normal one, and Draw
  // does not correct them.
  for (int s : {0, 1, 2, -1}) {
    Window fresh;
    a.state = s;
    a.Draw(&fresh.canvas);
    EXPECT_EQ(a.state, s);
    EXPECT_TRUE(Copied(fresh, a.destRect, 3, s == 1 ? pressed : normal)) << s;
  }
}

TEST(TAreaTest, StretchesACellOfAnotherSize) {
  TBitmap bitmap;
  FillCoded(bitmap, 50, 50, 4);
  TArea a(0, 0, 20, 10, &bitmap);
  a.SetNormalCell(TRect(10, 10, 20, 15));  // 10 x 5 stretched to 20 x 10
  Window w;
  a.DrawNormal(&w.canvas);
  EXPECT_TRUE(Copied(w, a.destRect, 4, a.normalCell));
  // The source is scaled with integer division: x is 10 + 19 * 10 / 20 = 19 and y is 10 + 9 * 5 /
  // 10 = 14.
  EXPECT_EQ(w.At(19, 9), (CodedPixel{4, 19, 14}));
}

TEST(TAreaTest, NoBitmapOrCanvasPaintsNothing) {
  TArea a;
  Window w;
  // The state changes even though there is no bitmap to paint from, so state does not depend on a
  // successful paint.
  a.DrawPressed(&w.canvas);
  EXPECT_EQ(a.state, 1);
  TBitmap bitmap;
  TArea b(0, 0, 10, 10, &bitmap);
  b.DrawNormal(nullptr);
  b.DrawNormal(&w.canvas);  // empty image
  EXPECT_TRUE(Untouched(w, TRect(0, 0, 275, 116)));
}

TEST(TAreaTest, DestinationPartlyOffTheWindow) {
  TBitmap bitmap;
  FillCoded(bitmap, 30, 30, 6);
  // Only 10 x 6 pixels of this 20 x 20 destination lie inside the 275 x 116 area; the cell has to
  // be cut off there, not squeezed into what is visible.
  TArea a(265, 110, 285, 130, &bitmap);
  a.SetNormalCell(TRect(0, 0, 20, 20));
  Window w;
  a.DrawNormal(&w.canvas);
  EXPECT_TRUE(Copied(w, a.destRect, 6, a.normalCell));
  EXPECT_TRUE(Untouched(w, TRect(0, 0, 265, 116)));
}

}  // namespace
