// SPDX-License-Identifier: GPL-3.0-or-later
// The poll: disc arrival and removal, the disc table, and the play rules at track and disc ends.
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/TTimer.h"
#include "tests/cd/CdFixture.h"

namespace {

using PollTest = CdFixture;

// Tests queue the exact commands they expect, in order and with their replies, then run one poll
// and compare the player's public fields. Some skip the play itself and set those fields directly,
// so that the script holds just the poll's own traffic. This command stands before every play in
// the scripts: in tmsf format `from 2` means track 2, while in a time format it would be a
// position in milliseconds.
const char* const kTmsf = "set cdaudio time format tmsf";

// Counts OnChange calls and remembers the last Sender.
struct ChangeCounter {
  void Changed(TObject* sender) {
    ++calls;
    last = sender;
  }
  int calls = 0;
  TObject* last = nullptr;
};

// The event reports that a poll ran, not that something changed: two polls in a row that find no
// disc still count twice.
TEST_F(PollTest, OnChangeFiresOncePerPollWithTheTimer) {
  Make();
  ChangeCounter counter;
  cd->OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
  mci.Expect("status cdaudio media present", "false");
  Poll();
  mci.Expect("status cdaudio media present", "false");
  Poll();
  EXPECT_EQ(counter.calls, 2);
  // The sender is the timer, not the player.
  EXPECT_EQ(counter.last, cd->pollTimer.get());
  // LoadDisc runs one poll of its own, which takes the count from 2 to 3.
  LoadDisc(2);
  EXPECT_EQ(counter.calls, 3);
  mci.Expect("status cdaudio media present", "true");  // idle: one query
  Poll();
  EXPECT_EQ(counter.calls, 4);
}

// The order is part of the test: presence, type of track 1, number of tracks, then one length per
// track. The words "true" and "audio" must count the same as the upper-case replies used in other
// tests.
TEST_F(PollTest, InsertedDiscIsReadInLowerCaseReplies) {
  Make();
  mci.Expect("status cdaudio media present", "true")
      .Expect("status cdaudio type track 1", "audio")
      .Expect("status cdaudio number of tracks", "3")
      .Expect("status cdaudio length track 1", "04:35:10")
      .Expect("status cdaudio length track 2", "00:07:74")
      .Expect("status cdaudio length track 3", "12:00:00");
  Poll();
  ASSERT_TRUE(cd->mediaPresent);
  EXPECT_EQ(cd->trackCount, 3);
  EXPECT_EQ(cd->currentTrack, 1);
  ASSERT_EQ(cd->tracks.size(), 3u);
  const struct {
    const char* title;
    // The total is minutes * 60 + seconds, so 04:35:10 gives 275. Frames are dropped and not
    // rounded: 00:07:74 stays at 7 seconds.
    int minutes, seconds, total;
  } want[] = {{"Track1", 4, 35, 275}, {"Track2", 0, 7, 7}, {"Track3", 12, 0, 720}};
  for (int i = 0; i < 3; ++i) {
    const TTrack& t = *cd->tracks[static_cast<std::size_t>(i)];
    EXPECT_EQ(t.title, want[i].title);
    EXPECT_EQ(t.minutes, want[i].minutes);
    EXPECT_EQ(t.seconds, want[i].seconds);
    EXPECT_EQ(t.totalSeconds, want[i].total);
    EXPECT_TRUE(t.selected);
    EXPECT_FALSE(t.played);
  }
  EXPECT_FALSE(cd->playing);
}

TEST_F(PollTest, TwoDigitTitles) {
  Make();
  LoadDisc(12);
  EXPECT_EQ(cd->tracks[11]->title, "Track12");
}

// Play is sent before any poll has seen the disc. The poll that then reads the table must not
// reset `playing`, although it fills in everything else about the disc.
TEST_F(PollTest, StartUpPlayKeepsPlayingWhileTheTableIsRead) {
  Make();
  mci.Expect(kTmsf).Expect("play cdaudio from 1");
  ASSERT_TRUE(cd->PlayFrom(1));
  LoadDisc(4);
  EXPECT_TRUE(cd->playing);
  EXPECT_EQ(cd->currentTrack, 1);
}

// Odd replies to a length query still give a sane, non-negative length.
struct LengthCase {
  const char* name;
  // A std::string, because the replies hold NUL bytes in the middle or at the end, and one has
  // none at all.
  std::string bytes;
  // Zero for a query that succeeded; with anything else the bytes must be ignored.
  unsigned result;
  int minutes, seconds;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class TrackLength : public CdFixture, public ::testing::WithParamInterface<LengthCase> {};

// Minutes come from characters 0 and 1 and seconds from characters 3 and 4, wherever the colons
// happen to be. ExpectRaw supplies the bytes as they are, so the player has to bound its own
// reading.
TEST_P(TrackLength, IsCutByPosition) {
  const LengthCase& c = GetParam();
  Make();
  mci.Expect("status cdaudio media present", "TRUE")
      .Expect("status cdaudio type track 1", "AUDIO")
      .Expect("status cdaudio number of tracks", "1")
      .ExpectRaw("status cdaudio length track 1", c.bytes, c.result);
  Poll();
  ASSERT_EQ(cd->tracks.size(), 1u);
  EXPECT_EQ(cd->tracks[0]->minutes, c.minutes);
  EXPECT_EQ(cd->tracks[0]->seconds, c.seconds);
  // Seconds above 59 are not carried: 99 and 99 give 99 * 60 + 99 = 6039.
  EXPECT_EQ(cd->tracks[0]->totalSeconds, c.minutes * 60 + c.seconds);
}

// The explicit lengths keep the NUL bytes, which a plain literal would lose. In Misaligned,
// "4:35:00" has "4:" at 0 and "5:" at 3, hence 4 and 5. Negative parts become 0. NoTerminator must
// stop after two digits for each part. FailedQuery carries a well-formed text, yet its result of
// 263 makes the length 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackLength,
    ::testing::Values(LengthCase{"Normal", std::string("04:35:10\0", 9), 0, 4, 35},
                      LengthCase{"Empty", std::string("\0", 1), 0, 0, 0},
                      LengthCase{"OneDigit", std::string("7\0", 2), 0, 7, 0},
                      LengthCase{"ShortThenJunk", std::string("5\0x:59:00", 9), 0, 5, 0},
                      LengthCase{"Letters", std::string("ab:cd:ef\0", 9), 0, 0, 0},
                      LengthCase{"Negative", std::string("-1:-5:00\0", 9), 0, 0, 0},
                      LengthCase{"Misaligned", std::string("4:35:00\0", 8), 0, 4, 5},
                      LengthCase{"NoTerminator", std::string(64, '9'), 0, 99, 99},
                      LengthCase{"FailedQuery", std::string("04:35:10\0", 9), 263, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A track count the table cannot hold leaves no disc, and the question comes again.
class BadTrackCount : public CdFixture,
                      public ::testing::WithParamInterface<std::pair<std::string, unsigned>> {};

// No length query is scripted, so the poll must give up right after the count. The next poll
// starts again from the presence question, which LoadDisc then answers with a usable disc.
TEST_P(BadTrackCount, LeavesNoDiscAndAsksAgain) {
  Make();
  ChangeCounter counter;
  cd->OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
  mci.Expect("status cdaudio media present", "TRUE")
      .Expect("status cdaudio type track 1", "AUDIO")
      .Expect("status cdaudio number of tracks", GetParam().first, GetParam().second);
  Poll();
  EXPECT_FALSE(cd->mediaPresent);
  EXPECT_EQ(cd->trackCount, -1);
  EXPECT_EQ(cd->currentTrack, -1);
  EXPECT_TRUE(cd->tracks.empty());
  // OnChange still fires for a poll that turned the disc down.
  EXPECT_EQ(counter.calls, 1);
  LoadDisc(2);
  EXPECT_EQ(cd->currentTrack, 1);
}

// 100 is one more than the largest count accepted, and 99999999999 does not fit a 32-bit int. The
// last pair has a usable number in a failed query, which must not be believed.
INSTANTIATE_TEST_SUITE_P(Table, BadTrackCount,
                         ::testing::Values(std::pair<std::string, unsigned>{"0", 0},
                                           std::pair<std::string, unsigned>{"", 0},
                                           std::pair<std::string, unsigned>{"abc", 0},
                                           std::pair<std::string, unsigned>{"-4", 0},
                                           std::pair<std::string, unsigned>{"100", 0},
                                           std::pair<std::string, unsigned>{"99999999999", 0},
                                           std::pair<std::string, unsigned>{"12", 263}));

// Leading blanks, a plus sign and trailing text are all passed over, leaving 2. The two length
// queries show that the number is really used to read the table.
TEST_F(PollTest, TrackCountReadLikeAtoi) {
  Make();
  mci.Expect("status cdaudio media present", "TRUE")
      .Expect("status cdaudio type track 1", "AUDIO")
      .Expect("status cdaudio number of tracks", " \t+2 tracks")
      .Expect("status cdaudio length track 1", "01:00:00")
      .Expect("status cdaudio length track 2", "02:00:00");
  Poll();
  EXPECT_EQ(cd->trackCount, 2);
}

// The upper limit: 99 is read in full, while BadTrackCount turns 100 down.
TEST_F(PollTest, NinetyNineTracksAreRead) {
  Make();
  LoadDisc(99);
  EXPECT_EQ(cd->tracks[98]->title, "Track99");
}

// A disc whose first track is not audio ends the poll after two commands. Nothing is remembered
// about it, so each poll asks both questions again.
TEST_F(PollTest, DataDiscIsAskedAboutEverySecond) {
  Make();
  for (int i = 0; i < 3; ++i) {
    mci.Expect("status cdaudio media present", "TRUE")
        .Expect("status cdaudio type track 1", "other");
    Poll();
    EXPECT_FALSE(cd->mediaPresent);
  }
}

// Word replies that are not exactly the word, or that come from a failed query, never match.
struct WordCase {
  const char* name;
  // A whole script per case, because the poll can break off at the first question or at the
  // second.
  std::vector<FakeMci::Step> script;
};
void PrintTo(const WordCase& c, std::ostream* os) {
  *os << c.name;
}

class NoDiscWord : public CdFixture, public ::testing::WithParamInterface<WordCase> {};

// Each script ends at the reply that must not match. A player that accepted it would go on to a
// command that is not scripted.
TEST_P(NoDiscWord, LeavesTheDiscAbsent) {
  Make();
  for (const auto& s : GetParam().script) mci.Expect(s.command, s.reply, s.result);
  Poll();
  EXPECT_FALSE(cd->mediaPresent);
  EXPECT_EQ(cd->trackCount, -1);
}

// One reply is a character too long and one a character too short, so a comparison of just the
// common part would let one of them through. The failed queries carry the right word and are
// refused for their result alone.
INSTANTIATE_TEST_SUITE_P(
    Table, NoDiscWord,
    ::testing::Values(WordCase{"ExtraCharacter", {{"status cdaudio media present", "TRUE "}}},
                      WordCase{"Prefix", {{"status cdaudio media present", "TRU"}}},
                      WordCase{"FailedPresentQuery",
                               {{"status cdaudio media present", "TRUE", 263}}},
                      WordCase{"FailedTypeQuery",
                               {{"status cdaudio media present", "true"},
                                {"status cdaudio type track 1", "AUDIO", 263}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollTest, StaleReplyOfAnEarlierQueryIsNotReused) {
  Make();
  // A driver that fails without writing: the buffer still holds the last successful reply.
  mci.Expect("status cdaudio media present", "true");
  mci.Expect("status cdaudio type track 1", "", 263);
  Poll();
  EXPECT_FALSE(cd->mediaPresent);
  // If "true" were still here, a later comparison could take it for the answer to another
  // question.
  EXPECT_STREQ(cd->replyText, "");
}

// What belongs to the disc is cleared: table, numbers, playing and paused. What the user chose,
// the three modes, stays. The selection goes with the table, because it is kept in the tracks.
TEST_F(PollTest, EjectDuringPlayForgetsTheDiscButKeepsTheModes) {
  Make();
  LoadDisc(5);
  cd->repeat = cd->shuffle = cd->selectedOnly = true;
  // Set directly, so no play or pause commands have to be scripted.
  cd->playing = cd->paused = true;
  cd->currentTrack = 3;
  mci.Expect("status cdaudio media present", "false");
  Poll();
  EXPECT_FALSE(cd->mediaPresent || cd->playing || cd->paused);
  EXPECT_EQ(cd->trackCount, -1);
  EXPECT_EQ(cd->currentTrack, -1);
  EXPECT_TRUE(cd->tracks.empty());
  EXPECT_TRUE(cd->repeat && cd->shuffle && cd->selectedOnly);
  // A new disc has every track selected again.
  LoadDisc(2);
  EXPECT_TRUE(cd->tracks[0]->selected && cd->tracks[1]->selected);
}

// One query per poll is all the script allows. In the second poll `playing` is true as well, so
// `paused` alone must hold back the mode and track questions.
TEST_F(PollTest, IdleOrPausedAsksOnlyForTheDisc) {
  Make();
  LoadDisc(4);
  mci.Expect("status cdaudio media present", "TRUE");
  Poll();
  cd->playing = cd->paused = true;
  mci.Expect("status cdaudio media present", "TRUE");
  Poll();
}

// The play rules: a poll while playing, driven by the drive's mode and current track.
struct RuleCase {
  const char* name;
  int tracks;
  std::set<int> selected;  // empty: all; {0}: none
  bool selectedOnly;
  bool repeat;
  // The track the player believes in before the poll; `reported` is the one the drive names. A
  // difference between the two is what marks the end of a track.
  int current;
  const char* mode;
  const char* reported;
  // Commands listed here belong to the end of the disc, which the mode reveals before the track is
  // asked for.
  std::vector<std::string> afterMode;   // sent between the mode and the track query
  std::vector<std::string> afterTrack;  // sent after the track query
  // The track expected after the poll. It can differ from `reported` when a rule sends the drive
  // elsewhere.
  int expectCurrent;
  bool expectPlaying;
  bool asksTrack = true;  // a restarted disc end needs no track query
};
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayRule : public CdFixture, public ::testing::WithParamInterface<RuleCase> {};

// The script is built in the order of the poll itself: presence, mode, what follows the mode,
// track, what follows the track. A command that is right but sent in the wrong half therefore
// fails too.
TEST_P(PlayRule, Applies) {
  const RuleCase& c = GetParam();
  Make();
  LoadDisc(c.tracks);
  // An empty set leaves all tracks selected, as the disc was loaded. {0} clears every mark, and
  // since 0 is no track number none is set again.
  if (!c.selected.empty()) {
    SelectOnly({});
    for (int n : c.selected)
      if (n >= 1) cd->tracks[static_cast<std::size_t>(n - 1)]->selected = true;
  }
  // Written after SelectOnly, so that the flag of the case is the one in force.
  cd->selectedOnly = c.selectedOnly;
  cd->repeat = c.repeat;
  cd->currentTrack = c.current;
  cd->playing = true;
  mci.Expect("status cdaudio media present", "TRUE").Expect("status cdaudio mode", c.mode);
  for (const auto& s : c.afterMode) mci.Expect(s);
  // When skipped, a track query would be an unexpected command.
  if (c.asksTrack) mci.Expect("status cdaudio current track", c.reported);
  for (const auto& s : c.afterTrack) mci.Expect(s);
  Poll();
  EXPECT_EQ(cd->currentTrack, c.expectCurrent);
  EXPECT_EQ(cd->playing, c.expectPlaying);
  EXPECT_FALSE(cd->paused);
  EXPECT_TRUE(cd->mediaPresent);
}

const std::vector<std::string> kPlay1 = {kTmsf, "play cdaudio from 1"};
// The pair of commands for one start: PlayOf(6) is the time format followed by "play cdaudio from
// 6".
std::vector<std::string> PlayOf(int n) {
  return {kTmsf, "play cdaudio from " + std::to_string(n)};
}

// Worked cases with {2, 6} selected: after 2 the drive reaches 3, and the next selected track is
// 6. After 6 it reaches 7, where repeat goes round to 2 and otherwise play stops with 6 still
// current. With nothing selected and repeat on, reaching 4 ends on 3, once round the disc;
// reaching 1 likewise ends on 8. DiscEndRepeatOn restarts before the track query, whose answer of
// 1 then agrees with the player, so nothing more is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayRule,
    ::testing::Values(
        RuleCase{"FollowsTheDrive", 10, {}, false, false, 3, "playing", "4", {}, {}, 4, true},
        RuleCase{"SameTrackNothing", 10, {}, false, false, 3, "playing", "3", {}, {}, 3, true},
        RuleCase{"DiscEndRepeatOff", 10, {}, false, false, 10, "stopped", "10", {}, {}, 10, true},
        RuleCase{"DiscEndRepeatOn", 10, {}, false, true, 10, "stopped", "1", kPlay1, {}, 1, true},
        RuleCase{"DiscEndUpperCase", 10, {}, false, true, 10, "STOPPED", "1", kPlay1, {}, 1, true},
        RuleCase{
            "DiscEndExtraCharacter", 10, {}, false, true, 10, "stopped.", "10", {}, {}, 10, true},
        RuleCase{"FollowsWithRepeat", 10, {}, false, true, 3, "playing", "4", {}, {}, 4, true},
        // An unselected track 1 is not played through: the walk starts there instead.
        RuleCase{"DiscEndSelectedOnlyRestartsAtFirstSelected",
                 8,
                 {2, 6},
                 true,
                 true,
                 6,
                 "stopped",
                 "",
                 PlayOf(2),
                 {},
                 2,
                 true,
                 false},
        RuleCase{"DiscEndSelectedOnlyTrack1Selected",
                 8,
                 {1, 5},
                 true,
                 true,
                 8,
                 "stopped",
                 "",
                 kPlay1,
                 {},
                 1,
                 true,
                 false},
        RuleCase{"DiscEndSelectedOnlyNothingSelected",
                 8,
                 {0},
                 true,
                 true,
                 8,
                 "stopped",
                 "",
                 PlayOf(8),
                 {},
                 8,
                 true,
                 false},
        RuleCase{"DiscEndSelectedOnlyRepeatOff",
                 8,
                 {2, 6},
                 true,
                 false,
                 6,
                 "stopped",
                 "6",
                 {},
                 {},
                 6,
                 true},
        RuleCase{"SelectedSkipsAhead",
                 8,
                 {2, 6},
                 true,
                 false,
                 2,
                 "playing",
                 "3",
                 {},
                 PlayOf(6),
                 6,
                 true},
        RuleCase{"SelectedLastStops",
                 8,
                 {2, 6},
                 true,
                 false,
                 6,
                 "playing",
                 "7",
                 {},
                 {"stop cdaudio"},
                 6,
                 false},
        RuleCase{"SelectedLastWrapsWithRepeat",
                 8,
                 {2, 6},
                 true,
                 true,
                 6,
                 "playing",
                 "7",
                 {},
                 PlayOf(2),
                 2,
                 true},
        RuleCase{
            "OnlySelectedAgain", 8, {4}, true, true, 4, "playing", "5", {}, PlayOf(4), 4, true},
        RuleCase{"OnlySelectedRepeatOffStops",
                 8,
                 {4},
                 true,
                 false,
                 4,
                 "playing",
                 "5",
                 {},
                 {"stop cdaudio"},
                 4,
                 false},
        RuleCase{"SelectedTrackReachedRestarts",
                 8,
                 {},
                 true,
                 false,
                 2,
                 "playing",
                 "3",
                 {},
                 PlayOf(3),
                 3,
                 true},
        RuleCase{"NothingSelectedRepeatEndsOnPredecessor",
                 8,
                 {0},
                 true,
                 true,
                 3,
                 "playing",
                 "4",
                 {},
                 PlayOf(3),
                 3,
                 true},
        RuleCase{"BackAtTrack1Selected",
                 8,
                 {2, 6},
                 true,
                 true,
                 8,
                 "playing",
                 "1",
                 {},
                 PlayOf(2),
                 2,
                 true},
        RuleCase{"BackAtTrack1NothingSelectedRepeat",
                 8,
                 {0},
                 true,
                 true,
                 5,
                 "playing",
                 "1",
                 {},
                 PlayOf(8),
                 8,
                 true},
        RuleCase{"BackAtTrack1NothingSelected",
                 8,
                 {0},
                 true,
                 false,
                 5,
                 "playing",
                 "1",
                 {},
                 {"stop cdaudio"},
                 8,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A current-track reply that names no track of the table is passed over.
struct StrayCase {
  const char* name;
  const char* reply;
  // Makes the last case: "4" would be a proper track, but the query failed.
  unsigned result;
};
void PrintTo(const StrayCase& c, std::ostream* os) {
  *os << c.name;
}

class StrayTrack : public CdFixture, public ::testing::WithParamInterface<StrayCase> {};

// The drive's answer differs from track 3 each time, yet it must not pass for a track end. No play
// or stop is scripted, so acting on it would fail.
TEST_P(StrayTrack, LeavesTheCurrentTrack) {
  Make();
  LoadDisc(8);
  // The first pass runs with shuffle and the second with selectedOnly, because each has its own
  // rule for a track end.
  for (bool selectedOnly : {false, true}) {
    cd->selectedOnly = selectedOnly;
    cd->shuffle = !selectedOnly;
    cd->currentTrack = 3;
    cd->playing = true;
    mci.Expect("status cdaudio media present", "TRUE")
        .Expect("status cdaudio mode", "playing")
        .Expect("status cdaudio current track", GetParam().reply, GetParam().result);
    Poll();
    EXPECT_EQ(cd->currentTrack, 3);
    EXPECT_TRUE(cd->playing);
  }
}

// The disc has 8 tracks, so 9 is the first number past the table. Huge does not fit a 32-bit int
// and must not wrap round to a number that does.
INSTANTIATE_TEST_SUITE_P(Table, StrayTrack,
                         ::testing::Values(StrayCase{"Zero", "0", 0}, StrayCase{"Past", "9", 0},
                                           StrayCase{"Negative", "-2", 0},
                                           StrayCase{"Empty", "", 0},
                                           StrayCase{"Garbage", "abc", 0},
                                           StrayCase{"Huge", "99999999999999", 0},
                                           StrayCase{"FailedQuery", "4", 263}),
                         [](const auto& info) { return std::string(info.param.name); });

// Repeat is on and the last track is current, so believing this "stopped" would restart the disc
// at track 1. The script expects the ordinary track query instead.
TEST_F(PollTest, FailedModeQueryIsNotADiscEnd) {
  Make();
  LoadDisc(4);
  cd->repeat = true;
  cd->currentTrack = 4;
  cd->playing = true;
  mci.Expect("status cdaudio media present", "TRUE")
      .Expect("status cdaudio mode", "stopped", 263)
      .Expect("status cdaudio current track", "4");
  Poll();
  EXPECT_EQ(cd->currentTrack, 4);
}

// Shuffle rules: the picks are random, so the play command is matched by prefix and checked.
class ShufflePoll : public CdFixture {
 protected:
  // Puts the player in the middle of a shuffled track without sending a play. `current` counts
  // from 1.
  void Start(int tracks, int current) {
    Make();
    LoadDisc(tracks);
    cd->shuffle = true;
    cd->currentTrack = current;
    cd->playing = true;
    // The track being heard counts as used; without the mark it could be picked a second time in
    // the same cycle.
    cd->tracks[static_cast<std::size_t>(current - 1)]->played = true;
  }
  // One poll in which the drive has run on into track n. It has to differ from currentTrack, or
  // the poll sees no track end and sends nothing from `after`.
  void DriveMovesInto(int n, std::vector<std::string> after) {
    mci.Expect("status cdaudio media present", "TRUE")
        .Expect("status cdaudio mode", "playing")
        .Expect("status cdaudio current track", std::to_string(n));
    for (auto& s : after) mci.Expect(s);
    Poll();
    // Checks that the whole script was used, so a play or stop that was left out fails here and
    // not at some later poll.
    ASSERT_TRUE(mci.Done());
  }
  // No track query follows "stopped" here: under shuffle the end of the disc is dealt with
  // completely by the pick or the stop.
  void DiscEnds(std::vector<std::string> after) {
    mci.Expect("status cdaudio media present", "TRUE").Expect("status cdaudio mode", "stopped");
    for (auto& s : after) mci.Expect(s);
    Poll();
    ASSERT_TRUE(mci.Done());
  }
  // Each bool adds 0 or 1.
  int Played() {
    int n = 0;
    for (auto& t : cd->tracks) n += t->played;
    return n;
  }
};

TEST_F(ShufflePoll, PlaysEveryTrackOncePerCycleThenStops) {
  Start(5, 2);
  std::set<int> heard = {2};
  // Track 2 is already used, so four picks complete the cycle of five.
  for (int i = 0; i < 4; ++i) {
    // The next track in disc order, with the last one wrapping to the first: 2 gives 3, and 5
    // gives 1. That is where a drive left alone would go.
    DriveMovesInto(cd->currentTrack % 5 + 1, {kTmsf, "play cdaudio from *"});
    // The wildcard let any number pass, so the one really sent is compared with the track the
    // player now holds.
    EXPECT_EQ(mci.commands.back(), "play cdaudio from " + std::to_string(cd->currentTrack));
    // insert().second is false for a number already in the set.
    EXPECT_TRUE(heard.insert(cd->currentTrack).second) << cd->currentTrack << " twice";
    EXPECT_TRUE(cd->playing);
  }
  EXPECT_EQ(heard.size(), 5u);
  // Exhausted with repeat off: stop, and a track of the next cycle waits, marked.
  DriveMovesInto(cd->currentTrack % 5 + 1, {"stop cdaudio"});
  EXPECT_FALSE(cd->playing);
  EXPECT_GE(cd->currentTrack, 1);
  EXPECT_LE(cd->currentTrack, 5);
  // Down from five marks to one: the old cycle was cleared before the waiting track was picked and
  // marked.
  EXPECT_EQ(Played(), 1);
  EXPECT_TRUE(cd->tracks[static_cast<std::size_t>(cd->currentTrack - 1)]->played);
}

// With all three tracks marked, the first track end already needs a new cycle. Repeat makes the
// player start the new pick at once, with no stop in between.
TEST_F(ShufflePoll, RepeatStartsTheNextCycleSeamlessly) {
  Start(3, 1);
  cd->repeat = true;
  for (auto& t : cd->tracks) t->played = true;
  DriveMovesInto(cd->currentTrack % 3 + 1, {kTmsf, "play cdaudio from *"});
  EXPECT_TRUE(cd->playing);
  EXPECT_EQ(Played(), 1);
  EXPECT_EQ(mci.commands.back(), "play cdaudio from " + std::to_string(cd->currentTrack));
}

// The last track's end is a shuffled track's end like any other, with or without repeat.
TEST_F(ShufflePoll, DiscEndPlaysTheNextPick) {
  for (bool repeat : {false, true}) {
    Start(5, 5);
    cd->repeat = repeat;
    DiscEnds({kTmsf, "play cdaudio from *"});
    // Track 5 was marked by Start, so it cannot be the pick while others are unused.
    EXPECT_NE(cd->currentTrack, 5);
    EXPECT_EQ(mci.commands.back(), "play cdaudio from " + std::to_string(cd->currentTrack));
    EXPECT_TRUE(cd->playing);
    // The track that ended and the one just picked.
    EXPECT_EQ(Played(), 2);
    // Destroying the player sends these two commands, so they are queued before the reset. The
    // next pass builds a new player in Start.
    mci.Expect("stop cdaudio").Expect("close cdaudio");
    cd.reset();
  }
}

// The same used-up cycle twice. Without repeat the disc end stops the player, with repeat it plays
// on, and both times the marks start afresh with the new pick alone.
TEST_F(ShufflePoll, DiscEndWithTheCycleUsedUp) {
  Start(3, 3);
  for (auto& t : cd->tracks) t->played = true;
  DiscEnds({"stop cdaudio"});
  EXPECT_FALSE(cd->playing);
  EXPECT_EQ(Played(), 1);
  cd->repeat = true;
  // The first half left the player stopped, so its state is put back by hand.
  cd->playing = true;
  for (auto& t : cd->tracks) t->played = true;
  DiscEnds({kTmsf, "play cdaudio from *"});
  EXPECT_TRUE(cd->playing);
  EXPECT_EQ(Played(), 1);
}

// Start marked track 2 as played and 1, 3, 4 and 6 are not selected. That leaves 5 as the one
// possible pick, so the script can name it exactly.
TEST_F(ShufflePoll, ShuffleWinsOverSelectedOnlyAndHonoursTheSelection) {
  Start(6, 2);
  cd->selectedOnly = true;
  SelectOnly({2, 5});
  DriveMovesInto(3, {kTmsf, "play cdaudio from 5"});
  EXPECT_EQ(cd->currentTrack, 5);
}

// With no track to pick, the player keeps the number the drive has reached, 3, and does not go
// back to 2.
TEST_F(ShufflePoll, NothingEligibleStopsOnTheTrackReached) {
  Start(6, 2);
  cd->selectedOnly = true;
  SelectOnly({});
  DriveMovesInto(3, {"stop cdaudio"});
  EXPECT_EQ(cd->currentTrack, 3);
  EXPECT_FALSE(cd->playing);
}

// A play that fails inside a poll opens its box; the box's loop keeps ticking the timer.
TEST_F(PollTest, NoPollRunsInsideAnEarlierPollsErrorBox) {
  Make();
  LoadDisc(4);
  ChangeCounter counter;
  cd->OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
  cd->repeat = true;
  cd->currentTrack = 4;
  cd->playing = true;
  // The text the device gives for error 5, which the play below returns. The box must show it
  // unchanged.
  mci.errors[5] = "The drive is not ready.";
  int nestedTicks = 0;
  // Stands in for the message loop of a real box, in which timer messages are still delivered
  // while the box is open.
  SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned buttons) {
    boxes.push_back({text, caption, buttons});
    for (int i = 0; i < 5; ++i) {
      ++nestedTicks;
      cd->pollTimer->Fire();  // the strict script fails if any of these sends a command
    }
    return IDOK;
  });
  // The failed restart does not end the poll: after the box it goes on to the track query, as it
  // would if no restart had been tried.
  mci.Expect("status cdaudio media present", "TRUE")
      .Expect("status cdaudio mode", "stopped")
      .Expect(kTmsf)
      .Expect("play cdaudio from 1", "", 5)
      .Expect("status cdaudio current track", "4");
  Poll();
  EXPECT_EQ(nestedTicks, 5);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The drive is not ready.");
  // The five ticks inside the box neither poll nor fire OnChange; the one call comes from the
  // outer poll.
  EXPECT_EQ(counter.calls, 1);
  // The failed restart changed nothing; the drive's track 4 is followed as usual.
  EXPECT_EQ(cd->currentTrack, 4);
  EXPECT_TRUE(cd->playing);
  // Once the box is closed the next poll runs again (and applies the same rule).
  SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned buttons) {
    boxes.push_back({text, caption, buttons});
    return IDOK;
  });
  // The player is still playing with repeat on, so the same disc end leads to the same restart.
  // This time it works and the drive reports track 1.
  mci.Expect("status cdaudio media present", "TRUE")
      .Expect("status cdaudio mode", "stopped")
      .Expect(kTmsf)
      .Expect("play cdaudio from 1")
      .Expect("status cdaudio current track", "1");
  Poll();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(counter.calls, 2);
}

// The bar on nested polls has to be lifted even when a poll is left by an exception. Otherwise the
// last poll here would send nothing and its query would stay unused.
TEST_F(PollTest, AnErrorEscapingAPollDoesNotEndThePolls) {
  Make();
  mci.onCommand = [](const std::string&) { throw std::runtime_error("device gone"); };
  EXPECT_THROW(Poll(), std::runtime_error);
  // Must go before the next poll, or its first command would throw as well.
  mci.onCommand = nullptr;
  mci.Expect("status cdaudio media present", "false");
  Poll();
}

// Here the box belongs to a command and not to a poll, so the tick inside it does run. By the time
// PlayCurrent gets control back, the track it was asked to play no longer exists.
TEST_F(PollTest, DiscRemovedWhileACommandsErrorBoxIsOpen) {
  Make();
  LoadDisc(4);
  cd->currentTrack = 2;
  SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned buttons) {
    boxes.push_back({text, caption, buttons});
    // Queued from inside the box, because this query comes after the play that failed.
    mci.Expect("status cdaudio media present", "false");
    cd->pollTimer->Fire();  // polls go on inside a command's box
    return IDOK;
  });
  mci.Expect(kTmsf).Expect("play cdaudio from 2", "", 5);
  EXPECT_FALSE(cd->PlayCurrent());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(cd->tracks.empty());
  // The command must not put its track number 2 back once the poll has cleared it.
  EXPECT_EQ(cd->currentTrack, -1);
}

}  // namespace
