// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "platform/audio/AudioTime.h"
#include "platform/audio/ClockPacer.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/SystemClock.h"

namespace {

using namespace std::chrono_literals;
// A deadline the clock never reaches in a test, so a sleep until it can end only by an interrupt.
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// Runs sleep on a thread of its own: true when it returns within five seconds (far more than
// any wait below asks for), false when it missed its wake; that sleep is then interrupted
// until it ends, so that the test can go on to fail.
bool ReturnsWithinFiveSeconds(Clock& clock, const std::function<void()>& sleep) {
  // The future from std::async joins its thread when destroyed, so leaving this function while the
  // sleep still runs would hang here.
  auto done = std::async(std::launch::async, sleep);
  if (done.wait_for(5s) == std::future_status::ready) return true;
  // Up to 100 interrupts, 50 ms apart: sleep may hold several waits, and one interrupt ends only
  // one of them.
  for (int i = 0; i < 100 && done.wait_for(50ms) != std::future_status::ready; ++i)
    clock.Interrupt();
  if (done.wait_for(0s) != std::future_status::ready) {
    std::fprintf(stderr, "a sleep ends neither by its deadline nor by interrupts\n");
    // Returning would block for good in the future's destructor, so the whole program ends
    // instead.
    std::abort();
  }
  return false;
}

TEST(ManualClock, AdvanceStopsAtEveryDeadlineOnTheWay) {
  ManualClock clock(1000);
  // A plain vector with no lock: reading it below relies on Advance returning only once the
  // sleeper is asleep again.
  std::vector<std::int64_t> woke;
  std::atomic<bool> done{false};
  std::thread sleeper([&] {
    for (std::int64_t deadline : {1500, 2500, 2600}) {
      clock.SleepUntil(deadline);
      woke.push_back(clock.NowMicros());
    }
    done = true;
    // Keeps the thread asleep after its last deadline, until the Interrupt before join.
    clock.SleepUntil(kForever);
  });
  // Without this the clock could reach 11000 before the thread's first sleep, and the first wake
  // would record that instead of 1500.
  clock.WaitForSleeper();
  clock.Advance(10000);
  // Each wake saw its own deadline, not the end of the advance.
  EXPECT_EQ(woke, (std::vector<std::int64_t>{1500, 2500, 2600}));
  EXPECT_TRUE(done);
  EXPECT_EQ(clock.NowMicros(), 11000);
  clock.Interrupt();
  sleeper.join();
}

TEST(ManualClock, InterruptIsKeptUntilTheNextSleep) {
  ManualClock clock;
  clock.Interrupt();
  ASSERT_TRUE(ReturnsWithinFiveSeconds(clock, [&] { clock.SleepUntil(kForever); }));
  EXPECT_EQ(clock.NowMicros(), 0);
  // Used up: the next sleep lasts until its deadline.
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.SleepUntil(100);
    woke = true;
    clock.SleepUntil(kForever);
  });
  clock.WaitForSleeper();
  // 99 and then 1 put the wake exactly at 100, neither a microsecond early nor late.
  clock.Advance(99);
  EXPECT_FALSE(woke) << "woke before its deadline";
  clock.Advance(1);
  EXPECT_TRUE(woke);
  clock.Interrupt();
  sleeper.join();
}

TEST(ManualClock, SettleWaitsForTheSleeperToActOnAnInterrupt) {
  ManualClock clock;
  std::atomic<int> rounds{0};
  std::atomic<bool> quit{false};
  std::thread sleeper([&] {
    while (!quit) {
      clock.SleepUntil(kForever);
      ++rounds;
    }
  });
  clock.WaitForSleeper();
  const int before = rounds;
  clock.Interrupt();
  // Without this wait, rounds could be read before the woken thread has counted.
  clock.Settle();
  EXPECT_EQ(rounds, before + 1);
  // Set before the interrupt: the loop tests quit only after a wake, so the other order could send
  // it back to sleep and hang the join.
  quit = true;
  clock.Interrupt();
  sleeper.join();
}

TEST(SystemClock, SleepsUntilItsDeadlineAndNoLonger) {
  SystemClock clock;
  std::int64_t woke = 0;
  const std::int64_t past = clock.NowMicros() - 1;
  ASSERT_TRUE(ReturnsWithinFiveSeconds(clock, [&] {
    clock.SleepUntil(past);
    woke = clock.NowMicros();
  }));
  EXPECT_LT(woke - past, 1000000) << "a deadline gone by returns at once";
  const std::int64_t deadline = clock.NowMicros() + 50000;
  ASSERT_TRUE(ReturnsWithinFiveSeconds(clock, [&] {
    clock.SleepUntil(deadline);
    woke = clock.NowMicros();
  })) << "a deadline to come returns once it has come";
  EXPECT_GE(woke, deadline) << "and not before";
}

TEST(SystemClock, InterruptWakesASleeperAndOnlyThen) {
  SystemClock clock;
  std::atomic<bool> interrupted{false};
  bool wokeAfter = false;
  std::thread waker([&] {
    std::this_thread::sleep_for(100ms);  // the sleeper is (most likely) asleep by now
    // Set before the interrupt, so that a sleeper woken by it is sure to read true.
    interrupted = true;
    clock.Interrupt();
  });
  // Kept rather than asserted at once: a failed ASSERT returns from the test, and destroying the
  // unjoined waker would terminate the program.
  const bool woke = ReturnsWithinFiveSeconds(clock, [&] {
    clock.SleepUntil(kForever);
    wokeAfter = interrupted;
  });
  waker.join();
  ASSERT_TRUE(woke) << "the interrupt did not wake it";
  EXPECT_TRUE(wokeAfter) << "it woke before the interrupt";
}

// The interrupt was posted before the sleep; it ends that one sleep and is used up by it.
TEST(SystemClock, AnInterruptWithNoSleeperIsKeptForTheNextSleep) {
  SystemClock clock;
  clock.Interrupt();
  std::int64_t woke = 0;
  // A minute ahead, far beyond the helper's five seconds, so only the kept interrupt can end this
  // sleep in time.
  const std::int64_t far = clock.NowMicros() + 60000000;
  ASSERT_TRUE(ReturnsWithinFiveSeconds(clock, [&] {
    clock.SleepUntil(far);
    woke = clock.NowMicros();
  })) << "the kept interrupt was lost";
  const std::int64_t deadline = clock.NowMicros() + 50000;
  ASSERT_TRUE(ReturnsWithinFiveSeconds(clock, [&] {
    clock.SleepUntil(deadline);
    woke = clock.NowMicros();
  }));
  EXPECT_GE(woke, deadline) << "the interrupt ended a second sleep too";
}

TEST(ClockPacer, PlaysAtTheRateUpToWhatWasWritten) {
  ManualClock clock;
  ClockPacer pacer(clock, 44100);
  pacer.Wrote(44100);
  EXPECT_EQ(pacer.RoomFrames(), 0);
  // Half a second at 44100 frames a second is 22050 played, which frees as much room.
  clock.Advance(500000);
  EXPECT_EQ(pacer.PlayedFrames(), 22050);
  EXPECT_EQ(pacer.RoomFrames(), 22050);
  clock.Advance(2000000);
  EXPECT_EQ(pacer.PlayedFrames(), 44100);  // ran dry: never past what was written
}

TEST(ClockPacer, AfterRunningDryNewFramesStartWhenTheyArrive) {
  ManualClock clock;
  ClockPacer pacer(clock, 44100);
  pacer.Wrote(4410);
  // The 4410 frames last 100 ms, so the pacer is idle for the other 900. Were that idle time
  // counted, the next 4410 would appear played as soon as they were written.
  clock.Advance(1000000);
  EXPECT_EQ(pacer.PlayedFrames(), 4410);
  pacer.Wrote(4410);
  EXPECT_EQ(pacer.PlayedFrames(), 4410);
  clock.Advance(50000);
  EXPECT_EQ(pacer.PlayedFrames(), 4410 + 2205);
}

TEST(ClockPacer, PauseHoldsAndFlushStartsAgainFromNothing) {
  ManualClock clock;
  ClockPacer pacer(clock, 44100);
  pacer.Wrote(44100);
  clock.Advance(100000);
  pacer.SetPaused(true);
  // Five paused seconds add nothing: 100 ms before and 100 ms after give 4410 + 4410 = 8820.
  clock.Advance(5000000);
  EXPECT_EQ(pacer.PlayedFrames(), 4410);
  pacer.SetPaused(false);
  clock.Advance(100000);
  EXPECT_EQ(pacer.PlayedFrames(), 8820);
  // 35280 frames are still unplayed here; the flush drops them and the played count alike, so the
  // full room is back.
  pacer.Flush();
  EXPECT_EQ(pacer.PlayedFrames(), 0);
  EXPECT_EQ(pacer.RoomFrames(), 44100);
}

// MicrosFor must give the smallest sufficient wait: at 44100 Hz one frame lasts about 22.7 us, so
// 23 covers it and 22 does not.
TEST(AudioTime, WaitsAreLongEnoughForTheFramesTheyWaitFor) {
  for (std::int64_t frames : {1, 587, 588, 17640, 44100, 44101, 123456789}) {
    EXPECT_GE(audio_time::FramesIn(audio_time::MicrosFor(frames)), frames) << frames;
    EXPECT_LT(audio_time::FramesIn(audio_time::MicrosFor(frames) - 1), frames) << frames;
  }
}

}  // namespace
