// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <memory>

#include "platform/vcl/AfterFirstPaint.h"

namespace {

// Exercises the moments at which a task given to AfterFirstPaint may run. A shown widget counts
// its paint events, so the callback can record whether painting came first. Without a widget the
// time limit starts the task, and destroying the object beforehand cancels it.
struct PaintedWidget : QWidget {
  int paints = 0;
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstPaint, RunsOnceRightAfterTheFirstPaint) {
  int runs = 0;
  int paintsSeen = -1;
  PaintedWidget w;
  AfterFirstPaint after(
      [&] {
        ++runs;
        paintsSeen = w.paints;
      },
      10000);
  w.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
  EXPECT_GE(paintsSeen, 1) << "ran before the paint";
  w.update();
  QTest::qWait(50);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(after.Done());
}

TEST(AfterFirstPaint, WithoutAPaintRunsAtTheLimitAndNotBefore) {
  int runs = 0;
  QElapsedTimer since;
  since.start();
  qint64 ranAt = -1;
  AfterFirstPaint after(
      [&] {
        ++runs;
        ranAt = since.elapsed();
      },
      200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
  // Leaves 10 ms of slack under the 200 ms limit, so a timer that fires slightly early still
  // passes.
  EXPECT_GE(ranAt, 190);
  EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, DestroyedFirstTheTaskNeverRuns) {
  int runs = 0;
  auto after = std::make_unique<AfterFirstPaint>([&] { ++runs; }, 50);
  after.reset();
  QTest::qWait(150);
  EXPECT_EQ(runs, 0);
}

}  // namespace
