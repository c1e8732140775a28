// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the media control: what a client's command does to the window,
// its menu and the drive, exactly as the keys would.
#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/MediaControlBridge.h"
#include "app/PlayerServices.h"
#include "cd/TAudioCD.h"
#include "platform/vcl/Exception.h"
#include "tests/app/FormFixture.h"

namespace {

using Command = MediaControlLink::Command;
// Sends commands through the MediaControlLink interface of a MediaControlBridge built on the form,
// then compares the audioCD state, the form's controls and the command strings the mci object
// recorded. SetUp leaves a stopped disc of three tracks and an empty command log, so the counts in
// a test cover only what that test caused. These two constants are the playStatusIndicator states
// expected while playing and while paused.
constexpr int kPlayingSymbol = 3;
constexpr int kPausedSymbol = 2;

class MediaLinkTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Create();
    bridge = std::make_unique<MediaControlBridge>(*form);
    // Three tracks; the 04:35 is what the track test later expects as 4 * 60 + 35 = 275 seconds.
    mci.InsertDisc(3, "04:35:00");
    Poll();
    ASSERT_TRUE(form->audioCD->mediaPresent);
    mci.commands.clear();
  }
  void TearDown() override {
    // The bridge was built on *form, so it goes before the base fixture takes its own state down.
    bridge.reset();
    // A test may have stored a lambda here that refers to its own locals, which are gone by now.
    Services.switchDrive = nullptr;
    FormTest::TearDown();
  }
  MediaControlLink& link() { return *bridge; }
  TAudioCD& cd() { return *form->audioCD; }

  std::unique_ptr<MediaControlBridge> bridge;
};

TEST_F(MediaLinkTest, CommandsKeepTheMenuAndTheWindowInStep) {
  link().RunMediaCommand(Command::ToggleRepeat);
  link().RunMediaCommand(Command::ToggleShuffle);
  EXPECT_TRUE(cd().repeat && form->Repeat1->isChecked());
  EXPECT_TRUE(cd().shuffle && form->Shuffle1->isChecked());
  EXPECT_GE(form->repeatButton->state, 2);  // an on look
  EXPECT_TRUE(link().MediaStatus().repeat && link().MediaStatus().shuffle);
  // A second toggle has to clear both the player's flag and the menu's check mark.
  link().RunMediaCommand(Command::ToggleShuffle);
  EXPECT_FALSE(cd().shuffle || form->Shuffle1->isChecked());

  link().RunMediaCommand(Command::Play);
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 1);
  EXPECT_EQ(form->playStatusIndicator->state, kPlayingSymbol);
  link().RunMediaCommand(Command::Pause);
  EXPECT_TRUE(cd().paused);
  EXPECT_EQ(form->playStatusIndicator->state, kPausedSymbol);
  link().RunMediaCommand(Command::Next);
  EXPECT_EQ(cd().currentTrack, 2);
}

TEST_F(MediaLinkTest, StatusAndTracksComeFromTheDevice) {
  link().RunMediaCommand(Command::Play);
  mci.SetMode("playing");
  // Track 1 at 2 minutes, 17 seconds and 40 frames: 2 * 60 + 17 = 137 seconds, with the frames
  // dropped.
  mci.SetPosition("01:02:17:40");
  const MediaControlLink::Status s = link().MediaStatus();
  EXPECT_TRUE(s.mediaPresent && s.playing && !s.paused);
  EXPECT_EQ(s.currentTrack, 1);
  EXPECT_EQ(s.positionSeconds, 137);
  EXPECT_EQ(s.volume, cd().GetVolume());

  const std::vector<MediaControlLink::Track> tracks = link().MediaTracks();
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[2].number, 3);
  EXPECT_EQ(tracks[2].lengthSeconds, 275);
  EXPECT_TRUE(tracks[2].title.empty());  // no CD-Text yet: the media control's default
}

TEST_F(MediaLinkTest, SeekingGoesToTheSecondAndKeepsAPausedDiscPaused) {
  link().SeekMedia(30);  // stopped: the disc rests at the start of its track
  EXPECT_TRUE(mci.commands.empty());
  link().PlayMediaTrack(2);
  EXPECT_EQ(cd().currentTrack, 2);
  EXPECT_EQ(mci.Count("play cdaudio from 2"), 1);
  mci.commands.clear();
  // 75 seconds into track 2 is written track:minute:second without padding, so 2:1:15.
  link().SeekMedia(75);
  EXPECT_EQ(mci.Count("play cdaudio from 2:1:15"), 1);
  EXPECT_EQ(mci.Count("pause cdaudio"), 0);
  link().RunMediaCommand(Command::Pause);
  mci.commands.clear();
  link().SeekMedia(5);
  const std::vector<std::string> sent = mci.Take();
  // Gives the place of a command in the log. Both must be found before the two places are
  // compared, as a missing one would give the end position.
  auto at = [&](const std::string& c) { return std::find(sent.begin(), sent.end(), c); };
  ASSERT_NE(at("play cdaudio from 2:0:5"), sent.end());
  ASSERT_NE(at("pause cdaudio"), sent.end());
  // Play starts the disc at the new place, so the pause has to follow it for the disc to stay
  // paused.
  EXPECT_LT(at("play cdaudio from 2:0:5"), at("pause cdaudio"));
  EXPECT_TRUE(cd().paused);
}

TEST_F(MediaLinkTest, PlayMediaTrackIgnoresTracksTheDiscHasNot) {
  // 0 and 4 lie just outside the disc's tracks 1 to 3.
  for (int n : {0, 4, -1}) link().PlayMediaTrack(n);
  EXPECT_EQ(mci.Count("play cdaudio from", true), 0);
  EXPECT_EQ(cd().currentTrack, 1);
}

TEST_F(MediaLinkTest, VolumeMovesTheKnobAndStaysInRange) {
  link().SetMediaVolume(40);
  EXPECT_EQ(form->volumeKnob->value, cd().GetVolume());
  EXPECT_EQ(link().MediaStatus().volume, cd().GetVolume());
  // The level may come back one step off, so the other checks compare against GetVolume and not
  // against 40.
  EXPECT_NEAR(cd().GetVolume(), 40, 1);
  link().SetMediaVolume(250);
  EXPECT_EQ(cd().GetVolume(), 100);
  link().SetMediaVolume(-5);
  EXPECT_EQ(cd().GetVolume(), 0);
}

TEST_F(MediaLinkTest, EveryPollReachesTheMediaControl) {
  int calls = 0;
  link().OnMediaChange = [&] { ++calls; };
  Poll();
  Poll();
  EXPECT_EQ(calls, 2);
  // The callback refers to the local counter, so it is removed before the counter goes out of
  // scope.
  link().OnMediaChange = nullptr;
}

TEST_F(MediaLinkTest, SwitchingTheDiscReadsTheNewOneAtOnce) {
  std::string asked;
  Services.switchDrive = [&](const std::string& disc, const std::string& device, std::string&,
                             const std::function<void()>& stop) {
    asked = disc + "|" + device;
    stop();
    mci.InsertDisc(2, "01:00:00");  // the drive now answers for the other disc
    return true;
  };
  link().RunMediaCommand(Command::Play);
  std::string error;
  ASSERT_TRUE(form->SwitchDisc("/discs/other.cue", "", error)) << error;
  EXPECT_EQ(asked, "/discs/other.cue|");
  EXPECT_EQ(mci.Count("stop cdaudio"), 1);
  EXPECT_TRUE(cd().mediaPresent);
  EXPECT_FALSE(cd().playing);
  EXPECT_EQ(cd().trackCount, 2);
  EXPECT_EQ(cd().tracks.size(), 2u);
  EXPECT_EQ(cd().currentTrack, 1);

  Services.switchDrive = [](const std::string&, const std::string&, std::string& why,
                            const std::function<void()>&) {
    why = "cannot open the disc image: no such file";
    return false;
  };
  // A disc that cannot be used leaves the one in use playing where it was.
  link().RunMediaCommand(Command::Play);
  ASSERT_TRUE(cd().playing);
  const int stops = mci.Count("stop cdaudio");
  EXPECT_FALSE(form->SwitchDisc("/missing.cue", "", error));
  EXPECT_EQ(error, "cannot open the disc image: no such file");
  EXPECT_EQ(cd().trackCount, 2);  // the disc in use stays
  EXPECT_TRUE(cd().playing);
  EXPECT_EQ(mci.Count("stop cdaudio"), stops);
}

// Each of the link's commands runs inside the handler guard, as a key's does: an error raised
// inside it is shown in the error box and goes no further (on the bus it would cross Qt's
// event loop), and the next command runs as usual.
struct FailingCommand {
  const char* name;
  const char* failing;  // the device command that raises the error; null: the volume's set
  bool playing;         // run while track 1 plays, else while stopped
  std::function<void(MediaControlLink&)> run;
};

TEST_F(MediaLinkTest, AnErrorInsideACommandIsShownOnceAndGoesNoFurther) {
  const FailingCommand kCommands[] = {
      {"Play", "play cdaudio from 1", false,
       [](MediaControlLink& l) { l.RunMediaCommand(Command::Play); }},
      {"PlayMediaTrack", "play cdaudio from 2", false,
       [](MediaControlLink& l) { l.PlayMediaTrack(2); }},
      {"SeekMedia", "play cdaudio from 1:0:30", true, [](MediaControlLink& l) { l.SeekMedia(30); }},
      {"SetMediaVolume", nullptr, false, [](MediaControlLink& l) { l.SetMediaVolume(40); }},
  };
  const std::string kError = "the drive went away";
  for (const FailingCommand& c : kCommands) {
    SCOPED_TRACE(c.name);
    link().RunMediaCommand(Command::Stop);
    if (c.playing) link().PlayMediaTrack(1);
    boxes.clear();
    mci.onCommand = [&](const std::string& command) {
      if (c.failing && command == c.failing) throw Exception(kError);
    };
    aux.onSetVolume = [&](unsigned, std::uint32_t) {
      if (!c.failing) throw Exception(kError);
    };
    EXPECT_NO_THROW(c.run(link()));
    EXPECT_EQ(boxes, std::vector<std::string>{kError});
    mci.onCommand = nullptr;
    aux.onSetVolume = nullptr;
    boxes.clear();
    EXPECT_NO_THROW(c.run(link()));
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(MediaLinkTest, RaiseBringsAHiddenWindowBack) {
  form->Hide();
  link().RaiseWindow();
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
