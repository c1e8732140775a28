// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/vcl/TApplication.h"
#include "platform/vcl/TTimer.h"
#include "tests/windows/WidgetInput.h"
#include "windows/THelpAbout.h"

namespace {

// Runs the about box modally over a visible main form and checks it from inside its own event
// loop. ShowModal does not return until the box has closed, so the steps that need an open box are
// queued as timer callbacks beforehand, either through Modal or by the test itself, and run once
// the loop is turning. They store what they see in locals, which are checked after the loop has
// ended. The application object must already exist, and the main form is registered with it before
// the box is built.
class AboutBox : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Application, nullptr);
    mainForm = std::make_unique<QWidget>();
    mainForm->show();
    Application->SetMainForm(mainForm.get());
    box = std::make_unique<THelpAbout>();
  }
  // The box goes before the main form it is shown over, and the application drops its pointer to
  // that form before the form is destroyed.
  void TearDown() override {
    box.reset();
    Application->SetMainForm(nullptr);
    mainForm.reset();
  }

  // Runs the box modally; inside runs in its loop, after the box has been shown.
  int Modal(const std::function<void()>& inside) {
    // A zero timer fires only from an event loop, and the next one to run is the one inside
    // ShowModal. Capturing by reference works because Modal stays on the stack until that loop
    // ends.
    QTimer::singleShot(0, [&] {
      inside();
      if (box->isVisible()) box->Button1->click();  // never leave the loop running
    });
    return box->ShowModal();
  }

  std::unique_ptr<QWidget> mainForm;
  std::unique_ptr<THelpAbout> box;
};

TEST_F(AboutBox, FormData) {
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Velmora Help About"));
  const Qt::WindowFlags f = box->windowFlags();
  EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f & Qt::WindowSystemMenuHint);
  EXPECT_EQ(box->size(), QSize(197, 260));
  // Equal minimum and maximum sizes are what keep the user from resizing the box.
  EXPECT_EQ(box->minimumSize(), box->maximumSize());

  EXPECT_EQ(box->Image1->geometry(), QRect(0, 0, 197, 106));
  ASSERT_FALSE(box->Image1->pixmap().isNull());
  EXPECT_EQ(box->Image1->pixmap().size(), QSize(197, 106));

  EXPECT_EQ(box->Label4->text(), QStringLiteral("Velmora v1.b2"));
  // The label is 201 wide in a box of 197, so its centred text sits 2 pixels to the right of the
  // box's middle.
  EXPECT_EQ(box->Label4->geometry(), QRect(0, 112, 201, 19));
  EXPECT_EQ(box->Label4->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(box->Label4->font().pixelSize(), 16);
  EXPECT_TRUE(box->Label4->font().bold());
  EXPECT_EQ(box->Label4->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
  EXPECT_TRUE(box->Label4->alignment() & Qt::AlignHCenter);

  struct Credit {
    QLabel* label;
    QRect place;
  };
  for (const Credit c :
       {Credit{box->Label2, {0, 136, 201, 33}}, Credit{box->Label3, {0, 176, 201, 33}},
        Credit{box->Label1, {0, 216, 145, 41}}}) {
    EXPECT_EQ(c.label->geometry(), c.place);
    EXPECT_TRUE(c.label->wordWrap());
    EXPECT_TRUE(c.label->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(c.label->text().isEmpty());
  }
  EXPECT_EQ(box->Label2->text(), QStringLiteral("Maltrevi Technologies"));
  EXPECT_EQ(box->Button1->text(), QStringLiteral("OK"));
  EXPECT_EQ(box->Button1->geometry(), QRect(144, 224, 49, 22));
}

TEST_F(AboutBox, IsModalAndOkIsTheOnlyWayOut) {
  bool shown = false, mainDisabled = false, afterEscape = false, afterClose = false;
  bool closeRefused = false;
  const int result = Modal([&] {
    shown = box->isVisible();
    mainDisabled = !mainForm->isEnabled();
    // Escape is sent to the box and to its button, since either may hold the focus; neither may
    // close it.
    WidgetInput::Key(box.get(), Qt::Key_Escape);
    WidgetInput::Key(box->Button1, Qt::Key_Escape);
    afterEscape = box->isVisible();
    // The window system's close request.
    QCloseEvent request;
    // Marks the event as coming from the window system, so the box sees it as the user's attempt
    // to close and not as a close from code.
    QSpontaneKeyEvent::setSpontaneous(&request);
    // Delivered as the window system does (sendEvent would clear the spontaneous mark).
    static_cast<QObject*>(box.get())->event(&request);
    // A close event starts out accepted, so finding it not accepted shows that the box refused it.
    closeRefused = !request.isAccepted();
    afterClose = box->isVisible();
    box->Button1->click();
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(afterEscape);
  EXPECT_TRUE(closeRefused);
  EXPECT_TRUE(afterClose);
  EXPECT_EQ(result, THelpAbout::mrOk);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(mainForm->isEnabled());
}

TEST_F(AboutBox, EnterAndSpaceOnOkClose) {
  for (int key : {Qt::Key_Return, Qt::Key_Space}) {
    bool hidden = false;
    const int result = Modal([&] {
      WidgetInput::Key(box->Button1, key);
      // Read straight after the key, before the fallback click in Modal. That click also ends with
      // mrOk, so the result alone would not prove that the key worked.
      hidden = !box->isVisible();
    });
    EXPECT_TRUE(hidden) << key;
    EXPECT_EQ(result, THelpAbout::mrOk);
  }
}

TEST_F(AboutBox, TimersKeepRunningWhileItIsOpen) {
  TTimer poll;
  poll.SetInterval(1);
  int ticks = 0;
  // A TNotifyEvent is bound to an object and one of its methods, so the count needs a small
  // TObject of its own and cannot be a plain lambda.
  struct Counter : TObject {
    int* n;
    void Tick(TObject*) { ++*n; }
  } counter;
  counter.n = &ticks;
  poll.OnTimer = TNotifyEvent(&counter, &Counter::Tick);
  QTimer::singleShot(0, [&] {
    // Wait in the box's loop until the poll has ticked a few times.
    auto* waiter = new QTimer(box.get());
    QObject::connect(waiter, &QTimer::timeout, [&, waiter] {
      // The box closes only after the third tick, so the loop could not end if modal display held
      // up the poll. The waiter stops first because its callback refers to locals of this test.
      if (ticks >= 3) {
        waiter->stop();
        box->Button1->click();
      }
    });
    waiter->start(1);
  });
  EXPECT_EQ(box->ShowModal(), THelpAbout::mrOk);
  EXPECT_GE(ticks, 3);
}

TEST_F(AboutBox, ShownAgainUnchanged) {
  // The picture and texts are taken before the first showing, so both rounds are compared with the
  // untouched state.
  const QImage logo = box->Image1->pixmap().toImage();
  const QStringList texts = {box->Label4->text(), box->Label2->text(), box->Label3->text(),
                             box->Label1->text()};
  for (int round = 0; round < 2; ++round) {
    bool visible = false;
    // The callback only looks; the fallback click in Modal closes the box, which gives mrOk.
    EXPECT_EQ(Modal([&] { visible = box->isVisible(); }), THelpAbout::mrOk);
    EXPECT_TRUE(visible);
    EXPECT_EQ(box->Image1->pixmap().toImage(), logo);
    EXPECT_EQ((QStringList{box->Label4->text(), box->Label2->text(), box->Label3->text(),
                           box->Label1->text()}),
              texts);
  }
}

TEST_F(AboutBox, QuittingTheProgramEndsTheModalLoop) {
  // As when the program is told to quit while the box is open: the quit closes every window
  // and ends every loop; the box must not veto it.
  int result = -1;
  // The outer timer fires in the application's loop and opens the box there. The inner one is
  // queued just before ShowModal, so the quit arrives while the box's nested loop is running.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    result = box->ShowModal();
  });
  QApplication::exec();
  // Zero, not mrOk: no button was pressed. The starting value of -1 would remain if ShowModal had
  // never returned.
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(mainForm->isEnabled());
}

TEST_F(AboutBox, AHiddenBoxDoesNotHoldUpAQuit) {
  EXPECT_EQ(Modal([] {}), THelpAbout::mrOk);  // the box has a native window now
  bool quit = false;
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  QTimer::singleShot(2000, [] { QCoreApplication::exit(1); });  // a vetoed quit ends here
  // exec returns 0 for quit and 1 for the later exit, which tells a quit that went through from
  // one that was held up.
  quit = QApplication::exec() == 0;
  EXPECT_TRUE(quit);
}

}  // namespace
