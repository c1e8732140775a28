// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/Exception.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/TApplication.h"

namespace {

// Checks that exceptions from handlers end in a message box instead of spreading, and how
// TApplication lives, terminates and reports activation. BoxRecorder installs a hook that stores
// what a box would show and returns a fixed answer, so nothing waits on a user; its destructor
// takes the hook out again. Both the hook and the Application pointer are global, so a test that
// left either set would affect the ones after it.
struct Shown {
  std::string text, caption;
  unsigned buttons;
};

// Replaces the real box for the test's lifetime and records what would be shown.
class BoxRecorder {
 public:
  // The hook keeps this, so the recorder must stay at one address until its destructor clears the
  // hook.
  explicit BoxRecorder(int answer = IDOK) {
    SetMessageBoxHook([this, answer](const std::string& t, const std::string& c, unsigned b) {
      shown.push_back({t, c, b});
      return answer;
    });
  }
  ~BoxRecorder() { SetMessageBoxHook({}); }
  std::vector<Shown> shown;
};

class Receiver : public TObject {
 public:
  void Activated(TObject* sender) {
    ++activated;
    last = sender;
  }
  void Deactivated(TObject*) { ++deactivated; }
  void Throws(TObject*) { throw Exception("handler failed"); }
  int activated = 0, deactivated = 0;
  TObject* last = nullptr;
};

TEST(HandlerGuard, ShowsTheErrorCaptionedWithTheTitleAndCarriesOn) {
  BoxRecorder box;
  TApplication app;
  app.Title = QStringLiteral("Velmora");
  bool after = false;
  HandlerGuard([] { throw Exception("C:\\skins\\main.bmp is not a valid bitmap: empty file"); });
  after = true;
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "C:\\skins\\main.bmp is not a valid bitmap: empty file");
  EXPECT_EQ(box.shown[0].caption, "Velmora");
  EXPECT_EQ(box.shown[0].buttons, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(after);
}

TEST(HandlerGuard, CatchesEveryKindOfException) {
  BoxRecorder box;
  TApplication app;
  HandlerGuard([] { throw std::runtime_error("plain"); });
  // An int carries no message, so the fixed text checked below is expected.
  HandlerGuard([] { throw 42; });
  HandlerGuard([] {});
  // Three calls, two boxes: a handler that returns normally shows none.
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0].text, "plain");
  EXPECT_EQ(box.shown[0].caption, "Error");  // no title yet
  EXPECT_EQ(box.shown[1].text, "An unknown error occurred.");
}

TEST(HandlerGuard, SurvivesAReportThatThrows) {
  // The report itself fails here; the second exception must not leave HandlerGuard either, and
  // reaching SUCCEED shows that it did not.
  SetMessageBoxHook([](const std::string&, const std::string&, unsigned) -> int {
    throw std::runtime_error("box failed");
  });
  HandlerGuard([] { throw std::runtime_error("first"); });
  SetMessageBoxHook({});
  SUCCEED();
}

TEST(HandlerGuard, WorksWithoutAnApplicationObject) {
  BoxRecorder box;
  // Holds only if each earlier TApplication cleared the global when it was destroyed.
  ASSERT_EQ(Application, nullptr);
  HandlerGuard([] { throw std::runtime_error("early"); });
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].caption, "Error");
}

TEST(TApplication, ShowExceptionUsesTheTitle) {
  BoxRecorder box;
  TApplication app;
  app.Title = QStringLiteral("Velmora");
  app.ShowException(Exception("no drive"));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].caption, "Velmora");
  EXPECT_EQ(box.shown[0].text, "no drive");
}

TEST(TApplication, IsTheGlobalObjectWhileItLives) {
  {
    TApplication app;
    EXPECT_EQ(Application, &app);
  }
  EXPECT_EQ(Application, nullptr);
}

TEST(TApplication, TerminateEndsTheLoopAfterQueuedMessages) {
  TApplication app;
  std::vector<std::string> order;
  QTimer::singleShot(0, [&] {
    order.push_back("first");
    // Queued before Terminate() is called, so it still has to run before the loop ends, yet after
    // this callback has returned.
    QTimer::singleShot(0, [&] { order.push_back("posted before terminate"); });
    app.Terminate();
    order.push_back("terminate returned");
  });
  QTimer guard;  // ends a broken test instead of hanging it
  guard.setSingleShot(true);
  // Exit code 1 makes the check for 0 fail.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(order,
            (std::vector<std::string>{"first", "terminate returned", "posted before terminate"}));
}

TEST(TApplication, RunAfterTerminateReturnsAtOnce) {
  TApplication app;
  app.Terminate();
  EXPECT_EQ(app.Run(), 0);
  // Left in the queue, the quit could end an event loop that a later test starts.
  QCoreApplication::processEvents();  // drain the queued quit
}

TEST(TApplication, ActivationFollowsTheApplicationState) {
  BoxRecorder box;
  TApplication app;
  Receiver r;
  app.OnActivate = TNotifyEvent(&r, &Receiver::Activated);
  app.OnDeactivate = TNotifyEvent(&r, &Receiver::Deactivated);
  // The expected count depends on the starting state: if the application is already active, the
  // first signal is no change and activated stays 0.
  const bool wasActive = app.Active();
  // Qt sends the state change to the application object, then emits the signal.
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  emit qApp->applicationStateChanged(Qt::ApplicationActive);  // no change, no event
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_EQ(r.activated, wasActive ? 0 : 1);
  EXPECT_EQ(r.deactivated, 1);
  if (!wasActive) {
    EXPECT_EQ(r.last, &app);
  }
  // A throwing handler is reported, not passed on.
  app.OnActivate = TNotifyEvent(&r, &Receiver::Throws);
  // The last state was inactive, so this is a real change and the throwing handler runs.
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "handler failed");
}

TEST(MessageBoxHook, ReturnsTheHooksAnswer) {
  BoxRecorder box(IDCANCEL);
  EXPECT_EQ(ShowMessageBox("MCI error", "Error", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].buttons, static_cast<unsigned>(MB_OKCANCEL));
}

}  // namespace
