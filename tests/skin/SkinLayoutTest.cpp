// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/SkinBitmapSet.h"
#include "skin/SkinLayout.h"
#include "skin/SkinWidgets.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

// Calls f(name, widget) for the 23 widgets in creation order.
template <class F>
void ForEachWidget(SkinWidgets& w, F f) {
  // The pointers differ in type, so f has to be generic. It receives the owning pointer itself,
  // which is null before a layout and after a release.
  f("closeButton", w.closeButton);
  f("shadeButton", w.shadeButton);
  f("minimizeButton", w.minimizeButton);
  f("prevButton", w.prevButton);
  f("playButton", w.playButton);
  f("pauseButton", w.pauseButton);
  f("stopButton", w.stopButton);
  f("nextButton", w.nextButton);
  f("ejectButton", w.ejectButton);
  f("shuffleButton", w.shuffleButton);
  f("repeatButton", w.repeatButton);
  f("stereoIndicator", w.stereoIndicator);
  f("monoIndicator", w.monoIndicator);
  f("titleBar", w.titleBar);
  f("playStatusIndicator", w.playStatusIndicator);
  f("trackTitleText", w.trackTitleText);
  f("minutesDisplay", w.minutesDisplay);
  f("secondsDisplay", w.secondsDisplay);
  f("positionBar", w.positionBar);
  f("volumeKnob", w.volumeKnob);
  f("playListButton", w.playListButton);
  f("khzText", w.khzText);
  f("kbpsText", w.kbpsText);
}

// Collects every widget hit, not just the first, so an overlap shows as two names and a free spot
// as an empty list. All 23 pointers must be set, since each one is dereferenced.
std::vector<std::string> WidgetsAt(SkinWidgets& w, int x, int y) {
  std::vector<std::string> hits;
  ForEachWidget(w, [&](const char* name, auto& p) {
    if (p->Contains(x, y)) hits.push_back(name);
  });
  return hits;
}

// Expected geometry of a two-state widget: dest in window coordinates, the cells in coordinates of
// the image with that tag. Right and bottom are exclusive, so {264, 4, 273, 13} is 9 x 9. The
// member pointer lets one check serve all rows.
struct AreaRow {
  const char* name;
  std::unique_ptr<TArea> SkinWidgets::*field;
  int tag;
  TRect dest, normal, pressed;
};
// The same for widgets with an on and an off state, each with a pressed variant, hence four cells.
struct AreaXRow {
  const char* name;
  std::unique_ptr<TAreaX> SkinWidgets::*field;
  int tag;
  TRect dest, off, offPressed, on, onPressed;
};
// thumbWidth is given apart from the slider cell because the two may differ: the built-in position
// bar draws a cell 20 wide as a thumb 19 wide.
struct SlideRow {
  const char* name;
  std::unique_ptr<TSlideArea> SkinWidgets::*field;
  int tag;
  TRect dest, background, slider, sliderPressed;
  int thumbWidth;
  bool knob;
};
// Has no member pointer; the test pairs rows with widgets by index.
struct TextRow {
  const char* name;
  int tag;
  TRect dest;
};

using W = SkinWidgets;
// The twelve widgets that both layouts place alike. What differs between the layouts belongs in
// LayoutTable instead. Normal and pressed cells have equal sizes in each row, and for the two
// indicators the pressed cell is the upper one.
const AreaRow kCommonAreas[] = {
    {"closeButton", &W::closeButton, kTitlebar, {264, 4, 273, 13}, {18, 0, 27, 9}, {18, 9, 27, 18}},
    {"shadeButton", &W::shadeButton, kTitlebar, {254, 4, 263, 13}, {0, 18, 9, 27}, {9, 18, 18, 27}},
    {"minimizeButton",
     &W::minimizeButton,
     kTitlebar,
     {244, 4, 253, 13},
     {9, 0, 18, 9},
     {9, 9, 18, 18}},
    {"prevButton", &W::prevButton, kCbuttons, {16, 88, 38, 106}, {0, 0, 22, 18}, {0, 18, 22, 36}},
    {"playButton", &W::playButton, kCbuttons, {39, 88, 61, 106}, {23, 0, 45, 18}, {23, 18, 45, 36}},
    {"pauseButton",
     &W::pauseButton,
     kCbuttons,
     {62, 88, 84, 106},
     {46, 0, 68, 18},
     {46, 18, 68, 36}},
    {"stopButton",
     &W::stopButton,
     kCbuttons,
     {85, 88, 107, 106},
     {69, 0, 91, 18},
     {69, 18, 91, 36}},
    {"nextButton",
     &W::nextButton,
     kCbuttons,
     {108, 88, 130, 106},
     {92, 0, 114, 18},
     {92, 18, 114, 36}},
    {"ejectButton",
     &W::ejectButton,
     kCbuttons,
     {136, 89, 158, 105},
     {114, 0, 136, 16},
     {114, 16, 136, 32}},
    {"stereoIndicator",
     &W::stereoIndicator,
     kMonoster,
     {239, 41, 268, 53},
     {0, 12, 29, 24},
     {0, 0, 29, 12}},
    {"monoIndicator",
     &W::monoIndicator,
     kMonoster,
     {212, 41, 239, 53},
     {29, 12, 56, 24},
     {29, 0, 56, 12}},
    {"titleBar", &W::titleBar, kTitlebar, {0, 0, 275, 14}, {27, 15, 302, 29}, {27, 0, 302, 14}},
};
// The cells run from right to left in steps of 9: off at 27, off pressed at 18, on at 9, on
// pressed at 0.
const AreaXRow kPlayStatus{
    "playStatusIndicator", &W::playStatusIndicator, kPlaypaus,     {24, 28, 33, 37},
    {27, 0, 36, 9},        {18, 0, 27, 9},          {9, 0, 18, 9}, {0, 0, 9, 9}};
// EveryWidgetAsInTheTables reads these rows as kTexts[0] to kTexts[4], so their order must not
// change.
const TextRow kTexts[] = {{"trackTitleText", kText, {112, 27, 264, 33}},
                          {"minutesDisplay", kNumbers, {48, 26, 66, 52}},
                          {"secondsDisplay", kNumbers, {78, 26, 96, 52}},
                          {"khzText", kText, {156, 43, 166, 49}},
                          {"kbpsText", kText, {111, 43, 126, 49}}};

// One layout function together with the five widgets it places in its own way. The tests are given
// the address of a table and compare it to tell the layouts apart, so the two tables must not be
// copied.
struct LayoutTable {
  const char* name;
  void (*layout)(SkinWidgets&, SkinBitmapSet&, TCanvas*, const std::function<void()>&);
  AreaXRow shuffle, repeat;
  SlideRow position, volume;
  AreaRow playList;
};

// The position bar is 10 high on the window but its cells are only 9 high, so rows are stretched:
// window row 9 of the bar reads cell row 9 * 9 / 10 = 8. The volume control is a 40 x 40 knob that
// uses one cell for all three images.
const LayoutTable kBuiltIn{
    "built-in",
    &SkinLayout::LayoutBuiltInSkin,
    {"shuffleButton",
     &W::shuffleButton,
     kShufrep,
     {160, 89, 182, 104},
     {42, 0, 64, 15},
     {42, 15, 64, 30},
     {42, 30, 64, 45},
     {42, 45, 64, 60}},
    {"repeatButton",
     &W::repeatButton,
     kShufrep,
     {184, 89, 206, 104},
     {3, 0, 25, 15},
     {3, 15, 25, 30},
     {3, 30, 25, 45},
     {3, 45, 25, 60}},
    {"positionBar",
     &W::positionBar,
     kPosbar,
     {16, 72, 181, 82},
     {0, 0, 165, 9},
     {165, 0, 185, 9},
     {185, 0, 204, 9},
     19,
     false},
    {"volumeKnob",
     &W::volumeKnob,
     kVolume,
     {227, 69, 267, 109},
     {0, 0, 40, 40},
     {0, 0, 40, 40},
     {0, 0, 40, 40},
     40,
     true},
    {"playListButton",
     &W::playListButton,
     kShufrep,
     {184, 71, 207, 83},
     {23, 73, 46, 85},
     {69, 73, 92, 85}},
};
// Here the volume control is a slider like the position bar. Its 13 rows of track are squeezed
// into 12, and both thumb cells lie far below the track, at rows 422 to 432. The position track
// has 247 columns for 248 on the window, so one column is repeated.
const LayoutTable kSkinDirectory{
    "skin directory",
    &SkinLayout::LayoutSkinDirectory,
    {"shuffleButton",
     &W::shuffleButton,
     kShufrep,
     {164, 89, 210, 104},
     {28, 0, 74, 15},
     {28, 15, 74, 30},
     {28, 30, 74, 45},
     {28, 45, 74, 60}},
    {"repeatButton",
     &W::repeatButton,
     kShufrep,
     {210, 89, 238, 104},
     {0, 0, 28, 15},
     {0, 15, 28, 30},
     {0, 30, 28, 45},
     {0, 45, 28, 60}},
    {"positionBar",
     &W::positionBar,
     kPosbar,
     {16, 72, 264, 82},
     {0, 0, 247, 9},
     {247, 0, 277, 9},
     {277, 0, 307, 9},
     30,
     false},
    {"volumeKnob",
     &W::volumeKnob,
     kVolume,
     {107, 57, 175, 69},
     {0, 0, 68, 13},
     {15, 422, 30, 433},
     {0, 422, 15, 433},
     15,
     false},
    {"playListButton",
     &W::playListButton,
     kShufrep,
     {242, 58, 265, 70},
     {23, 73, 46, 85},
     {69, 73, 92, 85}},
};

// Tags run from 1 to 10 in slot order, so tag 9 gives the title bar image. Tag 0 marks the window
// and must not be passed, as it would index before the array.
TBitmap* SlotOfTag(SkinBitmapSet& s, int tag) {
  TBitmap* const bySlot[] = {&s.cbuttons, &s.main,    &s.monoster, &s.numbers,  &s.playpaus,
                             &s.posbar,   &s.shufrep, &s.text,     &s.titlebar, &s.volume};
  return bySlot[tag - 1];
}

// Runs each test once per layout. The set is filled before a layout takes place, and Layout() is
// left to the test, so a test can also lay out twice.
struct LayoutTest : ::testing::TestWithParam<const LayoutTable*> {
  LayoutTest() {
    FillCodedBuiltInSizes(set);
    // Cells of the Winamp layout reach further than the built-in images: give every slot
    // room for all cells so that each copy can be checked pixel by pixel.
    if (GetParam() == &kSkinDirectory) FillCoded(set.volume, 68, 433, kVolume);
    // The pressed thumb ends at column 307, while the built-in image has only 204 columns.
    if (GetParam() == &kSkinDirectory) FillCoded(set.posbar, 307, 10, kPosbar);
  }
  // The callback runs inside the layout call, so it records what the widgets looked like at that
  // moment: how many exist and whether the kHz text is already set. syncCalls adds up over
  // repeated layouts.
  void Layout() {
    GetParam()->layout(widgets, set, &window.canvas, [this] {
      ++syncCalls;
      int present = 0;
      ForEachWidget(widgets, [&](const char*, auto& p) { present += p != nullptr; });
      widgetsAtSync = present;
      // The null check keeps a callback that comes too early a failed expectation instead of a
      // crash.
      khzAtSync = widgets.khzText ? widgets.khzText->text : "";
    });
  }
  void CheckArea(const AreaRow& r) {
    SCOPED_TRACE(r.name);
    const TArea& a = *(widgets.*r.field);
    EXPECT_EQ(a.destRect, r.dest);
    // Compares addresses: a widget must point at the slot of the set, not at a copy, or a later
    // load would not reach it.
    EXPECT_EQ(a.bitmap, SlotOfTag(set, r.tag));
    EXPECT_EQ(a.normalCell, r.normal);
    EXPECT_EQ(a.pressedCell, r.pressed);
    EXPECT_EQ(a.state, 0);
    // A window of its own, so the member window keeps only what the layout painted. The pressed
    // cell is then drawn over the normal one and must replace it completely.
    Window w;
    (widgets.*r.field)->DrawNormal(&w.canvas);
    EXPECT_TRUE(Copied(w, r.dest, r.tag, r.normal));
    (widgets.*r.field)->DrawPressed(&w.canvas);
    EXPECT_TRUE(Copied(w, r.dest, r.tag, r.pressed));
  }
  // All four cells are compared as fields, but only two are painted. Drawing the off cell last
  // shows that it covers the pressed one entirely.
  void CheckAreaX(const AreaXRow& r) {
    SCOPED_TRACE(r.name);
    TAreaX& a = *(widgets.*r.field);
    EXPECT_EQ(a.destRect, r.dest);
    EXPECT_EQ(a.bitmap, SlotOfTag(set, r.tag));
    EXPECT_EQ(a.offCell, r.off);
    EXPECT_EQ(a.offPressedCell, r.offPressed);
    EXPECT_EQ(a.onCell, r.on);
    EXPECT_EQ(a.onPressedCell, r.onPressed);
    Window w;
    a.DrawOnPressed(&w.canvas);
    EXPECT_TRUE(Copied(w, r.dest, r.tag, r.onPressed));
    a.DrawOff(&w.canvas);
    EXPECT_TRUE(Copied(w, r.dest, r.tag, r.off));
  }
  void CheckSlide(const SlideRow& r) {
    SCOPED_TRACE(r.name);
    TSlideArea& s = *(widgets.*r.field);
    EXPECT_EQ(s.destRect, r.dest);
    EXPECT_EQ(s.bitmap, SlotOfTag(set, r.tag));
    EXPECT_EQ(s.backgroundCell, r.background);
    EXPECT_EQ(s.sliderCell, r.slider);
    EXPECT_EQ(s.sliderPressedCell, r.sliderPressed);
    EXPECT_EQ(s.thumbWidth, r.thumbWidth);
    EXPECT_EQ(s.knobMode, r.knob);
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.state, 0);
    // In knob mode only the fields are checked; the pixel checks below assume a thumb at the left
    // end of a track.
    if (!r.knob) {
      Window w;
      // With value 0 the thumb covers the first thumbWidth columns. In the built-in position bar,
      // column 18 of the thumb reads source column 165 + 18 * 20 / 19 = 183.
      s.DrawReleased(&w.canvas);
      EXPECT_TRUE(Copied(w,
                         TRect(r.dest.left, r.dest.top, r.dest.left + r.thumbWidth, r.dest.bottom),
                         r.tag, r.slider));
      // The last column is clear of the thumb and must show the last column of the track: for the
      // built-in bar, window column 180 shows source column 164.
      EXPECT_TRUE(Copied(w, TRect(r.dest.right - 1, r.dest.top, r.dest.right, r.dest.bottom), r.tag,
                         TRect(r.background.right - 1, r.background.top, r.background.right,
                               r.background.bottom)));
    }
  }

  SkinBitmapSet set;
  Window window;
  SkinWidgets widgets;
  int syncCalls = 0, widgetsAtSync = 0;
  std::string khzAtSync;
};

TEST_P(LayoutTest, EveryWidgetAsInTheTables) {
  Layout();
  const LayoutTable& t = *GetParam();
  // First the rows common to both layouts, then those from the table under test; the text widgets
  // follow by hand.
  for (const AreaRow& r : kCommonAreas) CheckArea(r);
  CheckArea(t.playList);
  CheckAreaX(kPlayStatus);
  CheckAreaX(t.shuffle);
  CheckAreaX(t.repeat);
  CheckSlide(t.position);
  CheckSlide(t.volume);
  EXPECT_EQ(widgets.trackTitleText->destRect, kTexts[0].dest);
  EXPECT_EQ(widgets.trackTitleText->bitmap, &set.text);
  EXPECT_EQ(widgets.minutesDisplay->destRect, kTexts[1].dest);
  EXPECT_EQ(widgets.minutesDisplay->bitmap, &set.numbers);
  EXPECT_EQ(widgets.secondsDisplay->destRect, kTexts[2].dest);
  EXPECT_EQ(widgets.secondsDisplay->bitmap, &set.numbers);
  EXPECT_EQ(widgets.khzText->destRect, kTexts[3].dest);
  EXPECT_EQ(widgets.kbpsText->destRect, kTexts[4].dest);
  // Title and minutes start out empty; the layout sets fixed texts only for kHz and kbps.
  EXPECT_EQ(widgets.trackTitleText->text, "");
  EXPECT_EQ(widgets.minutesDisplay->text, "");
}

TEST_P(LayoutTest, PaintsOnlyTheFixedTextsThenSyncs) {
  Layout();
  EXPECT_EQ(syncCalls, 1);
  EXPECT_EQ(widgetsAtSync, 23);
  // The kHz text must be in place before the callback runs, not only when the layout returns.
  EXPECT_EQ(khzAtSync, "44.1");
  EXPECT_EQ(widgets.khzText->text, "44.1");
  EXPECT_EQ(widgets.kbpsText->text, "172");
  // The cell of '4' starts at 5 * 4 = 20 in the second row of the font. The field has room for two
  // characters, so "44" is painted although the text stays "44.1".
  const TRect four{20, 6, 25, 12};
  EXPECT_TRUE(Copied(window, TRect(156, 43, 161, 49), kText, four));
  EXPECT_TRUE(Copied(window, TRect(161, 43, 166, 49), kText, four));
  // The digits 1, 7 and 2 read from columns 5, 35 and 10.
  EXPECT_TRUE(Copied(window, TRect(111, 43, 116, 49), kText, TRect(5, 6, 10, 12)));
  EXPECT_TRUE(Copied(window, TRect(116, 43, 121, 49), kText, TRect(35, 6, 40, 12)));
  EXPECT_TRUE(Copied(window, TRect(121, 43, 126, 49), kText, TRect(10, 6, 15, 12)));
  // These five areas and the two text fields together cover the whole window, so anything else the
  // layout painted would be found.
  EXPECT_TRUE(Untouched(window, TRect(0, 0, 275, 43)));
  EXPECT_TRUE(Untouched(window, TRect(0, 49, 275, 116)));
  EXPECT_TRUE(Untouched(window, TRect(0, 43, 111, 49)));
  EXPECT_TRUE(Untouched(window, TRect(126, 43, 156, 49)));
  EXPECT_TRUE(Untouched(window, TRect(166, 43, 275, 49)));
}

TEST_P(LayoutTest, ReleaseDeletesAllAndALayoutFollows) {
  Layout();
  SkinLayout::ReleaseSkinWidgets(widgets);
  // Releasing must also set the pointers to null, not merely delete the objects.
  ForEachWidget(widgets, [](const char* name, auto& p) { EXPECT_EQ(p, nullptr) << name; });
  // A second layout on the same struct has to work after a release.
  Layout();
  ForEachWidget(widgets, [](const char* name, auto& p) { EXPECT_NE(p, nullptr) << name; });
  // An empty toggle callback is allowed.
  SkinLayout::ReleaseSkinWidgets(widgets);
  GetParam()->layout(widgets, set, &window.canvas, {});
  EXPECT_NE(widgets.kbpsText, nullptr);
}

TEST_P(LayoutTest, EdgeOfTheCloseButton) {
  Layout();
  // The button covers columns 264 to 272 and rows 4 to 12, so 272 is the last column inside while
  // column 273 and row 13 are out.
  EXPECT_TRUE(widgets.closeButton->Contains(272, 4));
  EXPECT_FALSE(widgets.closeButton->Contains(273, 4));
  EXPECT_FALSE(widgets.closeButton->Contains(264, 13));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, LayoutTest, ::testing::Values(&kBuiltIn, &kSkinDirectory),
                         [](const auto& info) {
                           // Names of test instances may hold only letters, digits and
                           // underscores, so the name fields of the tables, with their hyphen and
                           // space, cannot be used here.
                           return std::string(info.param == &kBuiltIn ? "BuiltIn"
                                                                      : "SkinDirectory");
                         });

// Unlike LayoutTest, this keeps the built-in image sizes for both layouts, so cells of the
// skin-directory layout can reach outside their image.
struct HitFixture : ::testing::Test {
  HitFixture() { FillCodedBuiltInSizes(set); }
  SkinBitmapSet set;
  Window window;
  SkinWidgets widgets;
};

TEST_F(HitFixture, BuiltInKnobCorner) {
  SkinLayout::LayoutBuiltInSkin(widgets, set, &window.canvas, {});
  // The point lies inside the knob's (227, 69, 267, 109), and no other widget may claim it.
  EXPECT_EQ(WidgetsAt(widgets, 250, 100), std::vector<std::string>{"volumeKnob"});
}

TEST_F(HitFixture, SkinDirectoryVolumeSlider) {
  SkinLayout::LayoutSkinDirectory(widgets, set, &window.canvas, {});
  // The same point is free here, because the volume slider sits at (107, 57, 175, 69) in this
  // layout.
  EXPECT_TRUE(WidgetsAt(widgets, 250, 100).empty());
  EXPECT_EQ(WidgetsAt(widgets, 120, 60), std::vector<std::string>{"volumeKnob"});
}

TEST_F(HitFixture, SkinLayoutOverTheBuiltInKnobImage) {
  // A skin folder without files: the slider's cells reach outside the 40 x 40 knob image,
  // and what lies outside leaves the window as it was.
  SkinLayout::LayoutSkinDirectory(widgets, set, &window.canvas, {});
  widgets.volumeKnob->DrawReleased(&window.canvas);
  // The track (0, 0, 68, 13) over 69 x 12: columns from source x 40 on stay untouched.
  EXPECT_EQ(window.At(107, 57), (CodedPixel{kVolume, 0, 0}));
  // Adding 67 before dividing rounds up: 2787 / 68 = 40, so the first such column is 147, and
  // column 146 still reads source column 39.
  const int firstOutside = 107 + (40 * 68 + 67) / 68;  // first column reading source x 40
  EXPECT_EQ(window.At(firstOutside - 1, 57).tag, kVolume);
  EXPECT_TRUE(Untouched(window, TRect(firstOutside, 57, 175, 69)));
  // The thumb (15, 422, 30, 433) lies wholly outside: the track shows under it.
  EXPECT_EQ(window.At(108, 60).tag, kVolume);
}

TEST_F(HitFixture, SyncTogglesSeesFreshWidgets) {
  // As the main window's SyncToggles does: draw the toggles from the device and set the
  // volume without drawing.
  SkinLayout::LayoutSkinDirectory(widgets, set, &window.canvas, [&] {
    // The pointers are already valid here, since the callback runs once the widgets exist.
    widgets.shuffleButton->DrawOn(&window.canvas);
    widgets.repeatButton->DrawOff(&window.canvas);
    widgets.volumeKnob->value = 70;
  });
  // DrawOn leaves state 2 and DrawOff state 0. The layout must not reset state or value after the
  // callback.
  EXPECT_EQ(widgets.shuffleButton->state, 2);
  EXPECT_EQ(widgets.repeatButton->state, 0);
  EXPECT_EQ(widgets.volumeKnob->value, 70);
  // This is the on cell of the shuffle button, painted from within the callback.
  EXPECT_TRUE(Copied(window, TRect(164, 89, 210, 104), kShufrep, TRect(28, 30, 74, 45)));
}

}  // namespace
