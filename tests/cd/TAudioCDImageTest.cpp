// SPDX-License-Identifier: GPL-3.0-or-later
// TAudioCD end to end: the real "cdaudio" device over a generated image, played silently by a
// manual clock, polled once per second of disc time.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/cd/CdFixture.h"
#include "tests/cd/CdImageRig.h"

namespace {

// Runs the player against an eight-track image and checks what it plays, reports and forgets. Each
// test gets a new rig whose first tick has already read the disc; it then sets mode flags on the
// player, starts a track and moves the clock on with rig->Second(). Results are read from the
// player's public fields and from the list of track starts that rig->mci has recorded. The waiting
// helpers all take a limit in seconds, so a player that does not stop or start as expected fails a
// check instead of looping for good.
constexpr int kTracks = 8;
constexpr int kSeconds = 3;  // every track

class Image : public ::testing::Test {
 protected:
  void SetUp() override {
    rig = std::make_unique<CdImageRig>(kTracks, kSeconds);
    ASSERT_TRUE(rig->cd) << rig->Error();
    // Borrowed: the rig owns the player, so this pointer is good only while `rig` lives.
    cd = rig->cd.get();
    rig->Tick();  // the first poll finds the disc and reads its table
    ASSERT_TRUE(cd->mediaPresent);
    ASSERT_EQ(cd->trackCount, kTracks);
  }

  // Track numbers count from 1, so {2, 6} sets tracks[1] and tracks[5]. The table must have been
  // read and each number must lie in it, since the index is not checked.
  void SelectOnly(std::initializer_list<int> selected) {
    for (auto& t : cd->tracks) t->selected = false;
    for (int n : selected) cd->tracks[static_cast<std::size_t>(n - 1)]->selected = true;
    cd->selectedOnly = true;
  }

  // PlayCurrent takes its track from currentTrack, so that is set first. A failed ASSERT here
  // leaves Start but not the calling test.
  void Start(int track) {
    cd->currentTrack = track;
    ASSERT_TRUE(cd->PlayCurrent());
  }

  // Plays on, a poll per second, until the player stops or `seconds` have passed.
  void RunUntilStopped(int seconds) {
    for (int i = 0; i < seconds && cd->playing; ++i) rig->Second();
  }

  // Plays on until `plays` track starts have been sent or `seconds` have passed.
  void RunUntilPlays(std::size_t plays, int seconds) {
    // The count includes the play sent by Start, so a target of 4 waits for three more.
    for (int i = 0; i < seconds && rig->mci->TrackPlays().size() < plays; ++i) rig->Second();
  }

  std::unique_ptr<CdImageRig> rig;
  TAudioCD* cd = nullptr;
};

TEST_F(Image, TableOfTheImage) {
  for (int i = 0; i < kTracks; ++i) {
    const TTrack& t = *cd->tracks[static_cast<std::size_t>(i)];
    EXPECT_EQ(t.title, "Track" + std::to_string(i + 1));
    EXPECT_EQ(t.totalSeconds, kSeconds);
  }
  EXPECT_EQ(cd->currentTrack, 1);
}

TEST_F(Image, NoModeFollowsTheDriveAndStaysSetAtTheEnd) {
  // Tracks 6 to 8 last 9 seconds. The first 7 end inside track 8, and the two single seconds below
  // reach the end of the disc.
  Start(6);
  RunUntilStopped(2 * kSeconds + 1);
  EXPECT_EQ(cd->currentTrack, 8);
  rig->Second();
  rig->Second();
  // One start for three tracks: the drive ran into 7 and 8 by itself and the player only followed.
  EXPECT_EQ(rig->mci->TrackPlays(), std::vector<int>{6});
  EXPECT_TRUE(cd->playing);  // the disc has ended; nothing restarts it without repeat
}

TEST_F(Image, SelectedTracksPlayInTurnThenStop) {
  SelectOnly({2, 6});
  Start(2);
  // Two tracks need about 6 seconds; 30 is just a ceiling.
  RunUntilStopped(30);
  EXPECT_EQ(rig->mci->TrackPlays(), (std::vector<int>{2, 6}));
  EXPECT_FALSE(cd->playing);
  EXPECT_EQ(cd->currentTrack, 6);
}

TEST_F(Image, SelectedTracksWithRepeatComeRound) {
  SelectOnly({2, 6});
  cd->repeat = true;
  Start(2);
  RunUntilPlays(4, 40);
  EXPECT_EQ(rig->mci->TrackPlays(), (std::vector<int>{2, 6, 2, 6}));
  EXPECT_TRUE(cd->playing);
}

TEST_F(Image, OnlySelectedTrackWithRepeatPlaysAgain) {
  SelectOnly({4});
  cd->repeat = true;
  Start(4);
  RunUntilPlays(3, 20);
  EXPECT_EQ(rig->mci->TrackPlays(), (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(cd->currentTrack, 4);
}

TEST_F(Image, RepeatRestartsAtTrack1AfterTheLast) {
  cd->repeat = true;
  Start(7);
  // Tracks 7 and 8 take 6 seconds, which leaves 2 for a poll to notice the end and restart.
  RunUntilPlays(2, 2 * kSeconds + 2);
  EXPECT_EQ(rig->mci->TrackPlays(), (std::vector<int>{7, 1}));
  EXPECT_EQ(cd->currentTrack, 1);
  // Then it plays on through the disc again, following the drive.
  for (int i = 0; i < kSeconds; ++i) rig->Second();
  EXPECT_EQ(cd->currentTrack, 2);
  // Still two starts, so track 2 was reached without a command.
  EXPECT_EQ(rig->mci->TrackPlays().size(), 2u);
}

TEST_F(Image, ShufflePlaysEveryTrackOnceThenStops) {
  cd->shuffle = true;
  Start(1);
  RunUntilStopped(kTracks * kSeconds + 10);
  const std::vector<int> plays = rig->mci->TrackPlays();
  ASSERT_EQ(plays.size(), static_cast<std::size_t>(kTracks));
  // Eight plays and eight different numbers together rule out a repeat within the cycle.
  EXPECT_EQ(std::set<int>(plays.begin(), plays.end()).size(), static_cast<std::size_t>(kTracks));
  EXPECT_FALSE(cd->playing);
  // The next cycle's first track waits, marked.
  EXPECT_GE(cd->currentTrack, 1);
  EXPECT_LE(cd->currentTrack, kTracks);
  EXPECT_TRUE(cd->tracks[static_cast<std::size_t>(cd->currentTrack - 1)]->played);
}

TEST_F(Image, ShuffleWithRepeatPlaysEveryTrackOncePerCycle) {
  cd->shuffle = true;
  cd->repeat = true;
  Start(1);
  // 24 starts need about 72 seconds of disc time; the limit is 96.
  RunUntilPlays(3 * kTracks, 4 * kTracks * kSeconds);
  const std::vector<int> plays = rig->mci->TrackPlays();
  ASSERT_EQ(plays.size(), static_cast<std::size_t>(3 * kTracks));
  for (int cycle = 0; cycle < 3; ++cycle) {
    // Cycle 1, for example, takes plays[8] up to but not including plays[16].
    const std::set<int> tracks(plays.begin() + cycle * kTracks,
                               plays.begin() + (cycle + 1) * kTracks);
    EXPECT_EQ(tracks.size(), static_cast<std::size_t>(kTracks)) << "cycle " << cycle;
  }
  EXPECT_TRUE(cd->playing);
}

TEST_F(Image, DiscRemovedMidPlayClearsTheDiscButNotTheModes) {
  cd->repeat = cd->shuffle = true;
  SelectOnly({3, 5});
  Start(3);
  rig->Second();
  // The drive is opened behind the player's back, so it learns of the removal from the next tick.
  ASSERT_TRUE(rig->drive->Eject());
  rig->Tick();
  EXPECT_FALSE(cd->mediaPresent || cd->playing || cd->paused);
  EXPECT_EQ(cd->trackCount, -1);
  EXPECT_EQ(cd->currentTrack, -1);
  EXPECT_TRUE(cd->tracks.empty());
  EXPECT_TRUE(cd->repeat && cd->shuffle && cd->selectedOnly);
  // The disc back in: a fresh table, every track selected again.
  ASSERT_TRUE(rig->drive->CloseTray());
  rig->Tick();
  ASSERT_TRUE(cd->mediaPresent);
  EXPECT_EQ(cd->trackCount, kTracks);
  for (auto& t : cd->tracks) EXPECT_TRUE(t->selected);
}

TEST_F(Image, DoorOpensAndClosesThroughTheDevice) {
  cd->ToggleDoor();
  EXPECT_TRUE(rig->drive->DoorOpen());
  // The drive's door moves at once, but mediaPresent follows at the next poll.
  rig->Tick();
  EXPECT_FALSE(cd->mediaPresent);
  cd->ToggleDoor();
  EXPECT_FALSE(rig->drive->DoorOpen());
  rig->Tick();
  EXPECT_TRUE(cd->mediaPresent);
}

TEST_F(Image, PositionAndSeekOnTheDevice) {
  Start(2);
  rig->Second();
  rig->Second();
  char minutes[3], seconds[3];
  int position = -1;
  cd->GetPosition(minutes, seconds, position);
  EXPECT_STREQ(minutes, "00");
  EXPECT_STREQ(seconds, "02");
  // 2 of 3 seconds as a percentage is 200 / 3, cut to 66.
  EXPECT_EQ(position, 66);
  // Goes back to the start of track 2, not of the disc. No second passes before the position is
  // read again.
  cd->SeekTo(0);
  cd->GetPosition(minutes, seconds, position);
  EXPECT_STREQ(seconds, "00");
  EXPECT_EQ(position, 0);
  EXPECT_EQ(cd->currentTrack, 2);
}

TEST_F(Image, PauseAndResumeOnTheDevice) {
  Start(1);
  cd->Pause();
  rig->Second();
  rig->Second();
  char minutes[3], seconds[3];
  int position = -1;
  cd->GetPosition(minutes, seconds, position);
  EXPECT_STREQ(seconds, "00");
  // The same call resumes. The two seconds spent paused do not count, so one more second reads
  // "01".
  cd->Pause();
  rig->Second();
  cd->GetPosition(minutes, seconds, position);
  EXPECT_STREQ(seconds, "01");
}

TEST_F(Image, PlayWithNoDiscShowsTheDevicesError) {
  std::vector<std::string> texts;
  SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned) {
    EXPECT_EQ(caption, "Error");
    texts.push_back(text);
    return IDOK;
  });
  ASSERT_TRUE(rig->drive->Eject());
  EXPECT_FALSE(cd->PlayFrom(1));
  // The lambda above holds `texts` by reference, so it is replaced before that vector goes out of
  // scope.
  SetMessageBoxHook(FailingBoxHook());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FALSE(texts[0].empty());
  EXPECT_FALSE(cd->playing);
}

}  // namespace
