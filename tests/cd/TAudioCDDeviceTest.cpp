// SPDX-License-Identifier: GPL-3.0-or-later
// Construction, the transport operations and the shuffle pick of TAudioCD.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/TTimer.h"
#include "tests/cd/CdFixture.h"

namespace {

using Device = CdFixture;

// The whole command log is compared, so construction may send nothing but the open command. Both
// numbers start at -1, which no track can have since tracks count from 1.
TEST_F(Device, ConstructionOpensTheDeviceAndStartsThePollTimer) {
  Make();
  EXPECT_EQ(mci.commands, std::vector<std::string>{"open cdaudio shareable"});
  EXPECT_EQ(cd->trackCount, -1);
  EXPECT_EQ(cd->currentTrack, -1);
  EXPECT_TRUE(cd->tracks.empty());
  EXPECT_FALSE(cd->mediaPresent || cd->playing || cd->paused || cd->repeat || cd->shuffle ||
               cd->selectedOnly);
  EXPECT_FALSE(cd->OnChange);
  ASSERT_NE(cd->pollTimer, nullptr);
  EXPECT_EQ(cd->pollTimer->Interval(), 1000);
  EXPECT_TRUE(cd->pollTimer->Enabled());
  EXPECT_EQ(cd->pollTimer->OnTimer.Object(), cd.get());
}

TEST_F(Device, ATimerTickPolls) {
  Make();
  // With no disc the poll must stop after this one question; a further query would find the script
  // empty.
  mci.Expect("status cdaudio media present", "FALSE");
  cd->pollTimer->Fire();
}

// The test destroys the device itself and queues the closing commands, so TearDown finds cd null
// and does not expect them again.
TEST_F(Device, DestructorSilencesThePollTimerBeforeStoppingTheDrive) {
  Make();
  LoadDisc(3);
  mci.Expect("stop cdaudio").Expect("close cdaudio");
  // unique_ptr::reset clears its pointer before it deletes the object, so inside the hook cd is
  // already null and the device must be reached through this copy.
  TAudioCD* device = cd.get();
  // Proves the hook really ran; without it the test would pass even if the checks inside were
  // never reached.
  bool checked = false;
  mci.onCommand = [&](const std::string& command) {
    if (command != "stop cdaudio") return;
    EXPECT_FALSE(device->pollTimer->Enabled());
    device->pollTimer->Fire();  // a late tick must reach no poll (the script would object)
    checked = true;
  };
  cd.reset();
  EXPECT_TRUE(checked);
}

TEST_F(Device, PlayFromSetsTheFlagsWithoutATable) {
  Make();
  mci.Expect("set cdaudio time format tmsf").Expect("play cdaudio from 1");
  // Set by hand so that the clearing done by a successful play is visible.
  cd->paused = true;
  EXPECT_TRUE(cd->PlayFrom(1));
  EXPECT_TRUE(cd->playing);
  EXPECT_FALSE(cd->paused);
  EXPECT_EQ(cd->currentTrack, 1);
}

// The result code 278 is turned into text through mci.errors, and that text must appear both in
// the box and in replyText. currentTrack stays -1, so it may only be set once the play command has
// succeeded.
TEST_F(Device, FailedPlayShowsTheErrorBoxAndChangesNothing) {
  Make();
  mci.errors[278] = "There is no disc in the drive.";
  mci.Expect("set cdaudio time format tmsf").Expect("play cdaudio from 1", "", 278);
  EXPECT_FALSE(cd->PlayFrom(1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "There is no disc in the drive.");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].buttons, static_cast<unsigned>(MB_OKCANCEL));
  EXPECT_STREQ(cd->replyText, "There is no disc in the drive.");
  EXPECT_FALSE(cd->playing);
  EXPECT_EQ(cd->currentTrack, -1);
}

// Starts paused on track 3, whose entry is tracks[2]. A failed play must leave the pause flag set
// and the track unmarked, or shuffle would count a track that was never heard.
TEST_F(Device, FailedPlayCurrentKeepsFlagsAndPlayedMark) {
  Make();
  LoadDisc(4);
  cd->currentTrack = 3;
  cd->paused = true;
  mci.errors[5] = "The device is busy.";
  mci.Expect("set cdaudio time format tmsf").Expect("play cdaudio from 3", "", 5);
  EXPECT_FALSE(cd->PlayCurrent());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(cd->paused);
  EXPECT_FALSE(cd->playing);
  EXPECT_FALSE(cd->tracks[2]->played);
}

TEST_F(Device, ErrorWithoutTextStillNamesTheCode) {
  Make();
  // No text is registered for 77, so the message has to be made from the number.
  mci.Expect("set cdaudio time format tmsf").Expect("play cdaudio from 2", "", 77);
  EXPECT_FALSE(cd->PlayFrom(2));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error 77");
}

TEST_F(Device, PlayCurrentMarksTheTrackPlayed) {
  Make();
  LoadDisc(4);
  cd->currentTrack = 2;
  mci.Expect("set cdaudio time format tmsf").Expect("play cdaudio from 2");
  EXPECT_TRUE(cd->PlayCurrent());
  EXPECT_TRUE(cd->tracks[1]->played);
  EXPECT_TRUE(cd->playing);
}

TEST_F(Device, PlayCurrentOutOfRangeSendsNothing) {
  Make();
  LoadDisc(4);
  // On a four-track disc 0 and 5 are the nearest numbers outside the range, and -1 is the value
  // before any track is chosen. Nothing is scripted, so a command sent for any of them fails the
  // test.
  for (int track : {-1, 0, 5, 99}) {
    cd->currentTrack = track;
    EXPECT_FALSE(cd->PlayCurrent()) << track;
  }
  EXPECT_FALSE(cd->playing);
}

TEST_F(Device, PlayCurrentWithoutTableSendsNothing) {
  Make();
  // The number would be valid on a disc, but no poll has filled the track table yet.
  cd->currentTrack = 1;
  EXPECT_FALSE(cd->PlayCurrent());
}

TEST_F(Device, StopClearsPlayingAndPaused) {
  Make();
  cd->playing = cd->paused = true;
  mci.Expect("stop cdaudio");
  cd->Stop();
  EXPECT_FALSE(cd->playing || cd->paused);
}

struct PauseCase {
  // The second pause sends "pause cdaudio" again in both cases; only a playing device then also
  // gets "play cdaudio" to resume. pausedAfter holds the flag after the first and after the second
  // call.
  bool playing;
  std::vector<std::string> commands;  // of the two calls
  std::vector<bool> pausedAfter;
};
// GoogleTest finds PrintTo by the argument's type and uses it to show the parameter in messages,
// instead of dumping the struct's bytes.
void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << (c.playing ? "playing" : "stopped");
}

// CdFixture is a plain fixture, so WithParamInterface is added beside it to supply GetParam.
class PauseTwice : public CdFixture, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTwice, PausesThenResumes) {
  const PauseCase& c = GetParam();
  Make();
  cd->playing = c.playing;
  for (const auto& command : c.commands) mci.Expect(command);
  cd->Pause();
  EXPECT_EQ(cd->paused, c.pausedAfter[0]);
  cd->Pause();
  EXPECT_EQ(cd->paused, c.pausedAfter[1]);
  EXPECT_EQ(cd->playing, c.playing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PauseTwice,
    ::testing::Values(
        PauseCase{true, {"pause cdaudio", "pause cdaudio", "play cdaudio"}, {true, false}},
        PauseCase{false, {"pause cdaudio", "pause cdaudio"}, {true, false}}));

// Next and Previous: from a start track, with a selection, to the track reached.
struct StepCase {
  const char* name;
  int tracks;
  std::set<int> selected;  // empty: all selected; {0}: none
  bool selectedOnly;
  bool next;
  // The current track before and after the call; both are numbers from 1, not indexes.
  int from;
  int to;
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class Step : public CdFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Step, MovesTheCurrentTrack) {
  const StepCase& c = GetParam();
  // Each case runs stopped and then playing, with a new device each time. The round closes its own
  // device at the end, since Make expects to open a fresh one.
  for (bool playing : {false, true}) {
    Make();
    LoadDisc(c.tracks);
    // {0} is not empty, so every track is cleared, and the n >= 1 check then keeps 0 from becoming
    // index -1. That is how a case asks for nothing selected.
    if (!c.selected.empty()) {
      for (auto& t : cd->tracks) t->selected = false;
      for (int n : c.selected)
        if (n >= 1) cd->tracks[static_cast<std::size_t>(n - 1)]->selected = true;
    }
    cd->selectedOnly = c.selectedOnly;
    cd->currentTrack = c.from;
    cd->playing = playing;
    // A playing device must start the track it reaches, even when that is the one it was on: from
    // 4 to 4 still sends "play cdaudio from 4". A stopped one sends nothing.
    if (playing)
      mci.Expect("set cdaudio time format tmsf")
          .Expect("play cdaudio from " + std::to_string(c.to));
    if (c.next)
      cd->Next();
    else
      cd->Previous();
    EXPECT_EQ(cd->currentTrack, c.to) << (playing ? "playing" : "stopped");
    EXPECT_TRUE(mci.Done());
    mci.Expect("stop cdaudio").Expect("close cdaudio");
    cd.reset();
  }
}

// With tracks 2 and 5 of 6 selected, Next from 5 passes 6, wraps to 1 and lands on 2, while
// Previous from 1 wraps to 6 and lands on 5. The starting track need not be selected itself. With
// nothing selected the search must end where it began rather than run on.
INSTANTIATE_TEST_SUITE_P(
    Table, Step,
    ::testing::Values(StepCase{"NextPlain", 10, {}, false, true, 3, 4},
                      StepCase{"NextWrapsFromLast", 10, {}, false, true, 10, 1},
                      StepCase{"PreviousPlain", 10, {}, false, false, 3, 2},
                      StepCase{"PreviousWrapsFromFirst", 10, {}, false, false, 1, 10},
                      StepCase{"SelectionIgnoredWithoutMode", 6, {2, 5}, false, true, 2, 3},
                      StepCase{"NextSelectedFrom5", 6, {2, 5}, true, true, 5, 2},
                      StepCase{"PreviousSelectedFrom2", 6, {2, 5}, true, false, 2, 5},
                      StepCase{"PreviousSelectedFrom1", 6, {2, 5}, true, false, 1, 5},
                      StepCase{"NextSelectedFrom6", 6, {2, 5}, true, true, 6, 2},
                      StepCase{"NextSelectedFrom3", 6, {2, 5}, true, true, 3, 5},
                      StepCase{"NextOnlySelectedStays", 6, {4}, true, true, 4, 4},
                      StepCase{"PreviousOnlySelectedStays", 6, {4}, true, false, 4, 4},
                      StepCase{"NextNothingSelectedReturns", 6, {0}, true, true, 3, 3},
                      StepCase{"OneTrackDisc", 1, {}, false, true, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Device, NextAndPreviousWithoutDiscDoNothing) {
  Make();
  cd->playing = true;
  // No track is current and the script is empty, so neither call may send a command although
  // playing is set.
  cd->Next();
  cd->Previous();
  EXPECT_EQ(cd->currentTrack, -1);
  // PlayFrom before the first poll: a current track but no table yet.
  cd->currentTrack = 1;
  // Next takes the plain order here; shuffle is then switched on so that Previous covers the
  // random pick with an empty table.
  cd->Next();
  cd->shuffle = true;
  cd->Previous();
  EXPECT_EQ(cd->currentTrack, 1);
}

TEST_F(Device, ShuffleNextWalksThroughACycleAndGoesOn) {
  Make();
  LoadDisc(3);
  cd->shuffle = true;
  cd->tracks[0]->played = true;  // track 1 is playing
  std::set<int> seen;
  // No play command is scripted, so these calls may only move the current track. Track 1 is
  // already marked, which leaves 2 and 3 in either order.
  cd->Next();
  seen.insert(cd->currentTrack);
  cd->Next();
  seen.insert(cd->currentTrack);
  EXPECT_EQ(seen, (std::set<int>{2, 3}));
  // The cycle is used up: the flags clear and a fresh pick goes on, also with repeat off.
  cd->Next();
  EXPECT_GE(cd->currentTrack, 1);
  EXPECT_LE(cd->currentTrack, 3);
  int played = 0;
  // Counts the marks. Exactly one shows that the old cycle's marks were cleared and the fresh pick
  // was marked.
  for (auto& t : cd->tracks) played += t->played;
  EXPECT_EQ(played, 1);
}

TEST_F(Device, ShuffleWithNothingEligibleKeepsTheTrack) {
  Make();
  LoadDisc(3);
  cd->shuffle = cd->selectedOnly = true;
  // Clearing the selection while selectedOnly is set leaves no track to pick, so both directions
  // must stay on 2.
  SelectOnly({});
  cd->currentTrack = 2;
  cd->Next();
  EXPECT_EQ(cd->currentTrack, 2);
  cd->Previous();
  EXPECT_EQ(cd->currentTrack, 2);
}

// PickShuffleTrack over many seeds' worth of cycles: every eligible track once, then the end.
struct CycleCase {
  const char* name;
  int tracks;
  std::set<int> selected;  // empty: all
  bool selectedOnly;
};
void PrintTo(const CycleCase& c, std::ostream* os) {
  *os << c.name;
}

class ShuffleCycle : public CdFixture, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ShuffleCycle, EveryEligibleTrackOnceThenExhausted) {
  const CycleCase& c = GetParam();
  Make();
  LoadDisc(c.tracks);
  // Tracks are cleared only when the case names some; otherwise the selection stays as LoadDisc
  // left it.
  if (!c.selected.empty()) SelectOnly({});
  for (int n : c.selected) cd->tracks[static_cast<std::size_t>(n - 1)]->selected = true;
  cd->selectedOnly = c.selectedOnly;
  std::set<int> eligible;
  // Works out the expected set apart from the device: the selection counts only in selectedOnly
  // mode. {3} on a five-track disc without the mode therefore leaves all five eligible.
  for (int n = 1; n <= c.tracks; ++n)
    if (!c.selectedOnly || c.selected.empty() || c.selected.count(n)) eligible.insert(n);

  // Picks are random, so one pass could succeed by luck. Later rounds also show that each cycle
  // starts clean after the one before.
  for (int round = 0; round < 40; ++round) {
    std::set<int> picked;
    for (std::size_t i = 0; i < eligible.size(); ++i) {
      const int n = cd->PickShuffleTrack();
      ASSERT_TRUE(eligible.count(n)) << n;
      EXPECT_TRUE(picked.insert(n).second) << "track " << n << " twice in a cycle";
      EXPECT_TRUE(cd->tracks[static_cast<std::size_t>(n - 1)]->played);
    }
    // With repeat off, the pick after the last track reports the end with -1 and clears the marks.
    // For {2, 5, 8} that is the fourth pick, and the next round depends on that clearing.
    EXPECT_EQ(cd->PickShuffleTrack(), -1);
    for (auto& t : cd->tracks) EXPECT_FALSE(t->played);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ShuffleCycle,
                         ::testing::Values(CycleCase{"AllTracks", 7, {}, false},
                                           CycleCase{"SelectedOnly", 8, {2, 5, 8}, true},
                                           CycleCase{"SelectionIgnored", 5, {3}, false},
                                           CycleCase{"OneTrack", 1, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Device, ShuffleWithRepeatOpensTheNextCycleAtOnce) {
  Make();
  LoadDisc(5);
  cd->repeat = true;
  for (int round = 0; round < 20; ++round) {
    std::set<int> picked;
    // From the second round on, the first of these picks finds all five tracks marked and opens a
    // new cycle itself, so the five are still distinct.
    for (int i = 0; i < 5; ++i) picked.insert(cd->PickShuffleTrack());
    EXPECT_EQ(picked.size(), 5u);
    // The pick that finds the cycle used up opens the next one with one marked track.
    const int n = cd->PickShuffleTrack();
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 5);
    int played = 0;
    for (auto& t : cd->tracks) played += t->played;
    EXPECT_EQ(played, 1);
    // picked still holds tracks 1 to 5 from the finished cycle. Removing n and the next four picks
    // empties it only if those five are all different.
    for (int i = 0; i < 4; ++i) picked.erase(cd->PickShuffleTrack());
    picked.erase(n);
    EXPECT_TRUE(picked.empty());
  }
}

TEST_F(Device, ShuffleWithoutTableGivesMinusOne) {
  Make();
  EXPECT_EQ(cd->PickShuffleTrack(), -1);
}

// SeekTo: position-bar value on a track of T seconds to the command sent.
struct SeekCase {
  // value is a percentage of totalSeconds, as the bar gives it; the cases include values outside 0
  // to 100.
  int totalSeconds;
  int value;
  const char* command;
};
void PrintTo(const SeekCase& c, std::ostream* os) {
  *os << c.totalSeconds << "s@" << c.value;
}

class Seek : public CdFixture, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(Seek, SendsTrackMinutesSeconds) {
  const SeekCase& c = GetParam();
  Make();
  // Builds the mm:ss:ff reply with both fields padded to two digits: 275 seconds becomes
  // "04:35:00".
  const std::string length =
      (c.totalSeconds / 60 < 10 ? "0" : "") + std::to_string(c.totalSeconds / 60) + ":" +
      (c.totalSeconds % 60 < 10 ? "0" : "") + std::to_string(c.totalSeconds % 60) + ":00";
  LoadDisc({"03:00:00", "03:00:00", length});
  ASSERT_EQ(cd->tracks[2]->totalSeconds, c.totalSeconds);
  cd->currentTrack = 3;
  cd->playing = true;
  // The play command is the only one scripted: unlike PlayFrom, a seek does not set the time
  // format first.
  mci.Expect(c.command);
  cd->SeekTo(c.value);
  EXPECT_TRUE(cd->playing);
  EXPECT_EQ(cd->currentTrack, 3);
}

// The target is totalSeconds * value / 100, rounded down, sent without leading zeros: 50 on 275
// seconds is 137, or 2:17, and 1 is 2 seconds. Values beyond the ends are held to them, so 250
// acts as 100 and -5 as 0.
INSTANTIATE_TEST_SUITE_P(Table, Seek,
                         ::testing::Values(SeekCase{275, 50, "play cdaudio from 3:2:17"},
                                           SeekCase{275, 100, "play cdaudio from 3:4:35"},
                                           SeekCase{275, 0, "play cdaudio from 3:0:0"},
                                           SeekCase{275, 1, "play cdaudio from 3:0:2"},
                                           SeekCase{0, 70, "play cdaudio from 3:0:0"},
                                           SeekCase{5999, 99, "play cdaudio from 3:98:59"},
                                           SeekCase{275, 250, "play cdaudio from 3:4:35"},
                                           SeekCase{275, -5, "play cdaudio from 3:0:0"}));

TEST_F(Device, SeekWithoutCurrentTrackSendsNothing) {
  Make();
  // First there is no table and no current track; after loading, track 7 lies outside a two-track
  // disc. Neither seek may send a command.
  cd->SeekTo(50);
  LoadDisc(2);
  cd->currentTrack = 7;
  cd->SeekTo(50);
}

// GetPosition: the reply to the texts and the bar position.
struct PositionCase {
  const char* name;
  // Built with an explicit length, because a plain literal would be cut at its first zero byte and
  // lose the bytes placed after it.
  std::string reply;  // written as raw bytes
  unsigned result;
  int totalSeconds;  // of the current track (third of three)
  const char* minutes;
  const char* seconds;
  int position;
};
void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << c.name;
}

class Position : public CdFixture, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(Position, CutsByCharacterPosition) {
  const PositionCase& c = GetParam();
  Make();
  const int t = c.totalSeconds;
  // Starts from a std::string so that each + appends a character; adding bare chars would sum them
  // as integers. 275 gives the digits 0, 4, 3, 5.
  const std::string length = std::string(1, char('0' + t / 600)) + char('0' + t / 60 % 10) + ":" +
                             char('0' + t % 60 / 10) + char('0' + t % 10) + ":00";
  LoadDisc({"01:00:00", "01:00:00", length});
  ASSERT_EQ(cd->tracks[2]->totalSeconds, t);
  cd->currentTrack = 3;
  // The position query relies on the track-first format, so GetPosition must set it before asking.
  mci.Expect("set cdaudio time format tmsf")
      .ExpectRaw("status cdaudio position", c.reply, c.result);
  // Filled with 'x' and no terminator, so the call has to write two digits and the closing zero
  // itself. -7 is likewise no possible bar position.
  char minutes[3] = {'x', 'x', 'x'};
  char seconds[3] = {'x', 'x', 'x'};
  int position = -7;
  cd->GetPosition(minutes, seconds, position);
  EXPECT_STREQ(minutes, c.minutes);
  EXPECT_STREQ(seconds, c.seconds);
  EXPECT_EQ(position, c.position);
}

// Minutes are characters 3 and 4 of the reply, seconds 6 and 7; a field that is missing or not two
// digits reads "00". The positions fit seconds * 100 / (totalSeconds + 1), capped at 100: 2:17
// gives 13700 / 276 = 49, and the very end 27500 / 276 = 99. The added 1 also keeps a zero-length
// track from dividing by zero. A failed query counts as no reply, whatever bytes it left.
INSTANTIATE_TEST_SUITE_P(
    Table, Position,
    ::testing::Values(
        PositionCase{"Example", std::string("03:02:17:40\0", 12), 0, 275, "02", "17", 49},
        PositionCase{"LeadingZeros", std::string("03:00:07:00\0", 12), 0, 275, "00", "07", 2},
        PositionCase{"AtTheEnd", std::string("03:04:35:00\0", 12), 0, 275, "04", "35", 99},
        PositionCase{"ZeroLengthTrack", std::string("03:00:00:00\0", 12), 0, 0, "00", "00", 0},
        PositionCase{"ZeroLengthTrackMidway", std::string("03:01:10:00\0", 12), 0, 0, "01", "10",
                     100},
        PositionCase{"PastTheTrack", std::string("03:09:00:00\0", 12), 0, 275, "09", "00", 100},
        PositionCase{"Empty", std::string("\0", 1), 0, 275, "00", "00", 0},
        PositionCase{"ShortThenJunk", std::string("03\0:45:33:00\0", 13), 0, 275, "00", "00", 0},
        PositionCase{"MinutesOnly", std::string("03:02\0", 6), 0, 275, "02", "00", 43},
        PositionCase{"Garbage", std::string("not ready\0", 10), 0, 275, "00", "00", 0},
        PositionCase{"LettersInFields", std::string("03:a2:1b:40\0", 12), 0, 275, "00", "00", 0},
        PositionCase{"NoTerminatorAtAll", std::string(64, '7'), 0, 275, "77", "77", 100},
        PositionCase{"FailedQueryLeavesBytes", std::string("03:02:17:40\0", 12), 263, 275, "00",
                     "00", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts come from the reply alone, but a bar position needs the current track's length, so
// without one it is 0.
TEST_F(Device, PositionWithoutCurrentTrackIsZero) {
  Make();
  mci.Expect("set cdaudio time format tmsf").Expect("status cdaudio position", "01:02:17:40");
  char minutes[3], seconds[3];
  int position = -1;
  cd->GetPosition(minutes, seconds, position);
  EXPECT_STREQ(minutes, "02");
  EXPECT_STREQ(seconds, "17");
  EXPECT_EQ(position, 0);
}

// ToggleDoor: the mode replies to the commands sent.
struct DoorCase {
  const char* name;
  std::vector<FakeMci::Step> script;
};
void PrintTo(const DoorCase& c, std::ostream* os) {
  *os << c.name;
}

class Door : public CdFixture, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(Door, OpensOrCloses) {
  Make();
  // Order is checked as commands arrive, and TearDown checks that none was left out.
  for (const auto& step : GetParam().script) mci.Expect(step.command, step.reply, step.result);
  cd->ToggleDoor();
}

// Only a successful reply that is exactly "open", in any letter case, counts as an open door;
// anything else sends the open command. After closing, the mode is asked again, and a door still
// open is told to open once more.
INSTANTIATE_TEST_SUITE_P(
    Table, Door,
    ::testing::Values(DoorCase{"ClosedOpens",
                               {{"status cdaudio mode", "stopped"}, {"set cdaudio door open", ""}}},
                      DoorCase{"PlayingOpens",
                               {{"status cdaudio mode", "playing"}, {"set cdaudio door open", ""}}},
                      DoorCase{"OpenCloses",
                               {{"status cdaudio mode", "open"},
                                {"set cdaudio door closed", ""},
                                {"status cdaudio mode", "not ready"}}},
                      DoorCase{"OpenUpperCaseCloses",
                               {{"status cdaudio mode", "OPEN"},
                                {"set cdaudio door closed", ""},
                                {"status cdaudio mode", "stopped"}}},
                      DoorCase{"StuckOpenReopens",
                               {{"status cdaudio mode", "Open"},
                                {"set cdaudio door closed", ""},
                                {"status cdaudio mode", "open"},
                                {"set cdaudio door open", ""}}},
                      DoorCase{"ExtraCharacterIsNotOpen",
                               {{"status cdaudio mode", "open "}, {"set cdaudio door open", ""}}},
                      DoorCase{
                          "FailedQueryIsNotOpen",
                          {{"status cdaudio mode", "open", 263}, {"set cdaudio door open", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Device, WordRepliesAreUpperCasedInPlace) {
  Make();
  mci.Expect("status cdaudio mode", "oPeN")
      .Expect("set cdaudio door closed")
      .Expect("status cdaudio mode", "stopped");
  cd->ToggleDoor();
  // replyText holds the latest reply, so the second mode query's word is expected here, not
  // "OPEN".
  EXPECT_STREQ(cd->replyText, "STOPPED");
}

}  // namespace
