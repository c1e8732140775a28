// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioTime.h"
#include "platform/audio/CaptureSink.h"
#include "platform/audio/DeemphasisFilter.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "platform/drive/CdDrive.h"
#include "tests/audio/FakeCdDrive.h"

namespace {

using State = PlaybackEngine::State;
// Drives a PlaybackEngine over in-memory discs and compares what reaches its sink, sample for
// sample, with what the disc holds. Every test but one moves a ManualClock by hand, so positions
// can be checked to the exact frame. The usual path is Play, Advance, then a look at the state,
// the position and the captured samples; after a seek, resume or new play, just the samples since
// the last flush count. The later tests play a treble-rich disc with flagged tracks and compare it
// with a DeemphasisFilter run separately. Play, Seek and Position work in sectors, 75 a second,
// and PositionFrame in frames, 44100 a second.
constexpr std::int64_t kSector = CdDrive::kFramesPerSector;
// In microseconds, the unit that Advance and FramesIn take.
constexpr std::int64_t kSecond = 1000000;

class PlaybackEngineTest : public ::testing::Test {
 protected:
  PlaybackEngineTest() {
    auto sink = std::make_unique<CaptureSink>(clock_);
    // The engine takes ownership of the sink on the next line, so this plain pointer is valid only
    // as long as engine_ lives.
    sink_ = sink.get();
    engine_ = std::make_unique<PlaybackEngine>(drive_, std::move(sink), clock_);
  }

  // Three tracks of two seconds each.
  FakeCdDrive drive_{{0, 150, 300}, 450};
  ManualClock clock_;
  CaptureSink* sink_ = nullptr;
  // Declared last, so it is destroyed first, while the drive and clock it was given still exist.
  std::unique_ptr<PlaybackEngine> engine_;
};

// The end sector is exclusive: 90 sectors last 1.2 s, so two seconds run past the end and the
// position must stop at 100 without counting on.
TEST_F(PlaybackEngineTest, PlaysExactlyTheSamplesOfTheRange) {
  ASSERT_TRUE(engine_->Play(10, 100));
  clock_.Advance(2 * kSecond);
  EXPECT_EQ(engine_->GetState(), State::Stopped);
  EXPECT_EQ(engine_->Position(), 100);
  EXPECT_EQ(engine_->PositionFrame(), 100 * kSector);
  EXPECT_FALSE(engine_->ReadFailed());
  EXPECT_EQ(sink_->Samples(), FakeCdDrive::Expected(10 * kSector, 100 * kSector));
  EXPECT_GE(sink_->EndsOfData(), 1);
}

TEST_F(PlaybackEngineTest, PositionCrossesTrackBoundariesAndEndsAtTheEnd) {
  ASSERT_TRUE(engine_->Play(100, 450));
  const std::int64_t start = 100 * kSector;
  const std::int64_t end = 450 * kSector;
  // The range lasts about 4.67 s, so the last checks fall after its end: at 4.75 s the sum would
  // be 58800 + 209475 = 268275, and the position must hold at 264600. Checking before each advance
  // keeps t equal to the time played.
  for (std::int64_t t = 0; t <= 6 * kSecond; t += kSecond / 4) {
    const std::int64_t expected = std::min(start + audio_time::FramesIn(t), end);
    EXPECT_EQ(engine_->PositionFrame(), expected) << "at " << t << " us";
    EXPECT_EQ(engine_->Position(), expected / kSector) << "at " << t << " us";
    EXPECT_EQ(engine_->GetState(), expected < end ? State::Playing : State::Stopped)
        << "at " << t << " us";
    clock_.Advance(kSecond / 4);
  }
  // Tracks 1, 2 and 3 follow one another sample for sample.
  EXPECT_EQ(sink_->Samples(), FakeCdDrive::Expected(start, end));
}

// A time that falls on no frame or sector edge: 1.234567 s is about 54444.4 frames, which lies in
// sector 92.
TEST_F(PlaybackEngineTest, PositionIsExactToTheFrame) {
  ASSERT_TRUE(engine_->Play(0, 450));
  clock_.Advance(1234567);
  EXPECT_EQ(engine_->PositionFrame(), audio_time::FramesIn(1234567));
  EXPECT_EQ(engine_->Position(), audio_time::FramesIn(1234567) / kSector);
}

TEST_F(PlaybackEngineTest, PauseAndResumeKeepThePosition) {
  ASSERT_TRUE(engine_->Play(0, 300));
  clock_.Advance(kSecond / 2);  // 22050 frames: halfway through a sector
  engine_->Pause();
  EXPECT_EQ(engine_->GetState(), State::Paused);
  EXPECT_EQ(engine_->PositionFrame(), 22050);
  clock_.Advance(3 * kSecond);
  EXPECT_EQ(engine_->GetState(), State::Paused);
  EXPECT_EQ(engine_->PositionFrame(), 22050);
  EXPECT_TRUE(sink_->Paused());

  engine_->Resume();
  EXPECT_EQ(engine_->GetState(), State::Playing);
  clock_.Advance(kSecond);
  EXPECT_EQ(engine_->PositionFrame(), 22050 + 44100);
  EXPECT_FALSE(sink_->Paused());
  clock_.Advance(10 * kSecond);
  EXPECT_EQ(engine_->GetState(), State::Stopped);
  EXPECT_EQ(engine_->Position(), 300);
  // Playback must go on from the very frame of the pause. Frame 22050 lies 294 frames into sector
  // 37, so starting again at the sector's edge would repeat half a sector.
  EXPECT_EQ(sink_->SamplesSinceFlush(), FakeCdDrive::Expected(22050, 300 * kSector));
}

// Pause acts only while playing and Resume only while paused. The Resume in mid-play must not
// restart or shift anything, hence the exact 44100 after one second.
TEST_F(PlaybackEngineTest, PauseAndResumeOutsideTheirStatesDoNothing) {
  engine_->Pause();
  EXPECT_EQ(engine_->GetState(), State::Stopped);
  ASSERT_TRUE(engine_->Play(0, 150));
  engine_->Resume();
  clock_.Advance(kSecond);
  EXPECT_EQ(engine_->GetState(), State::Playing);
  EXPECT_EQ(engine_->PositionFrame(), 44100);
  engine_->Stop();
  engine_->Resume();
  EXPECT_EQ(engine_->GetState(), State::Stopped);
}

TEST_F(PlaybackEngineTest, StopKeepsThePositionAndSilencesTheSink) {
  ASSERT_TRUE(engine_->Play(0, 450));
  clock_.Advance(kSecond + kSecond / 2);
  engine_->Stop();
  EXPECT_EQ(engine_->GetState(), State::Stopped);
  // One and a half seconds is 112.5 sectors; Position rounds down to the sector being played.
  EXPECT_EQ(engine_->Position(), 112);
  // The count is taken after settling, so that work still under way at the Stop is not mistaken
  // for a write made after it.
  clock_.Settle();
  const std::size_t written = sink_->Samples().size();
  clock_.Advance(5 * kSecond);
  EXPECT_EQ(engine_->Position(), 112);
  EXPECT_EQ(sink_->Samples().size(), written);
  EXPECT_TRUE(sink_->Paused());
  EXPECT_TRUE(sink_->SamplesSinceFlush().empty());
}

// A seek moves the position but keeps the end of the range: one second after sector 200 is 275,
// and playback still stops at 450. The flush drops what was queued from the old place, so the
// samples since then begin exactly at 200.
TEST_F(PlaybackEngineTest, SeekWhilePlayingPlaysOnFromThere) {
  ASSERT_TRUE(engine_->Play(0, 450));
  clock_.Advance(kSecond);
  engine_->Seek(200);
  EXPECT_EQ(engine_->Position(), 200);
  EXPECT_EQ(engine_->GetState(), State::Playing);
  clock_.Advance(kSecond);
  EXPECT_EQ(engine_->Position(), 275);
  clock_.Advance(10 * kSecond);
  EXPECT_EQ(engine_->GetState(), State::Stopped);
  EXPECT_EQ(engine_->Position(), 450);
  EXPECT_EQ(sink_->SamplesSinceFlush(), FakeCdDrive::Expected(200 * kSector, 450 * kSector));
}

struct SeekCase {
  const char* name;
  // Brings a fresh engine into the state that the seek starts from.
  std::function<void(PlaybackEngine&, ManualClock&)> before;
  int target;
  State state;
  int position;  // right after the seek and still after time passes, unless playing
};

TEST_F(PlaybackEngineTest, SeekKeepsPausedAndStoppedAsTheyWere) {
  // A target beyond the range being played stops at that range's end, so 400 becomes 150, and a
  // negative one becomes 0. With nothing played there is no range to limit the target, and 120
  // stays 120.
  const SeekCase cases[] = {
      {"paused",
       [](PlaybackEngine& e, ManualClock& c) {
         e.Play(0, 450);
         c.Advance(kSecond);
         e.Pause();
       },
       300, State::Paused, 300},
      {"stopped", [](PlaybackEngine&, ManualClock&) {}, 120, State::Stopped, 120},
      {"playing past the end",
       [](PlaybackEngine& e, ManualClock& c) {
         e.Play(0, 150);
         c.Advance(kSecond);
       },
       400, State::Stopped, 150},
      {"negative", [](PlaybackEngine&, ManualClock&) {}, -20, State::Stopped, 0},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCdDrive drive({0, 150, 300}, 450);
    ManualClock clock;
    PlaybackEngine engine(drive, std::make_unique<CaptureSink>(clock), clock);
    c.before(engine, clock);
    engine.Seek(c.target);
    EXPECT_EQ(engine.GetState(), c.state);
    EXPECT_EQ(engine.Position(), c.position);
    // Looked at again after two seconds, to show that the seek did not start playback.
    clock.Advance(2 * kSecond);
    EXPECT_EQ(engine.GetState(), c.state);
    EXPECT_EQ(engine.Position(), c.position);
  }
}

// A seek while paused must replace the place that Resume goes back to: nothing from around sector
// 75, where the pause fell, may follow the flush.
TEST_F(PlaybackEngineTest, PausedSeekThenResumePlaysFromTheNewPlace) {
  ASSERT_TRUE(engine_->Play(0, 450));
  clock_.Advance(kSecond);
  engine_->Pause();
  engine_->Seek(330);
  engine_->Resume();
  clock_.Advance(10 * kSecond);
  EXPECT_EQ(engine_->Position(), 450);
  EXPECT_EQ(sink_->SamplesSinceFlush(), FakeCdDrive::Expected(330 * kSector, 450 * kSector));
}

// No Stop is needed in between. The new range replaces both the place and the end of the old one,
// and what was queued from the old range is flushed, leaving exactly ten sectors.
TEST_F(PlaybackEngineTest, PlayWhilePlayingStartsTheNewRange) {
  ASSERT_TRUE(engine_->Play(0, 450));
  clock_.Advance(kSecond);
  ASSERT_TRUE(engine_->Play(300, 310));
  EXPECT_EQ(engine_->Position(), 300);
  clock_.Advance(kSecond);
  EXPECT_EQ(engine_->GetState(), State::Stopped);
  EXPECT_EQ(engine_->Position(), 310);
  EXPECT_EQ(sink_->SamplesSinceFlush(), FakeCdDrive::Expected(300 * kSector, 310 * kSector));
}

TEST_F(PlaybackEngineTest, PlayRefusesAnEmptyRangeAndChangesNothing) {
  ASSERT_TRUE(engine_->Play(0, 450));
  clock_.Advance(kSecond);
  // Empty, backwards, starting below zero, and empty at zero. The clock stands still throughout,
  // so the running play must stay at sector 75 after each refusal.
  const std::pair<int, int> ranges[] = {{5, 5}, {10, 3}, {-1, 10}, {0, 0}};
  for (const auto& [from, to] : ranges) {
    EXPECT_FALSE(engine_->Play(from, to)) << from << ".." << to;
    EXPECT_EQ(engine_->GetState(), State::Playing);
    EXPECT_EQ(engine_->Position(), 75);
  }
}

struct ReadFailureCase {
  const char* name;
  // Applied in the middle of a play, once a second has been heard.
  std::function<void(FakeCdDrive&)> fault;
};

// Whatever the fault, audio already read is still played out, and the engine stops where that
// audio ends, not at the moment of the fault.
TEST(PlaybackEngineReadErrors, ShortReadStopsCleanlyWhereTheGoodAudioEnds) {
  const ReadFailureCase cases[] = {
      {"scratch", [](FakeCdDrive& d) { d.FailFrom(200); }},
      {"disc removed", [](FakeCdDrive& d) { d.SetRemoved(true); }},
      {"drive throws", [](FakeCdDrive& d) { d.SetThrows(true); }},
  };
  for (const ReadFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCdDrive drive({0, 150, 300}, 450);
    ManualClock clock;
    auto owned = std::make_unique<CaptureSink>(clock);
    CaptureSink& sink = *owned;
    PlaybackEngine engine(drive, std::move(owned), clock);
    ASSERT_TRUE(engine.Play(0, 450));
    clock.Advance(kSecond);
    c.fault(drive);
    // No time has passed since the fault was set, so the failure must not show yet.
    EXPECT_FALSE(engine.ReadFailed());
    clock.Advance(10 * kSecond);
    EXPECT_EQ(engine.GetState(), State::Stopped);
    EXPECT_TRUE(engine.ReadFailed());
    // Everything read before the fault was played, to the last good sector.
    const std::vector<std::int16_t> played = sink.Samples();
    const auto goodFrames = static_cast<std::int64_t>(played.size() / 2);
    // A failed read must not leave part of a sector in the sink. The count must also pass the 75
    // sectors already heard, which proves that audio read ahead was not thrown away.
    EXPECT_EQ(goodFrames % kSector, 0);
    EXPECT_GT(goodFrames, 75 * kSector);
    EXPECT_LE(goodFrames, 200 * kSector);
    // The position must match what was heard, not how far reading had got.
    EXPECT_EQ(engine.PositionFrame(), goodFrames);
    EXPECT_EQ(played, FakeCdDrive::Expected(0, goodFrames));
  }
}

TEST(PlaybackEngineReadErrors, FaultBeforeThePlayStopsAtOnceAndPlayClearsIt) {
  FakeCdDrive drive({0, 150, 300}, 450);
  ManualClock clock;
  PlaybackEngine engine(drive, std::make_unique<CaptureSink>(clock), clock);
  drive.SetRemoved(true);
  // Play accepts the range even though the disc is gone: the failure shows only once the engine
  // has tried to read. With nothing to play out, Settle is enough and the clock need not move.
  ASSERT_TRUE(engine.Play(150, 450));
  clock.Settle();
  EXPECT_EQ(engine.GetState(), State::Stopped);
  EXPECT_TRUE(engine.ReadFailed());
  EXPECT_EQ(engine.Position(), 150);

  drive.SetRemoved(false);
  // A new Play clears the failure at once, before any read of its own has finished.
  ASSERT_TRUE(engine.Play(150, 160));
  EXPECT_FALSE(engine.ReadFailed());
  clock.Advance(kSecond);
  EXPECT_EQ(engine.Position(), 160);
  EXPECT_FALSE(engine.ReadFailed());
}

// Play does not check the end against the disc, so 500 is accepted here. Reading comes up short at
// sector 100, and that counts as a read failure although every sector before it played.
TEST(PlaybackEngineReadErrors, ReadingPastTheLeadOutStopsAtTheLeadOut) {
  FakeCdDrive drive({0}, 100);
  ManualClock clock;
  PlaybackEngine engine(drive, std::make_unique<CaptureSink>(clock), clock);
  ASSERT_TRUE(engine.Play(50, 500));
  clock.Advance(5 * kSecond);
  EXPECT_EQ(engine.GetState(), State::Stopped);
  EXPECT_EQ(engine.Position(), 100);
  EXPECT_TRUE(engine.ReadFailed());
}

TEST(PlaybackEngineSink, WriteFailureStopsWithoutBlamingTheDisc) {
  FakeCdDrive drive({0}, 450);
  ManualClock clock;
  auto owned = std::make_unique<CaptureSink>(clock);
  // Set before the move, as the sink belongs to the engine afterwards.
  owned->SetFailWrites(true);
  PlaybackEngine engine(drive, std::move(owned), clock);
  ASSERT_TRUE(engine.Play(0, 450));
  clock.Settle();
  EXPECT_EQ(engine.GetState(), State::Stopped);
  // ReadFailed speaks for the disc alone; a sink that refuses data stops playback without setting
  // it. No frame was accepted, so the position stays at the start.
  EXPECT_FALSE(engine.ReadFailed());
  EXPECT_EQ(engine.Position(), 0);
}

// The calls must not wait for a lock held across the drive's read: if one did, the test would hang
// here, since Release comes only after all of them.
TEST(PlaybackEngineThreading, ASlowReadNeverHoldsTheCaller) {
  FakeCdDrive drive({0}, 450);
  ManualClock clock;
  PlaybackEngine engine(drive, std::make_unique<CaptureSink>(clock), clock);
  drive.Hold();
  ASSERT_TRUE(engine.Play(0, 450));
  drive.WaitUntilHeld();
  // The thread is stuck inside the drive; every call still returns.
  EXPECT_EQ(engine.GetState(), State::Playing);
  EXPECT_EQ(engine.Position(), 0);
  engine.Pause();
  EXPECT_EQ(engine.GetState(), State::Paused);
  engine.Seek(100);
  engine.Resume();
  engine.Stop();
  EXPECT_EQ(engine.GetState(), State::Stopped);
  EXPECT_EQ(engine.Position(), 100);
  // The read that now finishes belongs to the play from sector 0, which has been stopped. Its data
  // must be dropped, without restarting playback or moving the position from 100.
  drive.Release();
  clock.Advance(kSecond);
  EXPECT_EQ(engine.GetState(), State::Stopped);
  EXPECT_EQ(engine.Position(), 100);
}

TEST(PlaybackEngineThreading, DestroyedWhileAReadIsInProgress) {
  FakeCdDrive drive({0}, 450);
  ManualClock clock;
  auto engine =
      std::make_unique<PlaybackEngine>(drive, std::make_unique<CaptureSink>(clock), clock);
  drive.Hold();
  ASSERT_TRUE(engine->Play(0, 450));
  drive.WaitUntilHeld();
  // Destroying the engine has to wait for the read in progress, so the release must come from
  // another thread; after reset on this one it would never be reached. The short sleep makes it
  // likely that the destructor is already waiting by then.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    drive.Release();
  });
  engine.reset();
  releaser.join();
  SUCCEED();
}

TEST(PlaybackEngineWholeDisc, SeventyFourMinutesOnTheNullSinkInOneGo) {
  // 74 minutes at 75 sectors a second are 333000 sectors. Half of that is 37 minutes, so the first
  // advance lands exactly on the second track's start, and the 38 minutes after it run one minute
  // past the end.
  const int leadOut = 74 * 60 * 75;
  FakeCdDrive drive({0, leadOut / 2}, leadOut);
  drive.SetSilent(true);
  ManualClock clock;
  PlaybackEngine engine(drive, std::make_unique<NullSink>(clock), clock);
  ASSERT_TRUE(engine.Play(0, leadOut));
  clock.Advance(37LL * 60 * kSecond);
  EXPECT_EQ(engine.GetState(), State::Playing);
  EXPECT_EQ(engine.Position(), leadOut / 2);
  clock.Advance(38LL * 60 * kSecond);
  EXPECT_EQ(engine.GetState(), State::Stopped);
  EXPECT_EQ(engine.Position(), leadOut);
}

// A sanity check that the null sink moves with real time; the amount is not asserted.
TEST(PlaybackEngineRealTime, NullSinkAdvancesInRealTime) {
  // 7500 sectors last 100 s, so a sleep of 100 ms cannot reach the end even on a heavily loaded
  // machine.
  FakeCdDrive drive({0}, 7500);
  SystemClock clock;
  PlaybackEngine engine(drive, std::make_unique<NullSink>(clock), clock);
  ASSERT_TRUE(engine.Play(0, 7500));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(engine.GetState(), State::Playing);
  EXPECT_GT(engine.PositionFrame(), 0);
  EXPECT_LT(engine.Position(), 7500);
  engine.Stop();
  EXPECT_EQ(engine.GetState(), State::Stopped);
}

}  // namespace

// De-emphasis: flagged tracks through the filter, from a start, a seek or a resume, and across
// boundaries with unflagged tracks; every other frame as the disc holds it.
namespace {

// A disc of treble-rich sound (3 and 11 kHz, another mix on the right), so the filter's state
// at a boundary shows: primed wrong, the first frames are hundreds of LSB out.
class TrebleDrive : public CdDrive {
 public:
  // The amplitudes add up to at most 16000 on the left and 17000 on the right, so the sum fits in
  // 16 bits without clipping.
  static std::int16_t At(std::int64_t frame, int channel) {
    const double t = static_cast<double>(frame) / 44100;
    const double a = channel == 0 ? 9000 : 6000, b = channel == 0 ? 7000 : 11000;
    return static_cast<std::int16_t>(
        std::lround(a * std::sin(2 * M_PI * 3000 * t) + b * std::sin(2 * M_PI * 11000 * t + 1)));
  }
  bool DoorOpen() override { return false; }
  bool DiscPresent() override { return true; }
  bool ReadToc(CdToc& toc) override {
    // The disc's own table flags nothing; the tests hand the engine a flagged one through
    // SetTrackTable.
    toc = Toc({});
    return true;
  }
  int ReadAudio(int sector, int count, std::int16_t* out) override {
    // Reads end at the lead-out: 75 sectors asked for at 400 give 50, and from 450 on none. count
    // must not be negative, as clamp needs its low bound to be no higher than its high one.
    count = std::clamp(450 - sector, 0, count);
    for (std::int64_t f = 0; f < count * kSector; ++f) {
      out[2 * f] = At(sector * kSector + f, 0);
      out[2 * f + 1] = At(sector * kSector + f, 1);
    }
    return count;
  }
  bool Eject() override { return false; }
  bool CloseTray() override { return false; }
  std::string Describe() const override { return "treble"; }

  // Three tracks of two seconds; the numbers given are flagged.
  static CdToc Toc(std::vector<int> flagged) {
    CdToc toc;
    for (int n = 1; n <= 3; ++n) {
      const bool pre = std::find(flagged.begin(), flagged.end(), n) != flagged.end();
      toc.tracks.push_back({n, (n - 1) * 150, true, pre});
    }
    toc.leadOutSector = 450;
    return toc;
  }
};

std::vector<std::int16_t> Raw(std::int64_t from, std::int64_t to) {
  std::vector<std::int16_t> out;
  for (std::int64_t f = from; f < to; ++f) {
    out.push_back(TrebleDrive::At(f, 0));
    out.push_back(TrebleDrive::At(f, 1));
  }
  return out;
}

// What frames [from, to) should sound like: flagged stretches through a filter that was primed
// on the audio before them (none at the start), the rest untouched.
std::vector<std::int16_t> Heard(std::int64_t from, std::int64_t to, const CdToc& toc) {
  std::vector<std::int16_t> out = Raw(from, to);
  DeemphasisFilter filter;
  for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
    if (!toc.tracks[i].preEmphasis) continue;
    // The part of the track inside [from, to). A track that ended before the start comes out empty
    // and is skipped: starting at sector 200, track 1 would run from 200 to 150.
    const std::int64_t a = std::max(from, toc.tracks[i].startSector * kSector);
    const int end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].startSector : toc.leadOutSector;
    const std::int64_t e = std::min(to, end * kSector);
    if (a >= e) continue;
    // Limited to what was played since from, so a start inside a flagged track has no history at
    // all, while a start one sector before it has the full 64 frames.
    const std::int64_t history = std::min<std::int64_t>(a - from, 64);
    // Between two flagged tracks in a row the filter runs on with the state it has; priming it
    // again would put a seam at the boundary. The first stretch heard is always primed.
    const bool continues = i > 0 && toc.tracks[i - 1].preEmphasis && a > from;
    std::int16_t* at = out.data() + 2 * (a - from);
    if (!continues) {
      const std::vector<std::int16_t> before = Raw(a - history, a);
      // Prime is also given the audio about to be filtered, so it must run before Process, which
      // overwrites that audio in place.
      filter.Prime(before.data(), static_cast<std::size_t>(history), at);
    }
    filter.Process(at, static_cast<std::size_t>(e - a));
  }
  return out;
}

// Frames where the two differ by more than the dither can (2 LSB), as "frame (got/wanted)".
std::string Misses(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want,
                   std::int64_t from, int tolerance = 2) {
  std::string misses;
  if (got.size() != want.size())
    return "got " + std::to_string(got.size() / 2) + " frames, want " +
           std::to_string(want.size() / 2);
  int count = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::abs(got[i] - want[i]) <= tolerance) continue;
    if (++count <= 5)
      misses += std::to_string(from + static_cast<std::int64_t>(i / 2)) + " (" +
                std::to_string(got[i]) + "/" + std::to_string(want[i]) + ") ";
  }
  return count == 0 ? std::string() : std::to_string(count) + " samples off: " + misses;
}

// The engine comes last, so it is destroyed before the drive and clock it uses; sink points into
// it and goes with it.
struct Engine {
  Engine() {
    auto capture = std::make_unique<CaptureSink>(clock);
    sink = capture.get();
    engine = std::make_unique<PlaybackEngine>(drive, std::move(capture), clock);
  }
  TrebleDrive drive;
  ManualClock clock;
  CaptureSink* sink = nullptr;
  std::unique_ptr<PlaybackEngine> engine;
};

TEST(PlaybackEngineDeemphasis, FlaggedTracksAreFilteredAndTheRestPlayBitForBit) {
  // flagged holds track numbers counted from 1, and from is the sector where the play starts; each
  // play runs to the lead-out at 450.
  const struct Case {
    const char* name;
    std::vector<int> flagged;
    int from;
    bool on;
  } cases[] = {
      {"into and out of a flagged track", {2}, 0, true},
      {"a start inside a flagged track", {2}, 200, true},
      {"a start on a flagged track's first frame", {2}, 150, true},
      {"a start just before a flagged track", {2}, 149, true},
      // Reads of 75 and then 30 sectors: one begins on track 2's first frame, primed from the
      // end of the read before.
      {"a flagged track that starts a read", {2}, 15, true},
      {"flagged, unflagged, flagged", {1, 3}, 0, true},
      {"two flagged tracks in a row", {2, 3}, 0, true},
      {"de-emphasis off", {2}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    const CdToc toc = TrebleDrive::Toc(c.flagged);
    e.engine->SetTrackTable(toc);
    e.engine->SetDeemphasis(c.on);
    ASSERT_TRUE(e.engine->Play(c.from, 450));
    // The latest start is sector 200, and three seconds bring it to 425, so every case is still
    // playing when the position is checked.
    e.clock.Advance(3 * kSecond);
    EXPECT_EQ(e.engine->PositionFrame(), c.from * kSector + 3 * 44100);  // positions unchanged
    e.clock.Advance(10 * kSecond);
    EXPECT_EQ(e.engine->GetState(), State::Stopped);
    const std::vector<std::int16_t> got = e.sink->Samples();
    const std::vector<std::int16_t> want =
        c.on ? Heard(c.from * kSector, 450 * kSector, toc) : Raw(c.from * kSector, 450 * kSector);
    // The tolerance of 2 allows for the filter's dither over the whole range. It would also hide a
    // small change to an unflagged track, so those are compared exactly below.
    EXPECT_EQ("", Misses(got, want, c.from * kSector));
    // Unflagged frames exactly as read.
    const std::vector<std::int16_t> raw = Raw(c.from * kSector, 450 * kSector);
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
      // With de-emphasis off no track is skipped, and the flagged one must match the disc exactly
      // too.
      if (c.on && toc.tracks[i].preEmphasis) continue;
      const std::int64_t a = std::max<std::int64_t>(toc.tracks[i].startSector, c.from) * kSector;
      const std::int64_t b =
          (i + 1 < toc.tracks.size() ? toc.tracks[i + 1].startSector : 450) * kSector;
      // Indexes into interleaved stereo, counted from where the play began. A track that ended
      // before that point gives last below first and is skipped.
      const auto first = static_cast<std::ptrdiff_t>(2 * (a - c.from * kSector));
      const auto last = static_cast<std::ptrdiff_t>(2 * (b - c.from * kSector));
      if (first >= last) continue;
      EXPECT_TRUE(std::equal(got.begin() + first, got.begin() + last, raw.begin() + first))
          << "track " << i + 1 << " not bit for bit";
    }
  }
}

TEST(PlaybackEngineDeemphasis, SeeksAndResumesOnAFlaggedTrackAreFilteredFromTheirFirstFrame) {
  const CdToc toc = TrebleDrive::Toc({2});
  {
    Engine e;
    // SetDeemphasis is not called in this test, so it relies on the filter being on by default.
    e.engine->SetTrackTable(toc);
    ASSERT_TRUE(e.engine->Play(0, 450));
    e.clock.Advance(kSecond);
    // Jumps from track 1 into the middle of track 2. The wanted audio is primed with no history,
    // so filter state left from before the jump would show in the first frames.
    e.engine->Seek(220);
    e.clock.Advance(10 * kSecond);
    EXPECT_EQ("", Misses(e.sink->SamplesSinceFlush(), Heard(220 * kSector, 450 * kSector, toc),
                         220 * kSector))
        << "after the seek";
  }
  {
    Engine e;
    e.engine->SetTrackTable(toc);
    ASSERT_TRUE(e.engine->Play(0, 450));
    // Frame 110250 is halfway through sector 187. After the resume the filter must start on that
    // very frame, as if nothing had come before it.
    e.clock.Advance(kSecond * 5 / 2);  // 110250: inside track 2
    e.engine->Pause();
    e.clock.Advance(kSecond);
    e.engine->Resume();
    e.clock.Advance(10 * kSecond);
    EXPECT_EQ("", Misses(e.sink->SamplesSinceFlush(), Heard(110250, 450 * kSector, toc), 110250))
        << "after the resume";
  }
}

}  // namespace
