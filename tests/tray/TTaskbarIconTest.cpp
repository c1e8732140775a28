// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <string>
#include <vector>

#include "platform/shell/FakeShellNotify.h"
#include "tray/TTaskbarIcon.h"

namespace {

// Has one handler per event, each logging its own name, so a test sees which events fired and in
// what order. Only the latest sender is kept.
struct Listener {
  std::vector<std::string> fired;
  TObject* sender = nullptr;
  void MouseMove(TObject* s) { note("MouseMove", s); }
  void LDown(TObject* s) { note("LButtonDown", s); }
  void LUp(TObject* s) { note("LButtonUp", s); }
  void LDbl(TObject* s) { note("LButtonDblClk", s); }
  void RDown(TObject* s) { note("RButtonDown", s); }
  void RUp(TObject* s) { note("RButtonUp", s); }
  void RDbl(TObject* s) { note("RButtonDblClk", s); }
  void note(const char* what, TObject* s) {
    fired.push_back(what);
    sender = s;
  }
};

class TaskbarIconTest : public testing::Test {
 protected:
  // Must stay declared before icon, which is given its address: members are built in this order
  // and destroyed in reverse, so the shell outlives the icon.
  FakeShellNotify shell;
  TTaskbarIcon icon{&shell};
  Listener l;

  void bindAll() {
    icon.OnMouseMove = TNotifyEvent(&l, &Listener::MouseMove);
    icon.OnLButtonDown = TNotifyEvent(&l, &Listener::LDown);
    icon.OnLButtonUp = TNotifyEvent(&l, &Listener::LUp);
    icon.OnLButtonDblClk = TNotifyEvent(&l, &Listener::LDbl);
    icon.OnRButtonDown = TNotifyEvent(&l, &Listener::RDown);
    icon.OnRButtonUp = TNotifyEvent(&l, &Listener::RUp);
    icon.OnRButtonDblClk = TNotifyEvent(&l, &Listener::RDbl);
  }
};

TEST_F(TaskbarIconTest, StartsHiddenWithTheDesignTipAndSendsNothing) {
  EXPECT_FALSE(icon.Visible());
  EXPECT_EQ(icon.Tip(), "Maltrevi Technologies");
  EXPECT_TRUE(icon.Icon().Empty());
  // Construction alone must not reach the shell, even though a tip is already set.
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(TaskbarIconTest, AddModifyAndDeleteFillTheRecord) {
  // Each of the three calls must send exactly one record, since the checks below match them by
  // position: add, modify, delete.
  icon.Show();
  icon.SetTip("Velmora TRK 1: PLAYING");
  icon.Hide();
  ASSERT_EQ(shell.calls.size(), 3u);
  const unsigned messages[] = {NIM_ADD, NIM_MODIFY, NIM_DELETE};
  for (int i = 0; i < 3; ++i) {
    const NOTIFYICONDATA& d = shell.calls[i].data;
    EXPECT_EQ(shell.calls[i].message, messages[i]);
    // The classic size of this record with 4-byte handles: six 4-byte fields and 64 tip
    // characters, 24 + 64 = 88. It is fixed, whatever the size of a pointer on the host.
    EXPECT_EQ(d.cbSize, 88u);
    EXPECT_EQ(d.hWnd, &icon);
    EXPECT_EQ(d.uID, 0u);
  }
  // The message, icon and tip flags together, 1 + 2 + 4, so the add announces all three fields as
  // filled.
  EXPECT_EQ(shell.calls[0].data.uFlags, 7u);
  EXPECT_EQ(shell.calls[0].data.uCallbackMessage, 0x7930u);
  EXPECT_STREQ(shell.calls[0].data.szTip, "Maltrevi Technologies");
  EXPECT_STREQ(shell.calls[1].data.szTip, "Velmora TRK 1: PLAYING");
  // The delete record carries only size, window and id.
  EXPECT_EQ(shell.calls[2].data.uFlags, 0u);
  EXPECT_EQ(shell.calls[2].data.uCallbackMessage, 0u);
  EXPECT_STREQ(shell.calls[2].data.szTip, "");
  EXPECT_FALSE(icon.Visible());
}

TEST_F(TaskbarIconTest, ALongTipIsCutTo63CharactersButKeptWhole) {
  const std::string tip(70, 'T');
  icon.SetTip(tip);
  icon.Show();
  // The property returns all 70 characters; only the copy placed in the record is shortened,
  // because its 64-character field needs room for the terminating zero.
  EXPECT_EQ(icon.Tip(), tip);
  const NOTIFYICONDATA& d = shell.calls.back().data;
  EXPECT_EQ(std::string(d.szTip), std::string(63, 'T'));
  EXPECT_EQ(d.szTip[63], '\0');
}

TEST_F(TaskbarIconTest, AnEmptyTipAddsAnEmptyText) {
  icon.SetTip("");
  icon.Show();
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_STREQ(shell.calls[0].data.szTip, "");
  // The tip flag stays set for an empty text.
  EXPECT_EQ(shell.calls[0].data.uFlags, 7u);
}

TEST_F(TaskbarIconTest, WritesWhileHiddenSendNothingAndTheNextShowCarriesThem) {
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(Qt::red);
  TIcon red;  // an icon from an image stands in for a resource icon here
  ASSERT_TRUE(red.Empty());
  icon.SetTip("later");
  icon.SetIcon(red);
  // While hidden, the setters only store their values. The add sent on showing then carries the
  // latest ones, with no modify after it.
  EXPECT_TRUE(shell.calls.empty());
  icon.SetVisible(true);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].message, NIM_ADD);
  EXPECT_STREQ(shell.calls[0].data.szTip, "later");
}

// Visible is not compared with its current value: each write sends a record, so two writes of true
// and two of false make four calls.
TEST_F(TaskbarIconTest, WritingVisibleTwiceSendsASecondAdd) {
  icon.SetVisible(true);
  icon.SetVisible(true);
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[1].message, NIM_ADD);
  icon.SetVisible(false);
  icon.SetVisible(false);  // and a second delete
  EXPECT_EQ(shell.calls.size(), 4u);
}

TEST_F(TaskbarIconTest, CallbackTableFiresOneEventPerMouseMessage) {
  bindAll();
  icon.Show();
  struct Case {
    unsigned lParam;
    const char* event;
  };
  // The message numbers are written out instead of named, so the test also pins the values the
  // callback table answers to.
  const Case cases[] = {
      {0x200, "MouseMove"},     {0x201, "LButtonDown"}, {0x202, "LButtonUp"},
      {0x203, "LButtonDblClk"}, {0x204, "RButtonDown"}, {0x205, "RButtonUp"},
      {0x206, "RButtonDblClk"},
  };
  for (const Case& c : cases) {
    // Cleared before each message, so a size of 1 shows that this message alone fired one event.
    l.fired.clear();
    ASSERT_TRUE(shell.Inject(c.lParam));
    ASSERT_EQ(l.fired.size(), 1u) << c.lParam;
    EXPECT_EQ(l.fired[0], c.event);
    EXPECT_EQ(l.sender, &icon);
  }
}

TEST_F(TaskbarIconTest, DoubleClicksArriveAsPressThenDoubleClick) {
  bindAll();
  icon.Show();
  // Windows replaces the second press of a double click with the double-click message, and its
  // release still follows. The icon must pass on this sequence as it comes, neither adding a press
  // nor dropping the last release.
  for (unsigned m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN,
                     WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP})
    shell.Inject(m);
  const std::vector<std::string> expected = {"LButtonDown",   "LButtonUp",   "LButtonDblClk",
                                             "LButtonUp",     "RButtonDown", "RButtonUp",
                                             "RButtonDblClk", "RButtonUp"};
  EXPECT_EQ(l.fired, expected);
}

TEST_F(TaskbarIconTest, UnassignedEventsAndOtherMessagesDoNothing) {
  icon.OnLButtonDown = TNotifyEvent(&l, &Listener::LDown);
  icon.Show();
  shell.Inject(WM_RBUTTONDOWN);  // not assigned
  shell.Inject(0x207);           // not in the table
  // Carries a mouse message in LParam but is not the icon's callback message, so an icon that
  // looked at LParam alone would fire here. Result must also keep the 42 it came with.
  TMessage other;
  other.Msg = 0x0010;  // some other window message
  other.LParam = WM_LBUTTONDOWN;
  other.Result = 42;
  icon.Dispatch(other);
  EXPECT_TRUE(l.fired.empty());
  EXPECT_EQ(other.Result, 42);
  // The same binding does fire for a real callback, so the silence above was not caused by a
  // missing handler.
  shell.Inject(WM_LBUTTONDOWN);
  EXPECT_EQ(l.fired.size(), 1u);
}

TEST_F(TaskbarIconTest, TakesNoRoomAtRunTime) {
  icon.Width = 70;
  icon.Height = 20;  // the stored size of the form data
  // Paint resets both sizes to 0 and has to manage that with a null argument.
  icon.Paint(nullptr);
  EXPECT_EQ(icon.Width, 0);
  EXPECT_EQ(icon.Height, 0);
}

}  // namespace
