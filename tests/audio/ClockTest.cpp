// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "platform/audio/AudioTime.h"
#include "platform/audio/ClockPacer.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/SystemClock.h"

namespace {

// Tests the clocks and the frame arithmetic that playback timing rests on. Tests with a manual
// clock move time by hand, so the expected frame counts are exact; where a second thread sleeps on
// that clock, the test waits until it is asleep before acting on it. A thread asleep until
// kForever can leave only through Interrupt, which therefore comes before each join of such a
// thread.
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

TEST(ManualClock, AdvanceStopsAtEveryDeadlineOnTheWay) {
  ManualClock clock(1000);
  std::vector<std::int64_t> woke;
  std::atomic<bool> done{false};
  std::thread sleeper([&] {
    for (std::int64_t deadline : {1500, 2500, 2600}) {
      clock.SleepUntil(deadline);
      woke.push_back(clock.NowMicros());
    }
    done = true;
    // Going back to sleep marks the point where the sleeper has finished its work. The test counts
    // on Advance returning only then, since woke is a plain vector that the main thread reads
    // next.
    clock.SleepUntil(kForever);
  });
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
  clock.SleepUntil(kForever);  // returns at once
  EXPECT_EQ(clock.NowMicros(), 0);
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
  clock.Settle();
  EXPECT_EQ(rounds, before + 1);
  // quit must be set before the interrupt: the sleeper looks at it only after waking, and in the
  // other order it could see false, sleep again and block the join.
  quit = true;
  clock.Interrupt();
  sleeper.join();
}

TEST(SystemClock, InterruptWakesASleeperAndAPastDeadlineReturns) {
  SystemClock clock;
  // The check is that this call returns at all.
  clock.SleepUntil(clock.NowMicros() - 1);
  std::thread waker([&] { clock.Interrupt(); });
  clock.SleepUntil(kForever);  // woken (or the interrupt came first and was kept)
  waker.join();
  SUCCEED();
}

TEST(ClockPacer, PlaysAtTheRateUpToWhatWasWritten) {
  ManualClock clock;
  ClockPacer pacer(clock, 44100);
  pacer.Wrote(44100);
  EXPECT_EQ(pacer.RoomFrames(), 0);
  // Half a second at 44100 frames a second is 22050 frames, which frees the same number of frames
  // of room.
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
  clock.Advance(1000000);
  EXPECT_EQ(pacer.PlayedFrames(), 4410);
  // The first 4410 frames last 100 ms, so the pacer has been dry for 900 ms. That time must not
  // count towards the new frames: 50 ms later just 2205 of them have played.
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
  // The 4410 frames come from the 100 ms before the pause; these five seconds add nothing.
  clock.Advance(5000000);
  EXPECT_EQ(pacer.PlayedFrames(), 4410);
  pacer.SetPaused(false);
  clock.Advance(100000);
  EXPECT_EQ(pacer.PlayedFrames(), 8820);
  pacer.Flush();
  EXPECT_EQ(pacer.PlayedFrames(), 0);
  EXPECT_EQ(pacer.RoomFrames(), 44100);
}

TEST(AudioTime, WaitsAreLongEnoughForTheFramesTheyWaitFor) {
  for (std::int64_t frames : {1, 587, 588, 17640, 44100, 44101, 123456789}) {
    // Together the two checks pin MicrosFor to the shortest wait that covers the frames: one
    // microsecond less must fall short.
    EXPECT_GE(audio_time::FramesIn(audio_time::MicrosFor(frames)), frames) << frames;
    EXPECT_LT(audio_time::FramesIn(audio_time::MicrosFor(frames) - 1), frames) << frames;
  }
}

}  // namespace
