// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <Qt>

#include "access/FaceFocus.h"
#include "tests/access/FakeFace.h"

namespace {

// Drives FaceFocus with Tab moves, direct focus and key presses over a FakeFace, and judges it by
// what the fake recorded. Every test builds the face before the focus, which takes it at
// construction and reports presses, values and repaints back to it. The focused control is
// compared by its row name, so the tab order below is a list of those names and must change with
// them. Two parameterised suites run one body each over a table of keys, the second for both
// sliders.
const std::vector<std::string> kTabOrder = {"Previous", "Play",      "Pause",    "Stop",  "Next",
                                            "Eject",    "Play list", "Minimize", "Close", "Shuffle",
                                            "Repeat",   "Position",  "Volume"};

// Focused() is empty until something takes the focus, so it is tested before it is dereferenced.
std::string focusedName(const FaceFocus& f) {
  return f.Focused() ? FaceControls::Row(*f.Focused()).name : "none";
}

TEST(FaceFocus, TabAndShiftTabVisitTheButtonsAndSlidersInOrderAndComeRound) {
  FakeFace face;
  FaceFocus focus(face);
  EXPECT_EQ(focusedName(focus), "none");
  std::vector<std::string> seen;
  // Thirteen moves from no focus give the thirteen names, the first move landing on Previous. The
  // fourteenth comes round to Previous again, and one step back from there is Volume.
  for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
    focus.Move(true);
    seen.push_back(focusedName(focus));
  }
  EXPECT_EQ(seen, kTabOrder);
  focus.Move(true);
  EXPECT_EQ(focusedName(focus), "Previous");
  focus.Move(false);
  EXPECT_EQ(focusedName(focus), "Volume");
  // Shift+Tab with nothing focused starts at the last.
  FaceFocus fresh(face);
  fresh.Move(false);
  // The first backward move lands on Volume, the second on Position; one move alone would not show
  // that the order then runs backwards.
  fresh.Move(false);
  EXPECT_EQ(focusedName(fresh), "Position");
}

TEST(FaceFocus, TheFrameShowsOnlyOnceTabWasPressed) {
  FakeFace face;
  FaceFocus focus(face);
  ASSERT_TRUE(focus.Focus(FaceControl::Play));  // from an assistive technology
  // Focus() moves the focus without a frame, so nothing is repainted. The next Move() goes on from
  // Play to Pause and repaints one rectangle, as there was no old frame to clear.
  EXPECT_TRUE(focus.FrameRect().isEmpty());
  EXPECT_TRUE(face.repainted.empty());
  focus.Move(true);
  EXPECT_EQ(focus.FrameRect(), face.FaceRect(FaceControl::Pause));
  ASSERT_EQ(face.repainted.size(), 1u);
  EXPECT_EQ(face.repainted[0], face.FaceRect(FaceControl::Pause));
  // Moving on repaints the old frame's place and the new one's.
  face.repainted.clear();
  focus.Move(true);
  EXPECT_EQ(face.repainted, (std::vector<QRect>{face.FaceRect(FaceControl::Pause),
                                                face.FaceRect(FaceControl::Stop)}));
}

TEST(FaceFocus, LabelsTakeNoFocus) {
  FakeFace face;
  FaceFocus focus(face);
  for (FaceControl label : {FaceControl::Title, FaceControl::Time, FaceControl::State})
    EXPECT_FALSE(focus.Focus(label));
  // A refused control must also leave the focus as it was, here empty.
  EXPECT_FALSE(focus.Focused());
}

struct KeyCase {
  FaceControl focused;
  int key;
  bool autoRepeat;
  bool used;
  int presses;
  // A key that is used but presses nothing is told from an ignored one by the used field; this
  // value shows whether a slider stepped.
  int valueAfter;  // of the focused control, which starts at 50
};

class FaceFocusKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(FaceFocusKeys, ActOnTheFocusedControl) {
  const KeyCase& k = GetParam();
  FakeFace face;
  // Set for buttons too, since the fake answers 0 for a control without a value and the comparison
  // at the end expects 50.
  face.values[k.focused] = 50;
  FaceFocus focus(face);
  focus.Focus(k.focused);
  EXPECT_EQ(focus.KeyPressed(k.key, k.autoRepeat), k.used);
  EXPECT_EQ(static_cast<int>(face.pressed.size()), k.presses);
  // The size check above does not stop the test, but the guard keeps rows that expect no press
  // from indexing an empty list.
  if (k.presses) {
    EXPECT_EQ(face.pressed[0], k.focused);
  }
  EXPECT_EQ(face.Value(k.focused), k.valueAfter);
}

// An arrow steps a slider by 5, so Volume goes from 50 to 45 with Left. Auto-repeat still steps a
// slider, while a button swallows the repeated key without a press.
INSTANTIATE_TEST_SUITE_P(
    Keys, FaceFocusKeys,
    testing::Values(KeyCase{FaceControl::Play, Qt::Key_Space, false, true, 1, 50},
                    KeyCase{FaceControl::Play, Qt::Key_Return, false, true, 1, 50},
                    KeyCase{FaceControl::Play, Qt::Key_Enter, false, true, 1, 50},
                    KeyCase{FaceControl::Shuffle, Qt::Key_Space, false, true, 1, 50},
                    // A held key presses once.
                    KeyCase{FaceControl::Play, Qt::Key_Space, true, true, 0, 50},
                    KeyCase{FaceControl::Play, Qt::Key_Left, false, false, 0, 50},
                    KeyCase{FaceControl::Volume, Qt::Key_Left, false, true, 0, 45},
                    KeyCase{FaceControl::Volume, Qt::Key_Right, false, true, 0, 55},
                    KeyCase{FaceControl::Position, Qt::Key_Right, true, true, 0, 55},
                    KeyCase{FaceControl::Volume, Qt::Key_Space, false, false, 0, 50},
                    // The letters of the commands are not the focus's.
                    KeyCase{FaceControl::Play, Qt::Key_X, false, false, 0, 50}));

struct EndCase {
  int before;
  int key;
  int sent;  // the value handed to the window
};

class FaceFocusSliderEnds : public testing::TestWithParam<EndCase> {};

// The window is handed a value inside 0..100 only: the step stops at the slider's end.
TEST_P(FaceFocusSliderEnds, StopAtTheirEnds) {
  const EndCase& k = GetParam();
  for (FaceControl slider : {FaceControl::Volume, FaceControl::Position}) {
    FakeFace face;
    FaceFocus focus(face);
    focus.Focus(slider);
    face.values[slider] = k.before;
    EXPECT_TRUE(focus.KeyPressed(k.key, false));
    // One setting is expected even at the end, where 100 stays 100. ASSERT stops here because the
    // next line reads the first entry.
    ASSERT_EQ(face.set.size(), 1u) << FaceControls::Row(slider).name;
    EXPECT_EQ(face.set[0], std::make_pair(slider, k.sent)) << FaceControls::Row(slider).name;
  }
}

// 98 + 5 is cut to 100 and 3 - 5 to 0; 95 and 5 reach the end exactly, and 94 and 6 stop one short
// of it.
INSTANTIATE_TEST_SUITE_P(Ends, FaceFocusSliderEnds,
                         testing::Values(EndCase{98, Qt::Key_Right, 100},
                                         EndCase{100, Qt::Key_Right, 100},
                                         EndCase{95, Qt::Key_Right, 100},
                                         EndCase{94, Qt::Key_Right, 99},
                                         EndCase{3, Qt::Key_Left, 0}, EndCase{0, Qt::Key_Left, 0},
                                         EndCase{5, Qt::Key_Left, 0}, EndCase{6, Qt::Key_Left, 1}));

TEST(FaceFocus, KeysWithoutFocusAreLeftToTheWindow) {
  FakeFace face;
  FaceFocus focus(face);
  EXPECT_FALSE(focus.KeyPressed(Qt::Key_Space, false));
  EXPECT_TRUE(face.pressed.empty());
}

TEST(FaceFocus, ReportsEachChangeOfTheFocusedControl) {
  FakeFace face;
  FaceFocus focus(face);
  std::vector<std::string> seen;
  focus.OnFocusChanged = [&](std::optional<FaceControl> c) {
    seen.push_back(c ? FaceControls::Row(*c).name : "none");
  };
  focus.Move(true);
  focus.Focus(FaceControl::Previous);  // already there: no change
  focus.Move(false);
  // Three calls give two reports: the repeated focus on Previous adds none, and the move back goes
  // round to Volume.
  EXPECT_EQ(seen, (std::vector<std::string>{"Previous", "Volume"}));
}

}  // namespace
