// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "MciRig.h"

namespace {

// Drives CD playback through the text commands a player sends and checks the replies. The fixture
// opens a three-track disc and switches to tmsf; a test then sends commands, lets a counted number
// of sectors play, and reads back mode, track and position. With 75 sectors to the second, the
// expected positions are exact to the frame. The later tests also change the door or the disc
// directly, send a status query and then look at the engine's state.
constexpr int kTrack1 = (4 * 60 + 35) * 75 + 40;
constexpr int kTrack2 = 3 * 60 * 75;
constexpr int kTrack3 = 30 * 75 + 10;

class MciPlayback : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no position or disc change carries over.
  // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
  MciPlayback() : rig(MemoryCdDrive::MakeToc({kTrack1, kTrack2, kTrack3})) {
    EXPECT_EQ(rig.Send("open cdaudio shareable"), "");
    EXPECT_EQ(rig.Send("set cdaudio time format tmsf"), "");
  }
  std::string Position() { return rig.Send("status cdaudio position"); }
  std::string Mode() { return rig.Send("status cdaudio mode"); }
  std::string Track() { return rig.Send("status cdaudio current track"); }

  MciRig rig;
};

}  // namespace

TEST_F(MciPlayback, PlaysAcrossTrackBoundariesWithoutGapAndStopsAtTheEnd) {
  ASSERT_EQ(rig.Send("play cdaudio from 1"), "");
  // Track 1 has 20665 sectors. After 20664 of them the drive is at 4:35:39, one frame short of
  // track 2.
  rig.Play(kTrack1 - 1);
  EXPECT_EQ(Track(), "1");
  EXPECT_EQ(Position(), "01:04:35:39");
  rig.Play(1);
  EXPECT_EQ(Track(), "2");
  EXPECT_EQ(Position(), "02:00:00:00");
  EXPECT_EQ(Mode(), "playing");
  rig.Play(kTrack2);
  EXPECT_EQ(Track(), "3");
  EXPECT_EQ(Position(), "03:00:00:00");
  rig.Play(kTrack3 - 1);
  EXPECT_EQ(Mode(), "playing");
  rig.Play(1);
  EXPECT_EQ(Mode(), "stopped");
  EXPECT_EQ(Track(), "3");
  EXPECT_EQ(Position(), "03:00:30:10");
  // Played out, the drive stays at the end; playing on from there is over at once.
  rig.Play(750);
  EXPECT_EQ(Position(), "03:00:30:10");
  EXPECT_EQ(rig.Send("play cdaudio"), "");
  EXPECT_EQ(Mode(), "stopped");
  // Starting a track again works as usual.
  EXPECT_EQ(rig.Send("play cdaudio from 3"), "");
  EXPECT_EQ(Mode(), "playing");
}

TEST_F(MciPlayback, PlayFromTrackMinutesSeconds) {
  ASSERT_EQ(rig.Send("play cdaudio from 2:1:30"), "");
  // 75 sectors are one second, so 2:1:30 becomes 2:1:31.
  rig.Play(75);
  EXPECT_EQ(Position(), "02:01:31:00");
  // The end of a track as the seek bar writes it (whole seconds) starts the next one.
  ASSERT_EQ(rig.Send("play cdaudio from 1:4:35"), "");
  // 4:35 leaves out the last 40 frames of track 1; playing exactly those reaches the first sector
  // of track 2.
  rig.Play(40);
  EXPECT_EQ(Track(), "2");
  EXPECT_EQ(Position(), "02:00:00:00");
}

TEST_F(MciPlayback, PlayToStopsOnTheTrackItFinished) {
  ASSERT_EQ(rig.Send("play cdaudio from 2 to 3"), "");
  rig.Play(kTrack2 + 10);
  EXPECT_EQ(Mode(), "stopped");
  EXPECT_EQ(Track(), "2");
  // The stop lies on the first sector of track 3, but it reads as the full length of track 2,
  // 3:00:00, and the extra 10 sectors do not move it.
  EXPECT_EQ(Position(), "02:03:00:00");
}

TEST_F(MciPlayback, PauseAndResumeKeepThePosition) {
  ASSERT_EQ(rig.Send("play cdaudio from 1"), "");
  rig.Play(100);
  ASSERT_EQ(rig.Send("pause cdaudio"), "");
  EXPECT_EQ(Mode(), "paused");
  rig.Play(1000);
  // 100 sectors are 1 second and 25 frames; the 1000 asked for while paused add nothing.
  EXPECT_EQ(Position(), "01:00:01:25");
  ASSERT_EQ(rig.Send("play cdaudio"), "");
  EXPECT_EQ(Mode(), "playing");
  rig.Play(50);
  // Play without "from" goes on from the pause: 100 + 50 = 150 sectors, 2 seconds.
  EXPECT_EQ(Position(), "01:00:02:00");
  ASSERT_EQ(rig.Send("pause cdaudio"), "");
  rig.Play(500);
  ASSERT_EQ(rig.Send("resume cdaudio"), "");
  rig.Play(75);
  EXPECT_EQ(Position(), "01:00:03:00");
  // Pausing a stopped drive leaves it stopped.
  ASSERT_EQ(rig.Send("stop cdaudio"), "");
  ASSERT_EQ(rig.Send("pause cdaudio"), "");
  EXPECT_EQ(Mode(), "stopped");
}

TEST_F(MciPlayback, StopKeepsThePositionAndPlayGoesOnFromIt) {
  ASSERT_EQ(rig.Send("play cdaudio from 2"), "");
  rig.Play(150);
  ASSERT_EQ(rig.Send("stop cdaudio"), "");
  rig.Play(150);
  EXPECT_EQ(Position(), "02:00:02:00");
  ASSERT_EQ(rig.Send("play cdaudio"), "");
  rig.Play(75);
  EXPECT_EQ(Position(), "02:00:03:00");
}

TEST_F(MciPlayback, SeekStopsAtThePlace) {
  ASSERT_EQ(rig.Send("play cdaudio from 1"), "");
  rig.Play(100);
  ASSERT_EQ(rig.Send("seek cdaudio to 3:0:10"), "");
  EXPECT_EQ(Mode(), "stopped");
  rig.Play(100);
  // Seeking ends the playback that was under way, so these 100 sectors leave the place untouched.
  EXPECT_EQ(Position(), "03:00:10:00");
  EXPECT_EQ(Track(), "3");
  ASSERT_EQ(rig.Send("play cdaudio"), "");
  rig.Play(75);
  EXPECT_EQ(Position(), "03:00:11:00");
}

TEST_F(MciPlayback, DoorOpenTakesTheDiscAndClosingBringsItBack) {
  ASSERT_EQ(rig.Send("play cdaudio from 2"), "");
  rig.Play(100);
  ASSERT_EQ(rig.Send("set cdaudio door open"), "");
  EXPECT_TRUE(rig.drive.DoorOpen());
  EXPECT_EQ(rig.engine.GetState(), PlaybackEngine::State::Stopped);
  EXPECT_EQ(Mode(), "open");
  EXPECT_EQ(rig.Send("status cdaudio media present"), "false");
  EXPECT_EQ(rig.Send("play cdaudio"), "error 15");
  ASSERT_EQ(rig.Send("set cdaudio door closed"), "");
  EXPECT_EQ(rig.Send("status cdaudio media present"), "true");
  EXPECT_EQ(Mode(), "stopped");
  // Closing the door starts over at track 1; the place in track 2 is forgotten.
  EXPECT_EQ(Track(), "1");
  EXPECT_EQ(Position(), "01:00:00:00");
  ASSERT_EQ(rig.Send("play cdaudio from 3"), "");
  EXPECT_EQ(Mode(), "playing");
}

TEST_F(MciPlayback, DiscRemovedWhilePlayingStopsPlayback) {
  ASSERT_EQ(rig.Send("play cdaudio from 2"), "");
  rig.Play(100);
  rig.fake().SetDiscPresent(false);
  EXPECT_EQ(rig.Send("status cdaudio media present"), "false");
  // Looked at after a status query has gone through the device, so the test does not show the
  // engine stopping without one.
  EXPECT_EQ(rig.engine.GetState(), PlaybackEngine::State::Stopped);
  EXPECT_EQ(Mode(), "not ready");
  EXPECT_EQ(Track(), "error 16");
  // Another disc goes in.
  rig.fake().SetToc(MemoryCdDrive::MakeToc({7500, 7500, 7500, 7500}));
  rig.fake().SetDiscPresent(true);
  EXPECT_EQ(Mode(), "stopped");
  EXPECT_EQ(rig.Send("status cdaudio number of tracks"), "4");
  EXPECT_EQ(rig.Send("status cdaudio length track 4"), "01:40:00");
}

TEST_F(MciPlayback, DiscSwappedBetweenTwoCommandsIsANewDisc) {
  ASSERT_EQ(rig.Send("play cdaudio from 3"), "");
  rig.Play(100);
  // The disc stays present throughout, so the changed table is the sole sign of a new disc.
  rig.fake().SetToc(MemoryCdDrive::MakeToc({7500, 7500}));
  EXPECT_EQ(Mode(), "stopped");
  EXPECT_EQ(rig.engine.GetState(), PlaybackEngine::State::Stopped);
  EXPECT_EQ(rig.Send("status cdaudio number of tracks"), "2");
  EXPECT_EQ(Position(), "01:00:00:00");
  // A table the drive cannot give for a moment is not taken for a new disc.
  ASSERT_EQ(rig.Send("play cdaudio from 2"), "");
  rig.fake().SetTocReadable(false);
  EXPECT_EQ(Mode(), "playing");
  EXPECT_EQ(Track(), "2");
}

TEST_F(MciPlayback, DoorOpenedByHandWhilePlaying) {
  ASSERT_EQ(rig.Send("play cdaudio from 1"), "");
  rig.Play(100);
  rig.drive.Eject();  // the drive's own button
  EXPECT_EQ(Mode(), "open");
  EXPECT_EQ(rig.engine.GetState(), PlaybackEngine::State::Stopped);
}

TEST_F(MciPlayback, CloseStopsPlayback) {
  ASSERT_EQ(rig.Send("play cdaudio from 1"), "");
  ASSERT_EQ(rig.Send("close cdaudio"), "");
  EXPECT_EQ(rig.engine.GetState(), PlaybackEngine::State::Stopped);
  // Opening again starts in msf at the start of the disc.
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  EXPECT_EQ(rig.Send("status cdaudio time format"), "msf");
  // Disc time in msf starts at 2 seconds, so the first sector reads 00:02:00, not zero.
  EXPECT_EQ(rig.Send("status cdaudio position"), "00:02:00");
}
