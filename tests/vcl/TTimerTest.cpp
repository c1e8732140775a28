// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

#include "platform/vcl/MessageBox.h"
#include "platform/vcl/TTimer.h"

namespace {

// Handler target shared by the timer tests. Both handlers count before doing anything else, so a
// call that ends in a throw is still counted, and Tick keeps its sender for comparison with the
// timer's address.
class Counter : public TObject {
 public:
  void Tick(TObject* sender) {
    ++ticks;
    last = sender;
  }
  void Throw(TObject*) {
    ++ticks;
    throw std::runtime_error("tick failed");
  }
  int ticks = 0;
  TObject* last = nullptr;
};

TEST(TTimer, FiresFromTheEventLoop) {
  TTimer t;
  Counter c;
  t.SetInterval(1);
  t.OnTimer = TNotifyEvent(&c, &Counter::Tick);
  EXPECT_EQ(c.ticks, 0);  // never inside the call that arms it
  EXPECT_TRUE(QTest::qWaitFor([&] { return c.ticks >= 2; }, 10000));
  EXPECT_EQ(c.last, &t);
}

TEST(TTimer, DisabledOrZeroIntervalNeverFires) {
  TTimer off, zero;
  Counter c;
  off.SetInterval(1);
  off.SetEnabled(false);
  zero.SetInterval(0);
  off.OnTimer = TNotifyEvent(&c, &Counter::Tick);
  zero.OnTimer = TNotifyEvent(&c, &Counter::Tick);
  // A third timer firing proves the loop ran long enough for the other two.
  TTimer probe;
  Counter p;
  // Three ticks of 5 ms span many periods of the 1 ms timer, so off would have ticked too had it
  // stayed enabled.
  probe.SetInterval(5);
  probe.OnTimer = TNotifyEvent(&p, &Counter::Tick);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.ticks >= 3; }, 10000));
  EXPECT_EQ(c.ticks, 0);
  EXPECT_FALSE(off.Enabled());
}

TEST(TTimer, AThrowingHandlerIsReportedAndTheTimerGoesOn) {
  int boxes = 0;
  SetMessageBoxHook([&](const std::string&, const std::string&, unsigned) {
    ++boxes;
    return IDOK;
  });
  TTimer t;
  Counter c;
  t.SetInterval(1);
  t.OnTimer = TNotifyEvent(&c, &Counter::Throw);
  EXPECT_TRUE(QTest::qWaitFor([&] { return c.ticks >= 2; }, 10000));
  EXPECT_EQ(boxes, c.ticks);
  // The hook holds boxes by reference, so it must be cleared before that local goes out of scope.
  SetMessageBoxHook({});
}

TEST(TTimer, FireRunsTheHandlerDirectly) {
  TTimer t;
  // With the timer disabled the event loop adds no ticks, so the final count of 1 comes from the
  // direct call alone.
  t.SetEnabled(false);
  Counter c;
  t.Fire();  // no handler: nothing
  t.OnTimer = TNotifyEvent(&c, &Counter::Tick);
  t.Fire();
  EXPECT_EQ(c.ticks, 1);
}

}  // namespace
