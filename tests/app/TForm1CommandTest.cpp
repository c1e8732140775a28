// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: keys, the pop-up menu, the tray icon and the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <functional>

#include "cd/TAudioCD.h"
#include "tests/app/FormFixture.h"
#include "tray/TTaskbarIcon.h"
#include "windows/TForm2.h"
#include "windows/TPlayListForm.h"

namespace {

// The tests here drive the main window the way a user does, with key releases, menu triggers, tray
// messages and pointer presses, and then check what came of it. The results are read from three
// places: the command strings recorded in mci, the state of the widgets, and the flags of
// form->audioCD. The usual start is CreateWithDisc, which leaves a stopped disc and an empty
// command list, so that a count or an emptiness check covers the test's own actions alone. The key
// commands are a table run through one parameterised test; the other groups are single tests.
class CommandTest : public FormTest {
 protected:
  // A window over a three-track disc, read by one poll, stopped on track 1.
  void CreateWithDisc() {
    // The window exists before the disc goes in, so it is the poll that has to find the disc.
    // ASSERT_TRUE returns from this helper only; the body of the calling test still runs on after
    // a failure here.
    Create();
    mci.InsertDisc(3, "04:35:00");
    Poll();
    ASSERT_TRUE(form->audioCD->mediaPresent);
    // Drops what creating and polling sent to the drive. Without it, checks such as
    // mci.commands.empty() would fail before the test did anything.
    mci.commands.clear();
  }
  // Protected, so the lambdas of the key table, which are no members of the fixture, spell out
  // t.form->audioCD instead.
  TAudioCD& cd() { return *form->audioCD; }
};

// ---- Keys ------------------------------------------------------------------------------

struct KeyCase {
  // Becomes the last part of the generated test name, so it must be unique in the table and hold
  // letters, digits and underscores alone.
  const char* name;
  // The virtual key code handed to KeyUp; a letter key is given by its capital, as in 'X'.
  TWord key;
  // Modifier flags joined with |, as in ssAlt | ssCtrl; 0 stands for no modifier.
  TShiftState shift;
  // Runs after the key is released and gets the running fixture, since the table is built before
  // any fixture exists.
  std::function<void(CommandTest&)> expect;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

// Adds the parameter through WithParamInterface because CommandTest already brings the test base
// class; TestWithParam would bring a second one.
class KeyTest : public CommandTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, ReleasingTheKeyRunsItsCommand) {
  CreateWithDisc();
  // Made for each row, because the AltS, CtrlAltS and CtrlS rows read its visibility through the
  // global pointer.
  Form2 = new TForm2();  // Alt+S shows it
  // No key press comes first: the release alone has to run the command.
  KeyUp(GetParam().key, GetParam().shift);
  GetParam().expect(*this);
}

// Wraps the checks in a lambda without captures, so they reach the window through t. The attribute
// is there for rows such as CtrlAltS that look at Form2 alone. Commas in the body must stay inside
// parentheses, or the preprocessor would split the argument.
#define EXPECT_CASE(body) []([[maybe_unused]] CommandTest& t) { body; }

// With the Windows values VK_F1 = 112 and VK_NUMPAD0 = 96, the function and keypad rows carry the
// codes of small letters: F3 is 114, which is 'r', F9 is 120 or 'x', F11 is 122 or 'z', keypad 2
// is 98 or 'b', and Ctrl with keypad 1 is 97 or 'a'. They therefore expect what the row of that
// letter expects, and SmallR and F3 send the very same code. Z expects track 3 because going back
// from track 1 of 3 wraps to the end.
const KeyCase kKeyCases[] = {
    {"X", 'X', 0, EXPECT_CASE(EXPECT_EQ(t.mci.Count("play cdaudio from 1"), 1))},
    {"ShiftX", 'X', ssShift, EXPECT_CASE(EXPECT_EQ(t.mci.Count("play cdaudio from 1"), 1))},
    {"CtrlX", 'X', ssCtrl, EXPECT_CASE(EXPECT_TRUE(t.mci.commands.empty()))},
    {"AltX", 'X', ssAlt, EXPECT_CASE(EXPECT_TRUE(t.mci.commands.empty()))},
    {"Z", 'Z', 0, EXPECT_CASE(EXPECT_EQ(t.form->audioCD->currentTrack, 3))},
    {"B", 'B', 0, EXPECT_CASE(EXPECT_EQ(t.form->audioCD->currentTrack, 2))},
    {"C", 'C', 0, EXPECT_CASE(EXPECT_EQ(t.mci.Count("pause cdaudio"), 1))},
    {"V", 'V', 0, EXPECT_CASE(EXPECT_EQ(t.mci.Count("stop cdaudio"), 1))},
    {"R", 'R', 0, EXPECT_CASE(EXPECT_TRUE(t.form->audioCD->repeat))},
    {"S", 'S', 0, EXPECT_CASE(EXPECT_TRUE(t.form->audioCD->shuffle))},
    {"T", 'T', 0, EXPECT_CASE({
       EXPECT_TRUE(t.mci.commands.empty());
       EXPECT_FALSE(t.form->PlaySelectedTracksT1->isChecked());
     })},
    {"SmallR", 'r', 0, EXPECT_CASE(EXPECT_TRUE(t.form->audioCD->repeat))},
    {"F3", VK_F1 + 2, 0, EXPECT_CASE(EXPECT_TRUE(t.form->audioCD->repeat))},
    {"F4", VK_F1 + 3, 0, EXPECT_CASE(EXPECT_TRUE(t.form->audioCD->shuffle))},
    {"F7", VK_F1 + 6, 0, EXPECT_CASE(EXPECT_EQ(t.mci.Count("stop cdaudio"), 1))},
    {"F9", VK_F1 + 8, 0, EXPECT_CASE(EXPECT_EQ(t.mci.Count("play cdaudio from 1"), 1))},
    {"F11", VK_F1 + 10, 0, EXPECT_CASE(EXPECT_EQ(t.form->audioCD->currentTrack, 3))},
    {"Keypad2", VK_NUMPAD0 + 2, 0, EXPECT_CASE(EXPECT_EQ(t.form->audioCD->currentTrack, 2))},
    {"Keypad3", VK_NUMPAD0 + 3, 0, EXPECT_CASE(EXPECT_TRUE(t.form->audioCD->paused))},
    {"CtrlA", 'A', ssCtrl, EXPECT_CASE({
       EXPECT_EQ(t.form->FormStyle(), fsStayOnTop);
       EXPECT_TRUE(t.form->AlwaysOnTopCtrlA1->isChecked());
     })},
    {"CtrlKeypad1", VK_NUMPAD0 + 1, ssCtrl,
     EXPECT_CASE(EXPECT_EQ(t.form->FormStyle(), fsStayOnTop))},
    {"CtrlE", 'E', ssCtrl, EXPECT_CASE(EXPECT_FALSE(t.form->Easymove1->isChecked()))},
    {"CtrlKeypad5", VK_NUMPAD0 + 5, ssCtrl,
     EXPECT_CASE(EXPECT_FALSE(t.form->Easymove1->isChecked()))},
    {"AltS", 'S', ssAlt, EXPECT_CASE({
       EXPECT_TRUE(Form2->isVisible());
       EXPECT_FALSE(t.form->audioCD->shuffle);
     })},
    {"CtrlAltS", 'S', ssAlt | ssCtrl, EXPECT_CASE(EXPECT_TRUE(Form2->isVisible()))},
    {"CtrlS", 'S', ssCtrl, EXPECT_CASE({
       EXPECT_FALSE(Form2->isVisible());
       EXPECT_FALSE(t.form->audioCD->shuffle);
     })},
    {"Space", VK_SPACE, 0, EXPECT_CASE(EXPECT_TRUE(t.mci.commands.empty()))},
};

// Names each test after its row, as in Keys/KeyTest.ReleasingTheKeyRunsItsCommand/F3, so a single
// key can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandTest, CtrlATwiceReturnsToNormal) {
  CreateWithDisc();
  KeyUp('A', ssCtrl);
  // The second release has to undo both the window style and the menu mark; the CtrlA row of the
  // table covers the first release.
  KeyUp('A', ssCtrl);
  EXPECT_EQ(form->FormStyle(), fsNormal);
  EXPECT_FALSE(form->AlwaysOnTopCtrlA1->isChecked());
}

TEST_F(CommandTest, QtKeysReachTheHandlerAsVirtualKeys) {
  CreateWithDisc();
  // Qt numbers its keys differently (Key_F3 is 0x01000032), so this passes only if the form
  // translates the event before it looks up the command. sendEvent delivers at once, so the result
  // can be checked on the next line.
  QKeyEvent f3(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
  QApplication::sendEvent(form, &f3);
  EXPECT_TRUE(cd().repeat);
  // Qt reports Key_2 for the digit row and the keypad alike; the keypad modifier is what tells
  // them apart.
  QKeyEvent pad2(QEvent::KeyRelease, Qt::Key_2, Qt::KeypadModifier);
  QApplication::sendEvent(form, &pad2);
  EXPECT_EQ(cd().currentTrack, 2);
  QKeyEvent shiftX(QEvent::KeyRelease, Qt::Key_X, Qt::ShiftModifier);
  QApplication::sendEvent(form, &shiftX);
  // Track 2, not 1, because the keypad key above has already moved on by one.
  EXPECT_EQ(mci.Count("play cdaudio from 2"), 1);
  // The last argument marks the event as auto-repeat. Repeat is on since the F3 step, so a handled
  // R would switch it off, and a flag that is still true shows that the event was ignored.
  QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_R, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(form, &repeated);  // auto-repeat: not a release of the key
  EXPECT_TRUE(cd().repeat);
}

// ---- Commands --------------------------------------------------------------------------

TEST_F(CommandTest, WithoutADiscTransportOnlyRedraws) {
  Create();
  mci.RemoveDisc();
  // The window learns of the missing disc from this poll, so it must come before the commands are
  // tried.
  Poll();
  mci.commands.clear();
  // Puts the symbol at state 3 beforehand, so that a command that leaves it alone can be told from
  // those that set 0 or 1.
  form->playStatusIndicator->DrawOnPressed(form->Canvas());
  form->PlayCD();
  EXPECT_EQ(form->playStatusIndicator->state, 3);  // play leaves the symbol alone
  form->PauseCD();
  EXPECT_EQ(form->playStatusIndicator->state, 0);  // pause: blank
  form->StopCD();
  EXPECT_EQ(form->playStatusIndicator->state, 1);  // stop: stopped symbol
  form->NextTrack();
  form->PreviousTrack();
  // Covers the five calls above together: without a disc not one of them sends anything to the
  // drive.
  EXPECT_TRUE(mci.commands.empty());
}

TEST_F(CommandTest, StopRestsAtTheStartOfTheTrack) {
  CreateWithDisc();
  form->PlayCD();
  // Removes the play command of PlayCD, so that the list below can be compared as a whole.
  mci.commands.clear();
  form->StopCD();
  // The order matters: the drive is first sent to 1:0:0, the start of track 1, and then stopped
  // there. The other way round it would be left playing.
  EXPECT_EQ(mci.commands, (std::vector<std::string>{"play cdaudio from 1:0:0", "stop cdaudio"}));
  EXPECT_EQ(form->playStatusIndicator->state, 1);
}

TEST_F(CommandTest, PlayCopiesTheSelectedOnlyMark) {
  CreateWithDisc();
  // One trigger sets the menu mark and copies it into the device.
  form->PlaySelectedTracksT1->trigger();
  EXPECT_TRUE(form->PlaySelectedTracksT1->isChecked());
  EXPECT_TRUE(cd().selectedOnly);
  // Clears the device's copy while the menu mark stays set, so PlayCD has to bring the value over
  // again for the last check to hold.
  cd().selectedOnly = false;
  form->PlayCD();
  EXPECT_TRUE(cd().selectedOnly);
}

TEST_F(CommandTest, TogglesFlipTheWidgetAndCopyTheMarkIntoTheDevice) {
  CreateWithDisc();
  form->ToggleShuffle();
  // In this test 2 is the state of a toggle that is on and 0 of one that is off.
  EXPECT_EQ(form->shuffleButton->state, 2);
  EXPECT_TRUE(form->Shuffle1->isChecked());
  EXPECT_TRUE(cd().shuffle);
  form->ToggleRepeat();
  // Two toggles cancel out, so the widget, the menu mark and the device flag must all be back at
  // off.
  form->ToggleRepeat();
  EXPECT_EQ(form->repeatButton->state, 0);
  EXPECT_FALSE(form->Repeat1->isChecked());
  EXPECT_FALSE(cd().repeat);
}

// ---- Menu ------------------------------------------------------------------------------

TEST_F(CommandTest, MenuItemsCaptionsAndMarks) {
  CreateWithDisc();
  struct Item {
    // The exact text, with its padding spaces, its & mnemonic and the key as plain text; "-"
    // stands for a separator.
    const char* caption;
    // The marks expected right after creation; EasyMove is the one option that starts checked.
    bool checkable, checked;
  };
  const QList<QAction*> top = form->PopupMenu1->actions();
  // Stops the test before the fixed indexes below could run past the end of the list. The
  // separator counts as one of the four.
  ASSERT_EQ(top.size(), 4);
  EXPECT_EQ(top[0]->text(), "Velmora...");
  EXPECT_TRUE(top[1]->isSeparator());
  EXPECT_EQ(top[2]->text(), "&Options");
  EXPECT_EQ(top[3]->text(), "Play&back");
  const Item options[] = {
      {"Select S&kin...                Alt+S", false, false},
      {"-", false, false},
      {"&Repeat                          R", true, false},
      {"&Shuffle                           S", true, false},
      {"Play Selected &Tracks    T", true, false},
      {"-", false, false},
      {"&Always On Top             Ctrl+A", true, false},
      {"&EasyMove                     Ctrl+E", true, true},
  };
  const QList<QAction*> o = top[2]->menu()->actions();
  ASSERT_EQ(o.size(), 8);
  for (int i = 0; i < 8; ++i) {
    // Compared as std::string because == on two const char pointers would compare addresses.
    if (std::string(options[i].caption) == "-") {
      EXPECT_TRUE(o[i]->isSeparator());
      continue;
    }
    EXPECT_EQ(o[i]->text(), options[i].caption);
    EXPECT_EQ(o[i]->isCheckable(), options[i].checkable) << options[i].caption;
    EXPECT_EQ(o[i]->isChecked(), options[i].checked) << options[i].caption;
    // The key is part of the caption and nothing more: the actions have no Qt shortcut, and the
    // key commands arrive through the form's key release instead.
    EXPECT_TRUE(o[i]->shortcut().isEmpty());
  }
  const char* playback[] = {"P&revious            Z", "&Play                   X",
                            "P&ause               C", "&Stop                  V",
                            "&Next                  B"};
  const QList<QAction*> p = top[3]->menu()->actions();
  ASSERT_EQ(p.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i]->text(), playback[i]);
  EXPECT_EQ(form->Easymove1->objectName(), "Easymove1");
  // The form's field and the menu entry must be the same object; Repeat is at index 2 because the
  // separator at index 1 is counted.
  EXPECT_EQ(form->Repeat1, o[2]);
}

TEST_F(CommandTest, PlaybackItemsDoNothing) {
  CreateWithDisc();
  // These five items are captions that show the keys. Triggering them must leave the drive, the
  // track and the playing flag as they were.
  for (QAction* a : {form->PreviousZ1, form->PlayX1, form->PauseC1, form->StopV1, form->NextB1})
    a->trigger();
  EXPECT_TRUE(mci.commands.empty());
  EXPECT_EQ(cd().currentTrack, 1);
  EXPECT_FALSE(cd().playing);
}

TEST_F(CommandTest, MenuHandlersSetTheirMarks) {
  CreateWithDisc();
  form->Repeat1->trigger();
  EXPECT_TRUE(form->Repeat1->isChecked());
  EXPECT_TRUE(cd().repeat);
  form->Shuffle1->trigger();
  EXPECT_TRUE(cd().shuffle);
  // The shuffle button in the window follows a change made through the menu.
  EXPECT_EQ(form->shuffleButton->state, 2);
  // EasyMove starts checked, so the first trigger clears it and the second sets it again.
  form->Easymove1->trigger();
  EXPECT_FALSE(form->Easymove1->isChecked());
  form->Easymove1->trigger();
  EXPECT_TRUE(form->Easymove1->isChecked());
  form->AlwaysOnTopCtrlA1->trigger();
  EXPECT_TRUE(form->AlwaysOnTopCtrlA1->isChecked());
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  // Two triggers bring the mark back to off, and the device's flag must follow it down as well.
  form->PlaySelectedTracksT1->trigger();
  form->PlaySelectedTracksT1->trigger();
  EXPECT_FALSE(form->PlaySelectedTracksT1->isChecked());
  EXPECT_FALSE(cd().selectedOnly);
}

// ---- Tray ------------------------------------------------------------------------------

TEST_F(CommandTest, TrayLeftPressThenDoubleClick) {
  CreateWithDisc();
  // The messages come in the order Windows sends them for a double click: down, up, double click,
  // up. The first press has therefore already acted by the time the double click arrives.
  shell.Inject(WM_LBUTTONDOWN);  // stopped: plays
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 1);
  ASSERT_TRUE(cd().playing);
  shell.Inject(WM_LBUTTONUP);
  shell.Inject(WM_LBUTTONDBLCLK);  // next track, playing on
  shell.Inject(WM_LBUTTONUP);
  EXPECT_EQ(cd().currentTrack, 2);
  EXPECT_EQ(mci.Count("play cdaudio from 2"), 1);
  shell.Inject(WM_LBUTTONDOWN);  // playing: pauses
  EXPECT_TRUE(cd().paused);
}

TEST_F(CommandTest, TrayRightPressBringsTheWindowBackThenDoubleClickGoesBack) {
  CreateWithDisc();
  // Shown first, so that the isVisible check after the minimize click sees a real change.
  form->Show();
  Press(248, 8);
  Release(248, 8);  // the minimize button hides the window
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->WindowState(), wsMinimized);
  // Redraws the title bar in its normal state, so that state 1 further down can only come from the
  // right press in the tray.
  form->titleBar->DrawNormal(form->Canvas());
  shell.Inject(WM_RBUTTONDOWN);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_EQ(form->titleBar->state, 1);
  shell.Inject(WM_RBUTTONUP);
  shell.Inject(WM_RBUTTONDBLCLK);
  // One track back from track 1 wraps round to track 3.
  EXPECT_EQ(cd().currentTrack, 3);
}

TEST_F(CommandTest, ClosingTheMainWindowEndsTheProgram) {
  CreateWithDisc();
  form->Show();
  // Closing the widget through Qt has to end the application too, not just hide the window.
  form->close();
  EXPECT_TRUE(app->Terminated());
}

TEST_F(CommandTest, WithoutATrayMinimizeKeepsTheWindowReachable) {
  // Set before the window is created, because creating it is what adds the tray icon.
  shell.available = false;
  CreateWithDisc();
  form->Show();
  Press(248, 8);
  Release(248, 8);
  // Either outcome will do, as platforms differ in how they report a minimized window. What must
  // not happen is a hidden window with no tray icon to bring it back.
  EXPECT_TRUE(form->isMinimized() || form->isVisible());
  EXPECT_EQ(form->WindowState(), wsMinimized);
}

// ---- Pointer ---------------------------------------------------------------------------

// Button centres of the common layout.
constexpr QPoint kPrev{27, 97}, kPlay{50, 97}, kPause{73, 97}, kStop{96, 97}, kNext{119, 97},
    kEject{147, 97}, kClose{268, 8}, kFree{5, 60}, kTitle{100, 5};

TEST_F(CommandTest, PressPlayMoveToStopRelease) {
  CreateWithDisc();
  Press(kPlay.x(), kPlay.y());
  EXPECT_EQ(form->playButton->state, 1);
  // While the mouse button is held, the pressed look moves along with the pointer from play to
  // stop.
  MoveTo(kStop.x(), kStop.y());
  EXPECT_EQ(form->playButton->state, 0);
  EXPECT_EQ(form->stopButton->state, 1);
  Release(kStop.x(), kStop.y());
  // The widget under the pointer at release decides the command, not the one that was pressed
  // first.
  EXPECT_EQ(mci.Count("stop cdaudio"), 1);
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 0);
  EXPECT_EQ(form->stopButton->state, 0);
  EXPECT_FALSE(form->dragging);
}

TEST_F(CommandTest, PressPlayMoveOffEverythingRelease) {
  CreateWithDisc();
  const QPoint before = form->pos();
  Press(kPlay.x(), kPlay.y());
  // This spot holds no widget, so play goes back to its normal look and the release has nothing to
  // run.
  MoveTo(kFree.x(), kFree.y());
  Release(kFree.x(), kFree.y());
  EXPECT_TRUE(mci.commands.empty());
  EXPECT_EQ(form->playButton->state, 0);
  EXPECT_EQ(form->pos(), before);  // a press on a widget never drags
}

TEST_F(CommandTest, FreeSpotThenPauseWithoutEasyMove) {
  CreateWithDisc();
  // EasyMove is on after creation, so one trigger turns it off; with it on, this press would start
  // a drag.
  form->Easymove1->trigger();  // off
  const QPoint before = form->pos();
  Press(kFree.x(), kFree.y());
  EXPECT_FALSE(form->dragging);
  // The press began on no widget, yet a button entered with the mouse held still lights up and
  // runs on release.
  MoveTo(kPause.x(), kPause.y());
  EXPECT_EQ(form->pauseButton->state, 1);
  Release(kPause.x(), kPause.y());
  EXPECT_EQ(mci.Count("pause cdaudio"), 1);
  EXPECT_EQ(form->pos(), before);
}

TEST_F(CommandTest, EasyMoveDragsFromAnyFreeSpot) {
  CreateWithDisc();
  const QPoint start = form->pos();
  Press(kFree.x(), kFree.y());
  EXPECT_TRUE(form->dragging);
  // Keeps the place of the press inside the window; the window later moves by the pointer's
  // distance from it.
  EXPECT_EQ(form->dragOriginX, kFree.x());
  MoveTo(kFree.x() + 10, kFree.y() + 5);
  // From (5, 60) to (15, 65) the pointer goes by (10, 5), and the window goes by the same amount.
  EXPECT_EQ(form->pos(), start + QPoint(10, 5));
  Release(kFree.x(), kFree.y());
  EXPECT_FALSE(form->dragging);
  EXPECT_TRUE(mci.commands.empty());
}

TEST_F(CommandTest, WithoutEasyMoveOnlyTheTitleBarDrags) {
  CreateWithDisc();
  form->Easymove1->trigger();
  Press(kFree.x(), kFree.y());
  EXPECT_FALSE(form->dragging);
  Release(kFree.x(), kFree.y());
  const QPoint start = form->pos();
  Press(kTitle.x(), kTitle.y());
  EXPECT_TRUE(form->dragging);
  // Left and down, so that a negative distance is covered as well.
  MoveTo(kTitle.x() - 7, kTitle.y() + 3);
  EXPECT_EQ(form->pos(), start + QPoint(-7, 3));
  Release(kTitle.x() - 7, kTitle.y() + 3);
  Press(kClose.x(), kClose.y());  // the title bar's own buttons never drag
  EXPECT_FALSE(form->dragging);
}

TEST_F(CommandTest, RightClickOverAButtonRunsItsReleaseActionThenTheMenu) {
  CreateWithDisc();
  form->Show();
  Press(kPlay.x(), kPlay.y(), Qt::RightButton);
  EXPECT_EQ(form->titleBar->state, 1);  // a right press only lights the title bar
  EXPECT_EQ(form->playButton->state, 0);
  // The menu has to wait for the release, so that the action of the button under the pointer can
  // run first.
  EXPECT_FALSE(form->PopupMenu1->isVisible());
  Release(kPlay.x(), kPlay.y(), Qt::RightButton);
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 1);
  EXPECT_TRUE(form->PopupMenu1->isVisible());
  // The menu opened without blocking, so the test closes it itself to leave no popup behind.
  form->PopupMenu1->hide();
}

TEST_F(CommandTest, RightClickOverCloseEndsTheProgram) {
  CreateWithDisc();
  Press(kClose.x(), kClose.y(), Qt::RightButton);
  Release(kClose.x(), kClose.y(), Qt::RightButton);
  EXPECT_TRUE(app->Terminated());
  // Closing wins over the menu: once the program is ending, no popup may open.
  EXPECT_FALSE(form->PopupMenu1->isVisible());
}

TEST_F(CommandTest, VolumeDragSetsTheVolumeOnEveryMoveAndOnRelease) {
  CreateWithDisc();
  // Forgets volume calls made while the window was being set up, so the sizes below count this
  // drag alone.
  aux.setCalls.clear();
  Press(231, 89);  // the knob (227, 69, 267, 109) is 41 wide
  EXPECT_TRUE(aux.setCalls.empty());
  MoveTo(240, 89);
  MoveTo(250, 89);
  ASSERT_EQ(aux.setCalls.size(), 2u);
  // Traced in whole numbers: 23 * 100 / 41 is 56, and 56 * 65535 / 100 is 36699. The order of the
  // steps matters, since each division drops its remainder. The same 16-bit value goes into the
  // low and the high half, one for each channel.
  const std::uint32_t word = (250 - 227) * 100 / 41 * 65535 / 100;
  EXPECT_EQ(aux.setCalls[1].second, word | (word << 16));
  Release(250, 89);
  // The release sets the volume once more with the value of the last move, so there are two calls
  // from the moves and one from the release.
  ASSERT_EQ(aux.setCalls.size(), 3u);
  EXPECT_EQ(aux.setCalls[2].second, aux.setCalls[1].second);
  EXPECT_EQ(form->volumeKnob->state, 0);
}

TEST_F(CommandTest, ThePositionBarSeeksOnlyWhilePlaying) {
  CreateWithDisc();
  Press(100, 76);
  Release(100, 76);
  EXPECT_TRUE(mci.commands.empty());  // stopped: the thumb moves, the drive does not
  form->PlayCD();
  // Drops the command sent by PlayCD, leaving the seek as the one entry to compare.
  mci.commands.clear();
  // The bar is 166 wide and starts at 16, so (100 - 16) * 100 / 166 gives 50. Half of 275 seconds
  // is 137 in whole seconds, which is sent as track 1, minute 2, second 17.
  Press(100, 76);  // value 50 of a 4:35 track: 2:17
  Release(100, 76);
  EXPECT_EQ(mci.commands, std::vector<std::string>{"play cdaudio from 1:2:17"});
}

TEST_F(CommandTest, TheOtherReleaseActions) {
  CreateWithDisc();
  // The play list button shows this global window, so it has to exist before the button is
  // released.
  PlayListForm = new TPlayListForm();
  mci.SetMode("stopped");
  Press(kEject.x(), kEject.y());
  Release(kEject.x(), kEject.y());
  // The eject button first asks for the drive's mode and then opens the door; the list fixes both
  // the commands and their order.
  EXPECT_EQ(mci.commands,
            (std::vector<std::string>{"status cdaudio mode", "set cdaudio door open"}));
  EXPECT_EQ(form->ejectButton->state, 0);
  Press(190, 76);
  Release(190, 76);  // the play list button (184, 71, 207, 83)
  EXPECT_TRUE(PlayListForm->isVisible());
  Press(kNext.x(), kNext.y());
  Release(kNext.x(), kNext.y());
  EXPECT_EQ(cd().currentTrack, 2);
  Press(kPrev.x(), kPrev.y());
  Release(kPrev.x(), kPrev.y());
  EXPECT_EQ(cd().currentTrack, 1);
  Press(170, 95);
  Release(170, 95);  // shuffle toggle (160, 89, 182, 104)
  EXPECT_TRUE(cd().shuffle);
  Press(258, 8);
  EXPECT_EQ(form->shadeButton->state, 1);
  Release(258, 8);
  EXPECT_EQ(form->shadeButton->state, 0);
  // Checked just before the close button is used, so that the last check can be put down to that
  // button alone.
  EXPECT_FALSE(app->Terminated());
  Press(kClose.x(), kClose.y());
  Release(kClose.x(), kClose.y());
  EXPECT_TRUE(app->Terminated());
}

}  // namespace
