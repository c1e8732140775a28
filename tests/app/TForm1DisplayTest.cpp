// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's display: layout places, the refresh after a poll, the tray icon and tip.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "cd/TAudioCD.h"
#include "skin/SkinLayout.h"
#include "tests/app/FormFixture.h"
#include "tray/TTaskbarIcon.h"

namespace {

using DisplayTest = FormTest;

// Text glyph cells of the skin font: capitals in row 0, digits in row 1, the blank at 145.
CodedPixel glyph(char c) {
  // The cells are 5 wide, and the digit row starts at y = 6: 'N' is letter 13 and gives (65, 0),
  // '4' gives (20, 6).
  if (c >= 'A' && c <= 'Z') return {kText, 5 * (c - 'A'), 0};
  if (c >= '0' && c <= '9') return {kText, 5 * (c - '0'), 6};
  // Whatever is neither a capital nor a digit ends here, small letters and punctuation included.
  return {kText, 145, 0};
}

TEST_F(DisplayTest, WidgetPlacesOfTheTwoLayouts) {
  Create();
  EXPECT_TRUE(form->volumeKnob->Contains(250, 100));
  EXPECT_TRUE(form->closeButton->Contains(272, 4));
  EXPECT_FALSE(form->closeButton->Contains(273, 4));  // the right edge lies outside
  // The widgets of the built-in layout go first, since the same form is then laid out a second
  // time.
  SkinLayout::ReleaseSkinWidgets(*form);
  SkinLayout::LayoutSkinDirectory(*form, *form, form->Canvas(), [this] { form->SyncToggles(); });
  EXPECT_TRUE(form->volumeKnob->Contains(120, 60));
  // The point that hit the knob before must now miss it, and the bar and the play list button as
  // well, so no place of the first layout is left over.
  EXPECT_FALSE(form->volumeKnob->Contains(250, 100));
  EXPECT_FALSE(form->positionBar->Contains(250, 100));
  EXPECT_FALSE(form->playListButton->Contains(250, 100));
}

TEST_F(DisplayTest, StartsWithTheStopIconAndTheDesignTip) {
  Create();
  // Guards the two reads of calls[0] that follow.
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_EQ(shell.calls[0].message, NIM_ADD);
  EXPECT_STREQ(shell.calls[0].data.szTip, "Maltrevi Technologies");
  EXPECT_EQ(form->TaskbarIcon1->Icon().Name(), "STOPICON");
  EXPECT_EQ(form->titleBar->state, 0);  // unlit until first activated
  EXPECT_EQ(form->stereoIndicator->state, 0);
  EXPECT_TRUE(form->Easymove1->isChecked());
  EXPECT_EQ(mci.Count("open cdaudio shareable"), 1);
}

TEST_F(DisplayTest, NoDisc) {
  Create();
  mci.RemoveDisc();
  Poll();
  EXPECT_EQ(form->trackTitleText->text, "NO MEDIA PRESENT");
  // Two blanks, not an empty text: each digit place has to be overdrawn with the blank cell, or
  // old digits would stay visible.
  EXPECT_EQ(form->minutesDisplay->text, "  ");
  EXPECT_EQ(form->secondsDisplay->text, "  ");
  EXPECT_EQ(form->positionBar->value, 0);
  EXPECT_EQ(form->stereoIndicator->state, 0);
  EXPECT_EQ(form->playStatusIndicator->state, 0);
  // Without a disc the current track is -1, and the tip shows it as it is.
  EXPECT_EQ(form->TaskbarIcon1->Tip(), "Velmora TRK -1: STOPPED");
  EXPECT_EQ(form->TaskbarIcon1->Icon().Name(), "STOPICON");
  // The tip is checked twice, in the icon component and in what the shell was last told.
  EXPECT_STREQ(shell.Current().szTip, "Velmora TRK -1: STOPPED");
  // On the window: N, O, blank; the blank digit cell in both digit places; the unlit lamp.
  EXPECT_EQ(At(112, 27), glyph('N'));
  EXPECT_EQ(At(117, 27), glyph('O'));
  EXPECT_EQ(At(122, 27), glyph(' '));
  // Digit cells are 9 wide, so the blank at 90 comes right after the ten digits.
  EXPECT_EQ(At(48, 26), (CodedPixel{kNumbers, 90, 0}));
  EXPECT_EQ(At(59, 26), (CodedPixel{kNumbers, 90, 0}));
  EXPECT_EQ(At(239, 41), (CodedPixel{kMonoster, 0, 12}));
  EXPECT_EQ(At(24, 28), (CodedPixel{kPlaypaus, 27, 0}));  // blank symbol
  EXPECT_EQ(mci.Count("status cdaudio position"), 0);     // no disc, no position query
}

TEST_F(DisplayTest, StoppedShowsTheTrackLength) {
  Create();
  mci.InsertDisc(3, "04:05:00");
  Poll();
  ASSERT_TRUE(form->audioCD->mediaPresent);
  EXPECT_EQ(form->minutesDisplay->text, "04");
  EXPECT_EQ(form->secondsDisplay->text, "05");
  EXPECT_EQ(At(48, 26), (CodedPixel{kNumbers, 0, 0}));   // 0
  EXPECT_EQ(At(59, 26), (CodedPixel{kNumbers, 36, 0}));  // 4
  EXPECT_EQ(At(78, 26), (CodedPixel{kNumbers, 0, 0}));   // 0
  EXPECT_EQ(At(89, 26), (CodedPixel{kNumbers, 45, 0}));  // 5
  EXPECT_EQ(form->stereoIndicator->state, 1);
  EXPECT_EQ(At(239, 41), (CodedPixel{kMonoster, 0, 0}));  // lit
  // Six characters and 24 blanks make the fixed 30, so that a shorter title wipes out a longer
  // one.
  EXPECT_EQ(form->trackTitleText->text, "TRACK1" + std::string(24, ' '));
  EXPECT_EQ(form->TaskbarIcon1->Tip(), "Velmora TRK 1: STOPPED");
}

TEST_F(DisplayTest, PlayingShowsThePositionAsTheDriveReportsIt) {
  Create();
  mci.InsertDisc(3, "04:05:00");
  Poll();
  form->PlayCD();
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 1);
  EXPECT_EQ(form->playStatusIndicator->state, 3);
  EXPECT_EQ(At(24, 28), (CodedPixel{kPlaypaus, 0, 0}));  // play symbol
  // The test sets the mode and position itself, then lets the poll pick them up.
  mci.SetMode("playing");
  // Track, minute, second and frame: 7 seconds into track 1.
  mci.SetPosition("01:00:07:00");
  Poll();
  EXPECT_EQ(form->minutesDisplay->text, "00");
  EXPECT_EQ(form->secondsDisplay->text, "07");
  // The track lasts 245 seconds, so 700 / 245 gives 2 in whole numbers.
  EXPECT_EQ(form->positionBar->value, 7 * 100 / 245);
  EXPECT_EQ(form->TaskbarIcon1->Tip(), "Velmora TRK 1: PLAYING");
  EXPECT_EQ(form->TaskbarIcon1->Icon().Name(), "PLAYICON");
}

TEST_F(DisplayTest, PausedShowsThePauseSymbolAndTip) {
  Create();
  mci.InsertDisc(3);
  Poll();
  form->PlayCD();
  form->PauseCD();
  EXPECT_EQ(mci.Count("pause cdaudio"), 1);
  EXPECT_EQ(form->playStatusIndicator->state, 2);
  EXPECT_EQ(At(24, 28), (CodedPixel{kPlaypaus, 9, 0}));
  mci.SetMode("paused");
  mci.SetPosition("01:01:02:00");
  Poll();
  EXPECT_EQ(form->minutesDisplay->text, "01");  // playing stays set while paused
  EXPECT_EQ(form->TaskbarIcon1->Tip(), "Velmora TRK 1: PAUSED");
  EXPECT_EQ(form->TaskbarIcon1->Icon().Name(), "PAUSICON");
  form->PauseCD();  // resumes
  // Resuming sends the command without a position. The count is 1 although PlayCD sent "play
  // cdaudio from 1" earlier, because whole commands are matched here.
  EXPECT_EQ(mci.Count("play cdaudio"), 1);
  EXPECT_EQ(form->playStatusIndicator->state, 3);
}

TEST_F(DisplayTest, TitlesAreThirtyCharactersInUpperCase) {
  Create();
  mci.InsertDisc(3);
  Poll();
  // 40 characters with accented small letters of the ANSI code page.
  std::string title = "abc\xF6\xE9\xFF\xF7xyz" + std::string(30, 'q');
  // 10 characters and 30 times q; this confirms that the escapes were read as single bytes.
  ASSERT_EQ(title.size(), 40u);
  form->audioCD->tracks[0]->title = title;
  form->UpdateTitle();
  // The accented letters go to their capitals in the Windows-1252 code page: F6 to D6, E9 to C9,
  // and FF to 9F, which is not simply 32 less. F7 is the division sign, no letter, and stays. The
  // text is cut after 30 characters.
  EXPECT_EQ(form->trackTitleText->text, "ABC\xD6\xC9\x9F\xF7XYZ" + std::string(20, 'Q'));
  // Track 3 has no title of its own, so the numbered name is shown.
  form->audioCD->currentTrack = 3;
  form->UpdateTitle();
  EXPECT_EQ(form->trackTitleText->text, "TRACK3" + std::string(24, ' '));
}

TEST_F(DisplayTest, TheBarKeepsADraggedValueAcrossAPoll) {
  Create();
  mci.InsertDisc(3, "04:05:00");
  Poll();
  form->PlayCD();
  mci.SetMode("playing");
  mci.SetPosition("01:00:07:00");
  Press(100, 76);  // on the built-in bar (16, 72, 181, 82)
  const int dragged = form->positionBar->value;
  // 8400 / 166 gives 50, far from the 2 that the reported position would give.
  EXPECT_EQ(dragged, (100 - 16) * 100 / 166);
  // A poll during the drag must not pull the thumb away from the pointer.
  Poll();
  EXPECT_EQ(form->positionBar->value, dragged);
  Release(100, 76);
  // With true the text is matched as a beginning. The colon leaves out the plain "play cdaudio
  // from 1" of PlayCD, so the seek alone is counted.
  EXPECT_EQ(mci.Count("play cdaudio from 1:", true), 1);  // the seek on release
  Poll();
  // The seek does not change the position set above, so the next poll still reads 7 seconds.
  EXPECT_EQ(form->positionBar->value, 2);  // back at the drive's position
}

TEST_F(DisplayTest, TheTitleBarFollowsActivation) {
  Create();
  app->OnActivate(app.get());
  EXPECT_EQ(form->titleBar->state, 1);
  // The lit strip starts at x = 27 in the bitmap, so 100 becomes 127; the unlit strip lies 15 rows
  // lower.
  EXPECT_EQ(At(100, 5), (CodedPixel{kTitlebar, 127, 5}));
  app->OnDeactivate(app.get());
  EXPECT_EQ(form->titleBar->state, 0);
  EXPECT_EQ(At(100, 5), (CodedPixel{kTitlebar, 127, 20}));
  form->FormActivate(form);
  EXPECT_EQ(form->titleBar->state, 1);
  // The strip does not cover the title bar's buttons.
  EXPECT_EQ(At(268, 8), (CodedPixel{kTitlebar, 22, 4}));
  // The strip would give x = 285 here, so the value 4 shows that the button was drawn over it.
  EXPECT_EQ(At(258, 8), (CodedPixel{kTitlebar, 4, 22}));
  EXPECT_EQ(At(248, 8), (CodedPixel{kTitlebar, 13, 4}));
}

TEST_F(DisplayTest, FormPaintRedrawsFromTheBackgroundUp) {
  Create();
  // No widget covers this spot, so it shows the background pixel of the same coordinates.
  EXPECT_EQ(At(5, 60), (CodedPixel{kMain, 5, 60}));
  EXPECT_EQ(At(156, 43), glyph('4'));  // khz shows two characters of "44.1"
  EXPECT_EQ(At(161, 43), glyph('4'));
  EXPECT_EQ(At(111, 43), glyph('1'));
  EXPECT_EQ(At(116, 43), glyph('7'));
  EXPECT_EQ(At(121, 43), glyph('2'));
}

TEST_F(DisplayTest, TheKnobFollowsTheCdLine) {
  Create();
  aux.devices[0].volume = 0xFFFF0000u;  // left 0, right full: reads as 50
  Poll();
  EXPECT_EQ(form->volumeKnob->value, 50);
}

TEST_F(DisplayTest, DestroyStopsTheDiscAndRemovesTheIcon) {
  Create();
  Startup::DestroyForms();
  // DestroyForms has deleted the window, and the fixture must not keep a dangling pointer to it.
  form = nullptr;
  // Close is the last command, so the single stop counted below was sent before it.
  EXPECT_EQ(mci.commands.back(), "close cdaudio");
  EXPECT_EQ(mci.Count("stop cdaudio"), 1);
  EXPECT_EQ(shell.calls.back().message, NIM_DELETE);
  EXPECT_FALSE(shell.Shown());
}

}  // namespace
