// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "access/FaceEvents.h"
#include "tests/access/FakeFace.h"

namespace {

// Checks which events a poll of the player's face sends to a recording sink. Each test edits the
// fake face, calls Changed with the focused control or none, and compares the sink's strings. The
// clock is the rig's own counter, so time passes only when a test adds to it.
struct Rig {
  FakeFace face;
  RecordingSink sink;
  std::int64_t now = 0;
  // Declared after face and sink because it is built from them. The clock lambda holds this rig's
  // address, so the rig has to stay where it was built.
  FaceEvents events{face, sink, [this] { return now; }};
  Rig() {
    face.texts[FaceControl::Title] = "Track1";
    face.values[FaceControl::Position] = 0;
    face.values[FaceControl::Volume] = 80;
  }
  // One poll a second for n seconds, the bar moving by step each time.
  void play(int seconds, std::optional<FaceControl> focused, int step = 3) {
    for (int i = 0; i < seconds; ++i) {
      now += 1000;
      face.values[FaceControl::Position] += step;
      face.texts[FaceControl::Time] = "00:0" + std::to_string(i);
      events.Changed(focused);
    }
  }
};

TEST(FaceEvents, APlayingDiscWithNothingFocusedIsQuiet) {
  Rig r;
  r.events.Changed(std::nullopt);  // the first look takes the face as it is
  // Position and time text change on all ten polls, yet neither is reported without focus.
  r.play(10, std::nullopt);
  EXPECT_TRUE(r.sink.events.empty());
}

TEST(FaceEvents, TheFirstLookSaysNothing) {
  Rig r;
  // Both edits come before the first poll, so they belong to the starting picture and are no
  // change.
  r.face.checked[FaceControl::Shuffle] = true;
  r.face.texts[FaceControl::Title] = "Track3";
  r.events.Changed(std::nullopt);
  EXPECT_TRUE(r.sink.events.empty());
}

TEST(FaceEvents, ATrackChangeRenamesTheTitleOnce) {
  Rig r;
  r.events.Changed(std::nullopt);
  r.face.texts[FaceControl::Title] = "Track2";
  r.events.Changed(std::nullopt);
  // Nothing changed since the poll before, so the name event must not come twice.
  r.events.Changed(std::nullopt);
  EXPECT_EQ(r.sink.events, (std::vector<std::string>{"name Title"}));
}

TEST(FaceEvents, TogglesReportTheirFlips) {
  Rig r;
  r.events.Changed(std::nullopt);
  r.face.checked[FaceControl::Shuffle] = true;
  r.events.Changed(std::nullopt);
  // An erased entry reads as unchecked, which gives the 0 below. Repeat flips in the same poll and
  // is reported after Shuffle.
  r.face.checked.erase(FaceControl::Shuffle);
  r.face.checked[FaceControl::Repeat] = true;
  r.events.Changed(std::nullopt);
  EXPECT_EQ(r.sink.events, (std::vector<std::string>{"checked Shuffle 1", "checked Shuffle 0",
                                                     "checked Repeat 1"}));
}

TEST(FaceEvents, TheFocusedPositionBarSpeaksAtMostOnceASecond) {
  Rig r;
  r.events.FocusMoved(FaceControl::Position);
  ASSERT_EQ(r.sink.events, (std::vector<std::string>{"focus Position"}));
  // Drops the focus event so that the comparison below sees value events alone.
  r.sink.events.clear();
  // Polls twice a second: every other one may speak.
  for (int i = 0; i < 8; ++i) {
    r.now += 500;
    r.face.values[FaceControl::Position] += 1;
    r.events.Changed(FaceControl::Position);
  }
  // The polls at 500, 1500, 2500 and 3500 ms speak, with the values 1, 3, 5 and 7. Those between
  // come only 500 ms after the last event and stay silent.
  EXPECT_EQ(r.sink.events, (std::vector<std::string>{"value Position 1", "value Position 3",
                                                     "value Position 5", "value Position 7"}));
}

TEST(FaceEvents, AnUnmovedBarSaysNothing) {
  Rig r;
  r.events.FocusMoved(FaceControl::Position);
  r.sink.events.clear();
  // Step 0 lets the clock pass three seconds with the value still, so elapsed time alone must not
  // cause an event.
  r.play(3, FaceControl::Position, 0);
  EXPECT_TRUE(r.sink.events.empty());
}

TEST(FaceEvents, TheFocusedVolumeReportsEachChangeAndOnlyWhileFocused) {
  Rig r;
  r.events.Changed(std::nullopt);
  r.face.values[FaceControl::Volume] = 40;  // the system mixer moved it
  r.events.Changed(std::nullopt);
  EXPECT_TRUE(r.sink.events.empty());
  // Focus arrives with the volume already at 40, and that earlier move is not reported afterwards.
  r.events.FocusMoved(FaceControl::Volume);
  r.face.values[FaceControl::Volume] = 35;
  r.events.Changed(FaceControl::Volume);
  r.face.values[FaceControl::Volume] = 30;
  r.events.Changed(FaceControl::Volume);
  // The clock stays at 0 throughout, so the volume has no one-second limit like the position
  // bar's.
  EXPECT_EQ(r.sink.events,
            (std::vector<std::string>{"focus Volume", "value Volume 35", "value Volume 30"}));
}

TEST(FaceEvents, ForgetTakesTheFaceAfreshWithoutEvents) {
  Rig r;
  r.events.Changed(std::nullopt);
  r.events.Forget();
  r.face.texts[FaceControl::Title] = "Track2";
  r.face.checked[FaceControl::Repeat] = true;
  // After Forget this poll counts as a first look again: Track2 and the checked Repeat become the
  // new baseline, and only Track3 is reported.
  r.events.Changed(std::nullopt);
  EXPECT_TRUE(r.sink.events.empty());
  r.face.texts[FaceControl::Title] = "Track3";
  r.events.Changed(std::nullopt);
  EXPECT_EQ(r.sink.events, (std::vector<std::string>{"name Title"}));
}

}  // namespace
