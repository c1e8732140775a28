// SPDX-License-Identifier: GPL-3.0-or-later
// The face's controls over the real main window: what the link reads of the widgets and the
// device, what its presses and settings do, and the keyboard's focus through Qt's key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>

#include "app/FaceAccessLink.h"
#include "cd/TAudioCD.h"
#include "tests/app/FormFixture.h"

namespace {

class FaceAccessLinkTest : public FormTest {
 protected:
  void CreateWithDisc() {
    Create();
    link = std::make_unique<FaceAccessLink>(*form);
    mci.InsertDisc(3, "04:35:00");
    Poll();
    ASSERT_TRUE(form->audioCD->mediaPresent);
    mci.commands.clear();
  }
  void TearDown() override {
    link.reset();
    FormTest::TearDown();
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(form, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(form, &release);
  }
  std::unique_ptr<FaceAccessLink> link;
};

TEST_F(FaceAccessLinkTest, ControlsSitWhereTheirWidgetsAre) {
  CreateWithDisc();
  EXPECT_EQ(link->FaceRect(FaceControl::Play), QRect(39, 88, 22, 18));
  EXPECT_EQ(link->FaceRect(FaceControl::Volume), QRect(227, 69, 40, 40));
  EXPECT_EQ(link->FaceRect(FaceControl::Time), QRect(48, 26, 48, 26));  // both digit pairs
  EXPECT_EQ(link->FaceRect(FaceControl::State), QRect(24, 28, 9, 9));
  EXPECT_EQ(link->WindowRect(QRect(39, 88, 22, 18)),
            form->Scale().LogicalRect(QRect(39, 88, 22, 18)));
}

TEST_F(FaceAccessLinkTest, LabelsReadAsAPersonReadsThem) {
  CreateWithDisc();
  EXPECT_EQ(link->Text(FaceControl::Title), "Track1");  // not upper-cased, no blanks
  EXPECT_EQ(link->Text(FaceControl::State), "Stopped");
  EXPECT_EQ(link->Text(FaceControl::Time),
            form->minutesDisplay->text + ":" + form->secondsDisplay->text);
  link->Press(FaceControl::Play);
  EXPECT_EQ(link->Text(FaceControl::State), "Playing");
  link->Press(FaceControl::Pause);
  EXPECT_EQ(link->Text(FaceControl::State), "Paused");
  link->Press(FaceControl::Next);
  EXPECT_EQ(link->Text(FaceControl::Title), "Track2");
  mci.RemoveDisc();
  Poll();
  EXPECT_EQ(link->Text(FaceControl::State), "No disc");
  EXPECT_EQ(link->Text(FaceControl::Time), "");
}

TEST_F(FaceAccessLinkTest, TheTitleReadsInUnicodeWhateverTheCodePageHolds) {
  CreateWithDisc();
  // The title is kept in the skin font's code page (Windows-1252): 0xE9 is é, 0x80 is €.
  form->audioCD->tracks[0]->title = "Caf\xE9 \x80 5";
  EXPECT_EQ(link->Text(FaceControl::Title), "Caf\u00E9 \u20AC 5");
}

TEST_F(FaceAccessLinkTest, PressesRunWhatAReleaseOnTheButtonRuns) {
  CreateWithDisc();
  link->Press(FaceControl::Play);
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 1);
  link->Press(FaceControl::Shuffle);
  EXPECT_TRUE(form->audioCD->shuffle);
  EXPECT_TRUE(link->Checked(FaceControl::Shuffle));
  EXPECT_TRUE(form->Shuffle1->isChecked());
  EXPECT_EQ(form->shuffleButton->state, 2);  // the on look
  link->Press(FaceControl::Title);           // a label has nothing to press
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 1);
}

TEST_F(FaceAccessLinkTest, SettingASliderIsAReleaseThereAtTheValue) {
  CreateWithDisc();
  link->SetValue(FaceControl::Volume, 40);
  EXPECT_EQ(form->audioCD->GetVolume(), 40);
  EXPECT_EQ(link->Value(FaceControl::Volume), 40);
  link->SetValue(FaceControl::Volume, 140);
  EXPECT_EQ(form->audioCD->GetVolume(), 100);
  // Stopped, the position bar only moves its thumb, as a drop there does.
  link->SetValue(FaceControl::Position, 50);
  EXPECT_EQ(mci.Count("seek", true), 0);
  link->Press(FaceControl::Play);
  mci.commands.clear();
  link->SetValue(FaceControl::Position, 50);
  EXPECT_EQ(mci.Count("play cdaudio from", true), 1);
}

TEST_F(FaceAccessLinkTest, TabSpaceAndArrowsWorkTheFocusedControl) {
  CreateWithDisc();
  form->show();
  const QImage before = form->grab().toImage();
  Key(Qt::Key_Tab);  // Previous
  const QImage framed = form->grab().toImage();
  // The dotted frame goes round Previous, and only there.
  EXPECT_NE(framed.pixel(16, 88), before.pixel(16, 88));
  EXPECT_EQ(framed.pixel(39, 88), before.pixel(39, 88));
  EXPECT_EQ(framed.pixel(17, 89), before.pixel(17, 89));
  Key(Qt::Key_Tab);  // Play
  Key(Qt::Key_Space);
  EXPECT_EQ(mci.Count("play cdaudio from 1"), 1);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);  // Previous
  Key(Qt::Key_Backtab, Qt::ShiftModifier);  // round to Volume
  link->SetValue(FaceControl::Volume, 50);
  Key(Qt::Key_Left);
  EXPECT_EQ(link->Value(FaceControl::Volume), 45);
  EXPECT_NEAR(form->audioCD->GetVolume(), 45, 1);  // the line keeps 16-bit steps
  // The keys of the commands keep their meaning.
  Key(Qt::Key_S);
  EXPECT_TRUE(form->audioCD->shuffle);
}

TEST_F(FaceAccessLinkTest, WithoutTabTheFaceIsTheSkinsAlone) {
  CreateWithDisc();
  form->show();
  const int volume = form->audioCD->GetVolume();
  Key(Qt::Key_Space);
  Key(Qt::Key_Right);
  EXPECT_EQ(mci.Count("play", true), 0);
  EXPECT_EQ(form->audioCD->GetVolume(), volume);
  const QImage shown = form->grab().toImage();
  EXPECT_EQ(shown, form->Surface().convertToFormat(shown.format()));
}

}  // namespace
