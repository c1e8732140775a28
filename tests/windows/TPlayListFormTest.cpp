// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <vector>

#include "cd/TAudioCD.h"
#include "tests/windows/FakeMainWindow.h"
#include "tests/windows/WidgetInput.h"
#include "windows/TListBox.h"
#include "windows/TPlayListForm.h"

namespace {

// Drives the track list over a fake CD and checks which tracks it marks, what it plays and when it
// hides. A test puts in a disc, shows the form so that the list is filled, selects rows and then
// presses the button, double-clicks or fires the timer by hand. The outcome is read back from the
// fake main window: the track flags, the check mark, selectedOnly and the MCI commands sent. Rows
// count from 0 and tracks from 1, so row 4 is track 5. lastMediaPresent outlives a form and is
// reset before each test.
class PlayList : public testing::Test {
 protected:
  void SetUp() override {
    lastMediaPresent = false;  // as at program start
    MainWindow = &link;
    form = std::make_unique<TPlayListForm>();
  }
  // The form is destroyed while the main window pointer is still set.
  void TearDown() override {
    form.reset();
    MainWindow = nullptr;
  }

  QStringList Lines() const {
    QStringList e;
    for (int i = 0; i < form->ListBox1->count(); ++i) e.append(form->ListBox1->item(i)->text());
    return e;
  }
  // Replaces the selection without any mouse input. Each row must exist, since item() gives null
  // beyond the end of the list.
  void SelectRows(std::initializer_list<int> rows) {
    form->ListBox1->clearSelection();
    for (int r : rows) form->ListBox1->item(r)->setSelected(true);
  }
  // Track numbers, not indexes: the flag at index 1 is reported as track 2.
  std::vector<int> SelectedTracks() const {
    std::vector<int> n;
    for (std::size_t i = 0; i < link.cd->tracks.size(); ++i)
      if (link.cd->tracks[i]->selected) n.push_back(static_cast<int>(i) + 1);
    return n;
  }
  // Looks for the whole command text anywhere in the record, so other commands before or after it
  // do not matter.
  bool Sent(const std::string& command) const {
    const auto& c = link.mci.commands;
    return std::find(c.begin(), c.end(), command) != c.end();
  }

  FakeMainWindow link;
  std::unique_ptr<TPlayListForm> form;
};

TEST_F(PlayList, FormData) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Velmora Play List"));
  const Qt::WindowFlags f = form->windowFlags();
  EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f & Qt::WindowSystemMenuHint);
  EXPECT_EQ(form->pos(), QPoint(462, 208));
  EXPECT_EQ(form->ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(form->ListBox1->ItemHeight(), 14);
  EXPECT_EQ(form->ListBox1->geometry(), QRect(0, 0, 185, 233));
  EXPECT_EQ(form->ListBox1->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(form->Button1->text(), QStringLiteral("Play"));
  EXPECT_EQ(form->Button1->geometry(), QRect(8, 240, 97, 17));
  EXPECT_EQ(form->Button2->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(form->Button2->geometry(), QRect(120, 240, 57, 17));
  EXPECT_EQ(form->Timer1->Interval(), 1000);
  // The timer is off until the form is shown. Tests call Fire for a tick and so need not wait out
  // the interval of 1000.
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->isVisible());
}

TEST_F(PlayList, ShowingListsTheTracksWithNothingSelected) {
  link.Disc(8);
  form->Show();
  EXPECT_EQ(Lines(), (QStringList{"Track1", "Track2", "Track3", "Track4", "Track5", "Track6",
                                  "Track7", "Track8"}));
  EXPECT_EQ(form->ListBox1->SelCount(), 0);
  // With nothing selected there is nothing to play, so the button is disabled although the disc
  // has tracks.
  EXPECT_FALSE(form->Button1->isEnabled());
  EXPECT_EQ(form->Button1->text(), QStringLiteral("Play"));
}

// Hiding by the Cancel button must stop the timer too, so that a hidden form does not go on
// polling.
TEST_F(PlayList, TimerRunsOnlyWhileShown) {
  form->Show();
  EXPECT_TRUE(form->Timer1->Enabled());
  form->Button2->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->Timer1->Enabled());
}

TEST_F(PlayList, ButtonCaptionFollowsTheSelection) {
  link.Disc(8);
  form->Show();
  // One selected row gives "Play from..."; the Ctrl click below adds a second and changes the
  // caption to "Play selection".
  WidgetInput::Click(form->ListBox1, 3);
  EXPECT_TRUE(form->Button1->isEnabled());
  EXPECT_EQ(form->Button1->text(), QStringLiteral("Play from..."));
  WidgetInput::Click(form->ListBox1, 5, Qt::ControlModifier);
  EXPECT_EQ(form->Button1->text(), QStringLiteral("Play selection"));
  // Deselecting everything disables the button and leaves its caption.
  WidgetInput::Click(form->ListBox1, 5, Qt::ControlModifier);
  // The Ctrl click before this one left only row 3, which set the caption back to "Play from...".
  // This one removes the last row.
  WidgetInput::Click(form->ListBox1, 3, Qt::ControlModifier);
  EXPECT_EQ(form->ListBox1->SelCount(), 0);
  EXPECT_FALSE(form->Button1->isEnabled());
  EXPECT_EQ(form->Button1->text(), QStringLiteral("Play from..."));  // one item was left last
  // Shift selects a range from the clicked item.
  WidgetInput::Click(form->ListBox1, 1);
  // The plain click on row 1 is the anchor, so the range is rows 1 to 3. The plain click that
  // follows replaces it with a single row.
  WidgetInput::Click(form->ListBox1, 3, Qt::ShiftModifier);
  EXPECT_EQ(form->ListBox1->SelCount(), 3);
  WidgetInput::Click(form->ListBox1, 2);
  EXPECT_EQ(form->ListBox1->SelCount(), 1);
  EXPECT_EQ(form->Button1->text(), QStringLiteral("Play from..."));
  // A refill clears the selection; the caption is the last one set.
  form->Hide();
  form->Show();
  EXPECT_EQ(form->ListBox1->SelCount(), 0);
  EXPECT_EQ(form->Button1->text(), QStringLiteral("Play from..."));
  EXPECT_FALSE(form->Button1->isEnabled());
}

TEST_F(PlayList, OneItemPlaysFromItWithoutTouchingTheSelectedFlags) {
  link.Disc(8);
  // Clearing track 2 makes the flags differ from a fresh disc, where all are set. A play that
  // reset or rewrote them would then show up against the saved copy.
  link.cd->tracks[1]->selected = false;  // flags of an earlier multiple selection
  const std::vector<int> before = SelectedTracks();
  form->Show();
  WidgetInput::Click(form->ListBox1, 4);
  // Empties the record of commands, so what Sent finds later was caused by the click.
  link.mci.Take();
  form->Button1->click();
  // Row 4 is track 5.
  EXPECT_EQ(link.cd->currentTrack, 5);
  EXPECT_TRUE(Sent("play cdaudio from 5"));
  EXPECT_EQ(SelectedTracks(), before);
  EXPECT_FALSE(link.checked);
  EXPECT_FALSE(link.cd->selectedOnly);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(PlayList, SeveralItemsSetExactlyThoseFlagsCheckTheMarkAndPlayTheFirst) {
  link.Disc(8);
  form->Show();
  SelectRows({1, 4, 6});
  link.mci.Take();
  form->Button1->click();
  // Rows 1, 4 and 6 become tracks 2, 5 and 7. All eight flags were set before, so the others must
  // have been cleared.
  EXPECT_EQ(SelectedTracks(), (std::vector<int>{2, 5, 7}));
  EXPECT_TRUE(link.checked);
  EXPECT_TRUE(link.cd->selectedOnly);
  EXPECT_EQ(link.cd->currentTrack, 2);
  EXPECT_TRUE(Sent("play cdaudio from 2"));
  EXPECT_FALSE(form->isVisible());

  // Play again with the mark set: it stays set.
  form->Show();
  SelectRows({0, 7});
  form->Button1->click();
  // The flags of the first round are gone: each play replaces the set and does not add to it.
  EXPECT_EQ(SelectedTracks(), (std::vector<int>{1, 8}));
  EXPECT_TRUE(link.checked);
}

TEST_F(PlayList, DoubleClickOnSeveralItemsInvertsTheMark) {
  link.Disc(8);
  struct Case {
    bool markBefore;
    bool markAfter;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    link.checked = c.markBefore;
    form->Show();
    SelectRows({2, 3});
    // The handler is called directly because a real double click on a row first reduces the
    // selection to that row, as the next test shows.
    form->ListBox1DblClick(form->ListBox1);
    EXPECT_EQ(link.checked, c.markAfter);
    // selectedOnly must move together with the check mark, or the player and its menu would
    // disagree.
    EXPECT_EQ(link.cd->selectedOnly, c.markAfter);
    EXPECT_EQ(SelectedTracks(), (std::vector<int>{3, 4}));  // replaced in both cases
    EXPECT_EQ(link.cd->currentTrack, 3);
    EXPECT_FALSE(form->isVisible());
  }
}

TEST_F(PlayList, PlainDoubleClickLeavesOneItemSoItPlaysFromIt) {
  link.Disc(8);
  link.checked = true;
  form->Show();
  SelectRows({1, 4, 6});
  link.mci.Take();
  // The press of the double click drops rows 1, 4 and 6 and leaves row 3 alone, so this counts as
  // one item and plays from track 4.
  WidgetInput::DoubleClick(form->ListBox1, 3);
  EXPECT_EQ(link.cd->currentTrack, 4);
  EXPECT_TRUE(Sent("play cdaudio from 4"));
  EXPECT_TRUE(link.checked);  // one item: the mark is left alone
  // All flags are still set, as the disc came with them; the rows selected earlier left no trace.
  EXPECT_EQ(SelectedTracks(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(form->isVisible());
}

TEST_F(PlayList, WithoutADiscTheListIsEmptyAndADoubleClickOnlyHides) {
  link.Disc(0);
  form->Show();
  EXPECT_EQ(form->ListBox1->count(), 0);
  EXPECT_FALSE(form->Button1->isEnabled());
  link.mci.Take();
  // There are no rows to hit, so the double click lands on the empty area of the list.
  WidgetInput::DoubleClickBelowRows(form->ListBox1);
  EXPECT_FALSE(form->isVisible());
  // Play is not even asked for, unlike the case where the disc goes after the list was filled.
  EXPECT_EQ(link.plays, 0);
  EXPECT_TRUE(link.mci.commands.empty());
}

TEST_F(PlayList, RemovedDiscEmptiesTheListByTheNextTick) {
  link.Disc(8);
  form->Show();
  // This tick brings lastMediaPresent up to date. Without it the next tick would count as a change
  // of its own and the refill would not be due to the removal.
  form->Timer1->Fire();  // the first tick sees the disc
  ASSERT_EQ(form->ListBox1->count(), 8);
  WidgetInput::Click(form->ListBox1, 2);
  ASSERT_TRUE(form->Button1->isEnabled());
  link.Disc(0);  // the poll notices the disc has gone ...
  EXPECT_EQ(form->ListBox1->count(), 8);
  form->Timer1->Fire();  // ... and the next tick empties the list
  EXPECT_EQ(form->ListBox1->count(), 0);
  EXPECT_FALSE(form->Button1->isEnabled());
  // An inserted disc fills it again.
  link.Disc(3);
  // The state changes from no disc to disc, which triggers a refill just as the removal did.
  form->Timer1->Fire();
  EXPECT_EQ(Lines(), (QStringList{"Track1", "Track2", "Track3"}));
}

// A tick refills the list only when the presence of a disc differs from lastMediaPresent. Show
// fills the list without updating that flag, so the first tick still sees a change and drops the
// selection.
TEST_F(PlayList, FirstTickAfterTheFirstShowingRefills) {
  link.Disc(8);
  form->Show();
  SelectRows({2});
  form->Timer1->Fire();
  EXPECT_EQ(form->ListBox1->SelCount(), 0);  // refilled: lastMediaPresent started false
  EXPECT_TRUE(lastMediaPresent);

  form->Hide();
  form->Show();
  SelectRows({2});
  // The flag is already true and hiding did not reset it, so this tick leaves the selection alone.
  form->Timer1->Fire();
  EXPECT_EQ(form->ListBox1->SelCount(), 1);  // the disc stayed in: no refill
}

TEST_F(PlayList, DiscGoneSinceTheRefillPlaysNothing) {
  link.Disc(8);
  form->Show();
  SelectRows({1, 4});
  link.Disc(0);
  // No tick has run since the disc went, so the list still holds its old rows and the button still
  // works.
  form->Button1->click();
  // The request reaches the main window once, but without a disc the CD does not start, and the
  // form hides as usual.
  EXPECT_EQ(link.plays, 1);
  EXPECT_FALSE(link.cd->playing);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace

namespace {

// What a screen reader reads as the widget's name.
QString accessibleName(QWidget* w) {
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
  return i ? i->text(QAccessible::Name) : QString();
}

TEST_F(PlayList, AScreenReaderReadsTheListAndButtonsByName) {
  // The names are there before the form is shown or a disc is in; the list has no caption, so its
  // name has to be set separately.
  EXPECT_EQ(accessibleName(form->ListBox1), QStringLiteral("Tracks"));
  EXPECT_EQ(accessibleName(form->Button1), QStringLiteral("Play"));
  EXPECT_EQ(accessibleName(form->Button2), QStringLiteral("Cancel"));
  // The play button's name follows its caption.
  link.Disc(3);
  form->Show();
  ASSERT_EQ(form->ListBox1->count(), 3);
  SelectRows({0});
  EXPECT_EQ(accessibleName(form->Button1), QStringLiteral("Play from..."));
}

TEST_F(PlayList, TabGoesFromTheListThroughPlayToCancel) {
  QWidget* w = form->ListBox1;
  std::vector<QObject*> order;
  for (int i = 0; i < 3; ++i) {
    order.push_back(w);
    // Skips widgets that Tab does not stop at. Visibility is not looked at, since the form is not
    // shown here.
    do {
      w = w->nextInFocusChain();
    } while (!(w->focusPolicy() & Qt::TabFocus));
  }
  EXPECT_EQ(order, (std::vector<QObject*>{form->ListBox1, form->Button1, form->Button2}));
  // After three steps the walk is back at the list, so no fourth widget takes part in the Tab
  // order.
  EXPECT_EQ(w, form->ListBox1);  // and round again
}

}  // namespace
