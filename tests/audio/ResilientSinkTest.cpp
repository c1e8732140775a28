// SPDX-License-Identifier: GPL-3.0-or-later
// ResilientSink over scripted outputs, with test time: sound joins and leaves at the frame due,
// and the position runs on in real time throughout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioTime.h"
#include "platform/audio/ClockPacer.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/ResilientSink.h"
#include "tests/audio/FakeCdDrive.h"

namespace {

using namespace std::chrono_literals;
constexpr std::int64_t Ms(std::int64_t ms) {
  return audio_time::FramesIn(ms * 1000);
}

// An output that opens only while the test allows, plays by the clock, keeps what it was given,
// and can be lost or hang.
class ScriptedOutput : public AudioSink {
 public:
  ScriptedOutput(Clock& clock, bool opens, std::function<void()> destroyed = {})
      : pacer_(clock, 2 * audio_time::kSampleRate),
        opens_(opens),
        destroyed_(std::move(destroyed)) {}
  ~ScriptedOutput() override {
    if (destroyed_) destroyed_();
  }
  bool Open(std::string& error) override {
    error = opens_ ? "" : "not there";
    return opens_;
  }
  const char* Name() const override { return "scripted"; }
  bool Write(const std::int16_t* samples, std::size_t frames) override {
    std::lock_guard lock(mutex_);
    if (lost_) return false;
    if (first_ == 0) first_ = samples[0];
    pacer_.Wrote(static_cast<std::int64_t>(frames));
    return true;
  }
  std::int64_t PlayedFrames() override {
    std::lock_guard lock(mutex_);
    if (!lost_ && !hung_) last_ = pacer_.PlayedFrames();
    return last_;
  }
  void Flush() override { pacer_.Flush(); }
  void SetPaused(bool paused) override { pacer_.SetPaused(paused); }
  void SetVolume(std::uint16_t, std::uint16_t) override {}
  void GetVolume(std::uint16_t& left, std::uint16_t& right) override { left = right = 65535; }
  std::size_t WritableFrames() override {
    if (refusing_) return 0;
    return static_cast<std::size_t>(std::max<std::int64_t>(pacer_.RoomFrames(), 0));
  }
  bool Lost() override {
    std::lock_guard lock(mutex_);
    return lost_;
  }

  // Gone now: the position stays where the sound stopped, whoever read it last.
  void SetLost() {
    std::lock_guard lock(mutex_);
    if (!hung_) last_ = pacer_.PlayedFrames();
    lost_ = true;
  }
  void SetHung() {
    std::lock_guard lock(mutex_);
    hung_ = true;
  }
  // Plays out what it holds, and asks for nothing more.
  void SetRefusing() { refusing_ = true; }
  std::int16_t FirstSample() {
    std::lock_guard lock(mutex_);
    return first_;
  }

 private:
  ClockPacer pacer_;
  const bool opens_;
  const std::function<void()> destroyed_;
  std::mutex mutex_;
  bool lost_ = false;
  bool hung_ = false;
  std::atomic<bool> refusing_{false};
  std::int64_t last_ = 0;
  std::int16_t first_ = 0;
};

class ResilientSinkTest : public ::testing::Test {
 protected:
  ResilientSinkTest()
      : sink_({{"scripted",
                [this](std::string&) -> std::unique_ptr<AudioSink> {
                  auto out = std::make_unique<ScriptedOutput>(clock_, available_.load());
                  std::lock_guard lock(mutex_);
                  if (available_) latest_ = out.get();
                  return out;
                },
                [this] { return available_.load(); }}},
              clock_, true, "") {}

  // Lets the next attempt (about a second away) open an output, and waits for it.
  ScriptedOutput* Connect() {
    available_ = true;
    for (int i = 0; i < 300 && std::string(sink_.Name()) != "scripted"; ++i)
      std::this_thread::sleep_for(10ms);
    available_ = false;
    EXPECT_STREQ(sink_.Name(), "scripted");
    std::lock_guard lock(mutex_);
    return latest_;
  }

  // Two seconds written while playing, then an output up and taken over, half a second heard.
  ScriptedOutput* PlayingHalfASecondIn() {
    sink_.AwaitFirstAttempt(5000);
    sink_.SetPaused(false);
    WriteFrames(0, Ms(2000));
    ScriptedOutput* out = Connect();
    if (!out) return nullptr;
    sink_.WritableFrames();
    clock_.Advance(500000);
    return out;
  }

  // The output is lost, and nothing plays (stopped, or paused) until the server is back.
  void LoseItThenServerBack(ScriptedOutput* out) {
    out->SetLost();
    sink_.PlayedFrames();  // gives it up
    EXPECT_STREQ(sink_.Name(), "null");
    available_ = true;
  }

  // Waits (in real time) for the output the worker opens; the position's time stands still.
  ScriptedOutput* Opened() {
    for (int i = 0; i < 300 && std::string(sink_.Name()) != "scripted"; ++i)
      std::this_thread::sleep_for(10ms);
    std::lock_guard lock(mutex_);
    return std::string(sink_.Name()) == "scripted" ? latest_ : nullptr;
  }

  void WriteFrames(std::int64_t from, std::int64_t count) {
    const std::vector<std::int16_t> samples = FakeCdDrive::Expected(from, from + count);
    sink_.Write(samples.data(), static_cast<std::size_t>(count));
  }

  ManualClock clock_;
  std::atomic<bool> available_{false};
  std::mutex mutex_;
  ScriptedOutput* latest_ = nullptr;
  ResilientSink sink_;
};

TEST_F(ResilientSinkTest, SoundJoinsAndLeavesAtTheFrameDueWhileTimeRunsOn) {
  EXPECT_EQ(sink_.AwaitFirstAttempt(5000), "velmora: no sound device or server; playing silently");
  EXPECT_STREQ(sink_.Name(), "null");
  sink_.SetPaused(false);
  WriteFrames(0, Ms(1000));
  clock_.Advance(400000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(400)) << "silent, in real time";

  // An output comes up: it starts with the frame due now, and the position goes on from there.
  ScriptedOutput* first = Connect();
  ASSERT_TRUE(first);
  EXPECT_GT(sink_.WritableFrames(), 0u);  // the engine's next call takes it over
  EXPECT_EQ(first->FirstSample(), FakeCdDrive::SampleAt(Ms(400), 0));
  EXPECT_EQ(sink_.PlayedFrames(), Ms(400));
  clock_.Advance(100000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500));

  // It goes away: time runs on silently from where its sound stopped.
  first->SetLost();
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500));
  EXPECT_STREQ(sink_.Name(), "null");
  clock_.Advance(200000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(700));

  // The next one starts where playback has got to by then, not where the first was cut.
  ScriptedOutput* second = Connect();
  ASSERT_TRUE(second);
  sink_.WritableFrames();
  EXPECT_EQ(second->FirstSample(), FakeCdDrive::SampleAt(Ms(700), 0));
  clock_.Advance(300000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(1000));
}

TEST_F(ResilientSinkTest, AnOutputThatHangsIsGivenUpAndTimeRunsOn) {
  ScriptedOutput* out = PlayingHalfASecondIn();
  ASSERT_TRUE(out);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500));
  out->SetHung();
  clock_.Advance(2000000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500)) << "a slow server gets a few seconds";
  clock_.Advance(1500000);
  sink_.PlayedFrames();  // sees it stand still too long
  EXPECT_STREQ(sink_.Name(), "null");
  clock_.Advance(500000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(1000));
}

// Nobody reads the position (a tool that only plays): the engine's own calls, which come every
// second or two while it plays, see the hang, without the worker looking in.
TEST_F(ResilientSinkTest, AHangIsSeenByTheEnginesCallsAlone) {
  ScriptedOutput* out = PlayingHalfASecondIn();
  ASSERT_TRUE(out);
  sink_.WritableFrames();
  out->SetHung();
  sink_.WritableFrames();
  clock_.Advance(3500000);
  sink_.WritableFrames();
  EXPECT_STREQ(sink_.Name(), "null");
}

// A server that stops answering may run its position on to the last frame written and then
// take nothing more: that too is a hang.
TEST_F(ResilientSinkTest, AnOutputThatPlaysOutAndTakesNoMoreIsGivenUp) {
  ScriptedOutput* out = PlayingHalfASecondIn();
  ASSERT_TRUE(out);
  out->SetRefusing();
  clock_.Advance(1500000);
  EXPECT_EQ(sink_.WritableFrames(), 0u);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(2000)) << "all it was given";
  clock_.Advance(2900000);
  sink_.WritableFrames();
  EXPECT_STREQ(sink_.Name(), "scripted") << "a slow server gets a few seconds";
  clock_.Advance(200000);
  EXPECT_GT(sink_.WritableFrames(), 0u) << "silent room, by the clock";
  EXPECT_STREQ(sink_.Name(), "null");
}

// The server came back while nothing played, and no attempt is due for seconds: a start (a
// seek, a play) is heard from its first frame. An attempt is made for it at once, and the disc
// stands at the start until its output takes over, however long connecting takes.
TEST_F(ResilientSinkTest, AStartOnceTheServerIsBackIsHeardFromItsFirstFrame) {
  ScriptedOutput* out = PlayingHalfASecondIn();
  ASSERT_TRUE(out);
  sink_.Flush();  // stopped
  LoseItThenServerBack(out);
  WriteFrames(Ms(8000), Ms(2000));
  clock_.Advance(300000);  // connecting
  ScriptedOutput* next = Opened();
  ASSERT_TRUE(next);
  EXPECT_EQ(sink_.PlayedFrames(), 0) << "the start waits for its output";
  sink_.WritableFrames();  // the engine's next call takes it over
  EXPECT_EQ(next->FirstSample(), FakeCdDrive::SampleAt(Ms(8000), 0));
  clock_.Advance(200000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(200));
}

// The output that start waited for goes too: time runs on silently from where its sound stopped.
TEST_F(ResilientSinkTest, AfterTheStartsOutputIsLostTimeRunsOn) {
  ScriptedOutput* out = PlayingHalfASecondIn();
  ASSERT_TRUE(out);
  sink_.Flush();
  LoseItThenServerBack(out);
  WriteFrames(Ms(8000), Ms(2000));
  ScriptedOutput* next = Opened();
  ASSERT_TRUE(next);
  available_ = false;
  sink_.WritableFrames();
  clock_.Advance(200000);
  next->SetLost();
  EXPECT_EQ(sink_.PlayedFrames(), Ms(200));
  clock_.Advance(300000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500)) << "silent, in real time";
}

// Likewise a resume: heard from the frame it was paused at.
TEST_F(ResilientSinkTest, AResumeOnceTheServerIsBackIsHeardFromWhereItPaused) {
  ScriptedOutput* out = PlayingHalfASecondIn();
  ASSERT_TRUE(out);
  sink_.SetPaused(true);
  LoseItThenServerBack(out);
  sink_.SetPaused(false);
  clock_.Advance(300000);
  ScriptedOutput* next = Opened();
  ASSERT_TRUE(next);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500)) << "the resume waits for its output";
  sink_.WritableFrames();
  EXPECT_EQ(next->FirstSample(), FakeCdDrive::SampleAt(Ms(500), 0));
  clock_.Advance(200000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(700));
}

// What a hand-over needs is kept: the frames not heard yet, and never more than ten seconds of
// them, whatever the output's position says.
TEST_F(ResilientSinkTest, KeptAreTheFramesNotHeardYetTenSecondsAtMost) {
  ASSERT_TRUE(PlayingHalfASecondIn());
  EXPECT_EQ(sink_.KeptFrames(), static_cast<std::size_t>(Ms(2000)));
  clock_.Advance(1500000);  // all two seconds heard
  WriteFrames(Ms(2000), Ms(1000));
  EXPECT_EQ(sink_.KeptFrames(), static_cast<std::size_t>(Ms(1000)));
  // Twelve seconds more at once, a second a write, while the position stands at two.
  for (int s = 3; s < 15; ++s) WriteFrames(Ms(1000) * s, Ms(1000));
  EXPECT_EQ(sink_.KeptFrames(), static_cast<std::size_t>(Ms(10000)));
}

// An output lost while nobody looked played on until it went: the loss is dated from where its
// sound stopped, so the position keeps real time however late the loss is noticed.
struct LateLoss {
  const char* name;
  std::int64_t playsOnMicros;  // after the last look, until it is lost
  std::int64_t unseenMicros;   // lost, before anyone looks
  bool byTheEngine;            // the engine's next call notices it, or a reading of the position
};

void PrintTo(const LateLoss& loss, std::ostream* os) {
  *os << loss.name;
}

class LateLossTest : public ResilientSinkTest, public ::testing::WithParamInterface<LateLoss> {};

TEST_P(LateLossTest, TheLossIsDatedFromWhenTheSoundStopped) {
  const LateLoss& loss = GetParam();
  ScriptedOutput* out = PlayingHalfASecondIn();
  ASSERT_TRUE(out);
  WriteFrames(Ms(2000), Ms(6000));
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500));
  clock_.Advance(loss.playsOnMicros);
  out->SetLost();
  clock_.Advance(loss.unseenMicros);
  if (loss.byTheEngine) sink_.WritableFrames();
  const std::int64_t due = Ms(500) + audio_time::FramesIn(loss.playsOnMicros + loss.unseenMicros);
  EXPECT_EQ(sink_.PlayedFrames(), due);
  EXPECT_STREQ(sink_.Name(), "null");
  clock_.Advance(500000);
  EXPECT_EQ(sink_.PlayedFrames(), due + Ms(500)) << "and runs on silently";
}

INSTANTIATE_TEST_SUITE_P(ResilientSink, LateLossTest,
                         ::testing::Values(LateLoss{"SeenAtOnce", 1000000, 0, false},
                                           LateLoss{"ReadASecondLater", 1000000, 1000000, false},
                                           LateLoss{"EngineTwoSecondsLater", 1500000, 2000000,
                                                    true},
                                           LateLoss{"LostRightAfterALook", 0, 2500000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// An output is never destroyed on a caller's thread (closing a stream may wait on its server):
// not a lost one, nor the live one when the sink goes.
TEST(ResilientSinkOutputs, AreDestroyedOffTheCallersThread) {
  ManualClock clock;
  std::mutex mutex;
  std::vector<std::thread::id> destroyedOn;
  std::vector<ScriptedOutput*> made;
  auto sink = std::make_unique<ResilientSink>(
      std::vector<ResilientSink::Output>{{"scripted",
                                          [&](std::string&) -> std::unique_ptr<AudioSink> {
                                            auto out =
                                                std::make_unique<ScriptedOutput>(clock, true, [&] {
                                                  std::lock_guard lock(mutex);
                                                  destroyedOn.push_back(std::this_thread::get_id());
                                                });
                                            std::lock_guard lock(mutex);
                                            made.push_back(out.get());
                                            return out;
                                          }}},
      clock, true, "");
  const auto outputsMade = [&] {
    std::lock_guard lock(mutex);
    return made.size();
  };
  sink->AwaitFirstAttempt(5000);
  sink->SetPaused(false);
  const std::vector<std::int16_t> samples = FakeCdDrive::Expected(0, Ms(1000));
  sink->Write(samples.data(), samples.size() / 2);
  ASSERT_EQ(outputsMade(), 1u);
  made.front()->SetLost();
  sink->PlayedFrames();  // gives it up
  for (int i = 0; i < 300 && outputsMade() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(outputsMade(), 2u) << "the next one came up";
  sink->WritableFrames();  // and is taken over
  EXPECT_STREQ(sink->Name(), "scripted");
  sink.reset();
  std::lock_guard lock(mutex);
  ASSERT_EQ(destroyedOn.size(), 2u);
  for (const std::thread::id& id : destroyedOn) EXPECT_NE(id, std::this_thread::get_id());
}

// Made to connect later (as a starting program makes it), the sink tries no output before
// Connect, and connects once told to.
TEST(ResilientSinkConnectLater, TriesNothingUntilConnect) {
  ManualClock clock;
  std::atomic<int> tries{0};
  ResilientSink sink({{"scripted",
                       [&](std::string& error) -> std::unique_ptr<AudioSink> {
                         ++tries;
                         error = "not here";
                         return nullptr;
                       }}},
                     clock, true, "", /*connectLater=*/true);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(tries.load(), 0);
  EXPECT_STREQ(sink.Name(), "null");
  sink.Connect();
  EXPECT_EQ(sink.AwaitFirstAttempt(5000), "velmora: no sound device or server; playing silently");
  EXPECT_GE(tries.load(), 1);
}

}  // namespace

namespace {

// A start made while the first attempt to reach an output is still under way (a program that
// plays as it starts) waits for that attempt: the disc stands at its first frame, and the
// output that comes up starts with it; none found, time runs on from then. The wait is bounded.
class FirstAttemptTest : public ::testing::Test {
 protected:
  enum class Outcome { Pending, Opens, NoOutput };

  FirstAttemptTest()
      : sink_({{"scripted",
                [this](std::string& error) -> std::unique_ptr<AudioSink> {
                  std::unique_lock lock(mutex_);
                  asked_ = true;
                  changed_.notify_all();
                  changed_.wait(lock, [this] { return outcome_ != Outcome::Pending; });
                  if (outcome_ == Outcome::NoOutput) {
                    error = "not here";
                    return nullptr;
                  }
                  auto out = std::make_unique<ScriptedOutput>(clock_, true);
                  opened_ = out.get();
                  return out;
                }}},
              clock_, true, "") {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return asked_; });
  }
  ~FirstAttemptTest() override { End(Outcome::NoOutput); }

  void End(Outcome outcome) {
    {
      std::lock_guard lock(mutex_);
      if (outcome_ != Outcome::Pending) return;
      outcome_ = outcome;
    }
    changed_.notify_all();
  }

  void PlaySecondsFromTheStart(int seconds) {
    sink_.Flush();
    sink_.SetPaused(false);
    const std::vector<std::int16_t> samples = FakeCdDrive::Expected(0, Ms(1000) * seconds);
    sink_.Write(samples.data(), samples.size() / 2);
  }

  ManualClock clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;
  Outcome outcome_ = Outcome::Pending;
  ScriptedOutput* opened_ = nullptr;
  ResilientSink sink_;
};

TEST_F(FirstAttemptTest, TheOutputThatComesUpStartsWithTheFirstFrame) {
  PlaySecondsFromTheStart(2);
  clock_.Advance(800000);
  EXPECT_EQ(sink_.PlayedFrames(), 0) << "the disc waits at its first frame";
  End(Outcome::Opens);
  sink_.AwaitFirstAttempt(5000);
  sink_.WritableFrames();  // the engine's next call takes the output over
  ASSERT_TRUE(opened_);
  EXPECT_EQ(opened_->FirstSample(), FakeCdDrive::SampleAt(0, 0));
  clock_.Advance(300000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(300));
}

TEST_F(FirstAttemptTest, NoneFoundTimeRunsOnFromThen) {
  PlaySecondsFromTheStart(2);
  clock_.Advance(500000);
  EXPECT_EQ(sink_.PlayedFrames(), 0);
  End(Outcome::NoOutput);
  sink_.AwaitFirstAttempt(5000);
  EXPECT_EQ(sink_.PlayedFrames(), 0);
  clock_.Advance(400000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(400)) << "silent, in real time from the attempt's end";
}

TEST_F(FirstAttemptTest, AnAttemptThatHangsIsWaitedForThreeSecondsAtMost) {
  PlaySecondsFromTheStart(2);
  clock_.Advance(2900000);
  EXPECT_EQ(sink_.PlayedFrames(), 0);
  clock_.Advance(100000);
  sink_.PlayedFrames();
  clock_.Advance(500000);
  EXPECT_EQ(sink_.PlayedFrames(), Ms(500)) << "after the wait, time runs on silently";
}

}  // namespace
