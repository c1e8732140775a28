// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/shell/FakeShellNotify.h"
#include "platform/shell/QtShellNotify.h"
#include "platform/shell/ShellWindow.h"

namespace {

// Checks the notification area layer from three sides: the tables that turn Qt events and
// activations into mouse messages, the results of commands when there is no tray, and the fake
// that other tests can drive. Commands carry a data block built by record, whose window is a
// RecordingWindow; messages sent back to it collect in got. Commands depend on order: an icon must
// be added before it can be modified, deleted or clicked.
struct RecordingWindow : ShellWindow {
  std::vector<TMessage> got;
  void Dispatch(TMessage& m) override { got.push_back(m); }
};

using namespace std::chrono_literals;

// processEvents returns as soon as nothing is pending, so the loop repeats until the deadline, and
// the short sleep keeps it from spinning at full load.
void runLoopFor(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
}

NOTIFYICONDATA record(ShellWindow* w, const char* tip) {
  NOTIFYICONDATA d;
  d.cbSize = 88;
  d.hWnd = w;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = 0x7930;
  // Copies at most 63 characters and the terminator into the tip field.
  lstrcpyn(d.szTip, tip, 64);
  return d;
}

TEST(Lstrcpyn, CutsToSizeLessOneAndTerminates) {
  struct Case {
    const char* source;
    int size;
    const char* expected;
  };
  // The size counts the terminator: size 4 keeps three characters of abcdef, and size 1 leaves
  // room for the terminator alone.
  const Case cases[] = {{"abc", 64, "abc"}, {"abcdef", 4, "abc"}, {"", 8, ""}, {"ab", 1, ""}};
  for (const Case& c : cases) {
    char out[64];
    // With the buffer full of x, a missing terminator shows up as trailing text and is not hidden
    // by a zero that happened to be there.
    std::fill(std::begin(out), std::end(out), 'x');
    lstrcpyn(out, c.source, c.size);
    EXPECT_STREQ(out, c.expected) << c.source << " / " << c.size;
  }
}

TEST(QtShellNotify, RawEventsMapToTheirMouseMessages) {
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    unsigned message;
  };
  // The back button has no counterpart, and 0 stands for no message.
  const Case cases[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, WM_LBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::LeftButton, WM_LBUTTONUP},
      {QEvent::MouseButtonDblClick, Qt::LeftButton, WM_LBUTTONDBLCLK},
      {QEvent::MouseButtonPress, Qt::RightButton, WM_RBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::RightButton, WM_RBUTTONUP},
      {QEvent::MouseButtonDblClick, Qt::RightButton, WM_RBUTTONDBLCLK},
      {QEvent::MouseButtonPress, Qt::MiddleButton, WM_MBUTTONDOWN},
      {QEvent::MouseMove, Qt::NoButton, WM_MOUSEMOVE},
      {QEvent::MouseButtonPress, Qt::BackButton, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QtShellNotify::MessageForEvent(c.type, c.button), c.message) << c.type;
}

// An activation arrives as a single signal, so a click has to be spread into a press and a
// release. A double click gives just its own message, and an unknown reason gives none.
TEST(QtShellNotify, ActivationsMapToTheNearestMessages) {
  using V = std::vector<unsigned>;
  EXPECT_EQ(QtShellNotify::MessagesForActivation(QSystemTrayIcon::Trigger),
            (V{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(QtShellNotify::MessagesForActivation(QSystemTrayIcon::DoubleClick),
            (V{WM_LBUTTONDBLCLK}));
  EXPECT_EQ(QtShellNotify::MessagesForActivation(QSystemTrayIcon::Context),
            (V{WM_RBUTTONDOWN, WM_RBUTTONUP}));
  EXPECT_EQ(QtShellNotify::MessagesForActivation(QSystemTrayIcon::MiddleClick),
            (V{WM_MBUTTONDOWN, WM_MBUTTONUP}));
  EXPECT_TRUE(QtShellNotify::MessagesForActivation(QSystemTrayIcon::Unknown).empty());
}

TEST(QtShellNotify, WithoutATrayCommandsStillWorkAndItSaysSoOnce) {
  QtShellNotify shell;  // the offscreen platform has no notification area
  ASSERT_FALSE(shell.Available());
  RecordingWindow w;
  // Capture starts before the first add, as the notice may be printed at any point from there on.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(shell.NotifyIcon(NIM_ADD, record(&w, "one")));
  EXPECT_FALSE(shell.NotifyIcon(NIM_ADD, record(&w, "again")));  // a second add fails
  EXPECT_TRUE(shell.NotifyIcon(NIM_MODIFY, record(&w, "two")));
  // The icon is due from the event loop: with no window painting, within half a second.
  runLoopFor(700ms);
  EXPECT_TRUE(shell.NotifyIcon(NIM_DELETE, record(&w, "")));
  // Adding works again after a delete, but the notice must not be repeated: it is given once for
  // the object, not once for each icon.
  EXPECT_TRUE(shell.NotifyIcon(NIM_ADD, record(&w, "three")));
  runLoopFor(50ms);
  EXPECT_TRUE(shell.NotifyIcon(NIM_DELETE, record(&w, "")));
  // Our own lines only: Qt may add warnings of its own.
  std::istringstream err(testing::internal::GetCapturedStderr());
  std::vector<std::string> ours;
  for (std::string line; std::getline(err, line);)
    if (line.rfind("velmora:", 0) == 0) ours.push_back(line);
  EXPECT_EQ(ours, std::vector<std::string>{
                      "velmora: no system tray available; running without the tray icon"});
  // With the icon deleted there is nothing to change or remove, so both commands report failure.
  EXPECT_FALSE(shell.NotifyIcon(NIM_MODIFY, record(&w, "gone")));
  EXPECT_FALSE(shell.NotifyIcon(NIM_DELETE, record(&w, "")));
  EXPECT_FALSE(shell.RawEvents());
}

TEST(FakeShellNotify, RecordsCommandsAndDeliversCallbacks) {
  FakeShellNotify shell;
  RecordingWindow w;
  EXPECT_FALSE(shell.Inject(WM_LBUTTONDOWN));  // nothing shown yet
  shell.NotifyIcon(NIM_ADD, record(&w, "tip"));
  // Delivery happens inside the call, so got can be read without running an event loop. The window
  // receives the callback message from its own record, with the mouse message in LParam.
  ASSERT_TRUE(shell.Inject(WM_RBUTTONDBLCLK));
  ASSERT_EQ(w.got.size(), 1u);
  EXPECT_EQ(w.got[0].Msg, 0x7930u);
  EXPECT_EQ(w.got[0].WParam, 0u);
  EXPECT_EQ(w.got[0].LParam, static_cast<std::intptr_t>(WM_RBUTTONDBLCLK));
  shell.NotifyIcon(NIM_DELETE, record(&w, ""));
  EXPECT_FALSE(shell.Inject(WM_LBUTTONDOWN));
  // Just the add and the delete are logged; injected clicks are not commands.
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[0].message, NIM_ADD);
  EXPECT_STREQ(shell.calls[0].data.szTip, "tip");
}

}  // namespace
