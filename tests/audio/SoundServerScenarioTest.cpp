// SPDX-License-Identifier: GPL-3.0-or-later
// The whole device stack (disc image, engine, the "pulse" output, the "cdaudio" device) against
// a private sound server that other clients share, that goes away, comes back or hangs; each
// scenario runs on PulseAudio and on PipeWire's pulse server. The disc's tones tell a
// recording's track (by pitch) and time within the track (by loudness), so the recording shows
// what was heard when, and the device's replies show what it reported meanwhile.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <thread>

#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/ResilientSink.h"
#include "platform/audio/SystemClock.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/mci/MciCdAudio.h"
#include "tests/audio/PrivatePulseServer.h"
#include "tests/audio/ToneDisc.h"

namespace {

using namespace std::chrono_literals;
using Kind = PrivatePulseServer::Kind;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
// The sanitizers slow every call several times over; the limits on the UI thread's stalls
// stretch with them (the figures in the table are those of a normal build).
// Under ThreadSanitizer (five to fifteen times slower) the scenarios run for the races they
// reach and for what does not hang on timing (something heard after a server's return, the
// disc's end reached, what the sink keeps); when it was heard and reported is judged in the
// other builds only.
#if defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 4;
constexpr bool kTimed = false;
#elif defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 2;
constexpr bool kTimed = true;
#else
constexpr double kSlowdown = 1;
constexpr bool kTimed = true;
#endif
constexpr int kWindow = kRate / 100;  // 10 ms
// Track t is a tone of kPitch[t] Hz whose amplitude tells the time since the track began.
constexpr double kPitch[] = {300, 1200, 2700};
constexpr double kBaseAmplitude = 1500;
constexpr double kAmplitudePerSecond = 3000;

// Writes the tone disc of the tracks (lengths in sectors) into folder; its cue sheet's path.
std::string WriteToneDisc(const std::string& folder, const std::vector<int>& sectors) {
  return ToneDisc(sectors).Write(folder);
}

std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// What a recording of the tone disc holds: its sound between the first and the last audible
// frame, the longest silence inside that, and for each 10 ms window the disc time heard.
struct Heard {
  bool any = false;
  double longestSilence = 0;     // seconds
  std::vector<double> discTime;  // per window of sound, seconds from the disc's start
  double firstDiscTime = -1;
  double lastDiscTime = -1;
  int lastTrack = -1;
  // The largest departure of a window's disc time from the first window's plus the
  // recording time between them: a gap, a jump or a repeat shows here.
  double worstDrift = 0;
};

Heard Analyse(const std::vector<std::int16_t>& rec, const std::vector<int>& sectors) {
  Heard heard;
  const std::size_t frames = rec.size() / 2;
  const auto audible = [&](std::size_t f) {
    return std::abs(rec[2 * f]) > 64 || std::abs(rec[2 * f + 1]) > 64;
  };
  std::size_t first = 0;
  while (first < frames && !audible(first)) ++first;
  if (first == frames) return heard;
  std::size_t last = frames - 1;
  while (last > first && !audible(last)) --last;
  heard.any = true;
  std::size_t run = 0;
  for (std::size_t f = first; f <= last; ++f) {
    run = audible(f) ? 0 : run + 1;
    heard.longestSilence = std::max(heard.longestSilence, static_cast<double>(run) / kRate);
  }
  std::vector<double> trackStart = {0};
  for (int s : sectors) trackStart.push_back(trackStart.back() + s / 75.0);
  double firstAt = -1;
  for (std::size_t w = first; w + kWindow <= last; w += kWindow) {
    int halfPeak[2] = {0, 0};
    int crossings = 0;
    for (std::size_t f = w; f < w + kWindow; ++f) {
      int& peak = halfPeak[(f - w) * 2 / kWindow];
      peak = std::max(peak, std::abs(static_cast<int>(rec[2 * f])));
      if (f > w && (rec[2 * f] >= 0) != (rec[2 * f - 2] >= 0)) ++crossings;
    }
    const int peak = std::max(halfPeak[0], halfPeak[1]);
    // A window across a track change mixes a loud end with a quiet start.
    if (std::abs(halfPeak[0] - halfPeak[1]) > peak / 10) continue;
    const double pitch = crossings * 100.0 / 2;
    int track = 0;
    for (int t = 1; t < static_cast<int>(sectors.size()); ++t) {
      if (std::abs(pitch - kPitch[t]) < std::abs(pitch - kPitch[track])) track = t;
    }
    // Windows at the edges of the sound mix two readings.
    if (std::abs(pitch - kPitch[track]) > kPitch[track] * 0.1) continue;
    const double t = trackStart[track] + (peak - kBaseAmplitude) / kAmplitudePerSecond;
    const double at = static_cast<double>(w) / kRate;
    if (firstAt < 0) {
      firstAt = at;
      heard.firstDiscTime = t;
    }
    heard.worstDrift =
        std::max(heard.worstDrift, std::abs(t - heard.firstDiscTime - (at - firstAt)));
    heard.discTime.push_back(t);
    heard.lastDiscTime = t;
    heard.lastTrack = track;
  }
  return heard;
}

constexpr double kNever = -1;

struct Scenario {
  const char* name;
  std::vector<int> sectors;  // the disc's tracks
  int recorderMs;            // a recorder on the monitor before play (its latency), or 0
  bool awaitSink;            // play once the output is up (as after start-up), or at once
  double joinAt, leaveAt;    // a 20 ms client on the monitor for that while
  double killAt;             // the server is killed (SIGKILL)
  double restartAt;          // a new server on the same socket, recorded at 20 ms
  double freezeAt;           // the server stops answering (SIGSTOP)
  double watchFor;           // seconds after play; 0: to the end of the disc and a little
  double stallLimit;         // the UI thread's longest stall, seconds
  // The UI thread asks nothing meanwhile (a program that only plays), seconds after play.
  double quietFrom = kNever, quietTo = kNever;
};

// Test names say the scenario, not its bytes.
void PrintTo(const Scenario& scenario, std::ostream* os) {
  *os << scenario.name;
}

const Scenario kScenarios[] = {
    {"RecorderBeforePlay", {150, 150}, 20, true, kNever, kNever, kNever, kNever, kNever, 3.5, 0.05},
    {"RecorderJoinsAndLeaves", {180, 180}, 200, true, 1, 3, kNever, kNever, kNever, 4, 0.05},
    {"PlayBeforeTheServerIsReached",
     {150, 150},
     20,
     false,
     kNever,
     kNever,
     kNever,
     kNever,
     kNever,
     3.5,
     0.05},
    {"ServerRestarts", {225, 225, 150}, 0, true, kNever, kNever, 2, 3, kNever, 6.5, 0.05},
    // Nobody sees the server go: the position keeps real time all the same.
    {"ServerRestartsUnwatched",
     {225, 225, 150},
     0,
     true,
     kNever,
     kNever,
     2,
     3,
     kNever,
     6.5,
     0.05,
     1.5,
     5},
    {"ServerGoneForGood", {90, 90}, 0, true, kNever, kNever, 1, kNever, kNever, 0, 0.05},
    // Hung long enough that the disc would be kept whole, many seconds past any output's buffer,
    // were the frames heard not let go.
    {"ServerHangs", {600, 600, 300}, 0, true, kNever, kNever, kNever, kNever, 1, 15, 0.1},
};

struct Reading {
  double at;        // seconds since play
  double position;  // disc seconds the device reported
  std::string mode;
  double stall;  // how late this reading came after the one before was due
};

class SoundServerScenario : public ::testing::TestWithParam<std::tuple<Kind, Scenario>> {
 protected:
  SoundServerScenario() : server_(std::get<0>(GetParam())) {}

  void SetUp() override {
    std::string why;
    if (!server_.Installed(why)) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.Start(why)) << why;
  }

  pid_t Record(int latencyMs, const std::string& file) {
    return server_.Spawn({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "-d",
                          std::string(PrivatePulseServer::kSink) + ".monitor",
                          "--latency-msec=" + std::to_string(latencyMs)},
                         file);
  }

  std::string Send(Mci& mci, const std::string& command) {
    char reply[128] = {};
    const unsigned code = mci.sendString(command.c_str(), reply, sizeof reply);
    EXPECT_EQ(code, 0u) << command;
    return reply;
  }

  PrivatePulseServer server_;
};

TEST_P(SoundServerScenario, PlaysOnInRealTime) {
  const Scenario& sc = std::get<1>(GetParam());
  const std::string cue = WriteToneDisc(server_.Dir(), sc.sectors);
  ASSERT_FALSE(cue.empty());
  double discSeconds = 0;
  for (int s : sc.sectors) discSeconds += s / 75.0;

  std::vector<pid_t> clients;
  std::string recording;
  if (sc.recorderMs > 0) {
    recording = server_.Dir() + "/before.raw";
    clients.push_back(Record(sc.recorderMs, recording));
    std::this_thread::sleep_for(300ms);
  }

  std::string why;
  std::unique_ptr<CueImageDrive> drive = CueImageDrive::Open(cue, why);
  ASSERT_TRUE(drive) << why;
  SystemClock clock;
  std::string warning;
  std::unique_ptr<AudioSink> owned = OpenAudioSink("pulse", warning, clock);
  auto* sink = dynamic_cast<ResilientSink*>(owned.get());
  ASSERT_TRUE(sink);
  if (sc.awaitSink) {
    sink->AwaitFirstAttempt(10000);
    ASSERT_STREQ(sink->Name(), "pulse");
  }
  PlaybackEngine engine(*drive, std::move(owned), clock);
  MciCdAudio mci(*drive, engine);
  Send(mci, "open cdaudio shareable");
  Send(mci, "set cdaudio time format tmsf");
  const auto played = Clock::now();
  Send(mci, "play cdaudio from 1");
  Send(mci, "set cdaudio time format milliseconds");
  const auto since = [&] { return std::chrono::duration<double>(Clock::now() - played).count(); };

  // The world goes on beside the player: clients come and go, the server dies or hangs.
  std::atomic<double> restartedAt{-1};
  std::atomic<double> streamSeenAt{-1};
  std::atomic<bool> done{false};
  std::string after = server_.Dir() + "/after.raw";
  pid_t afterRecorder = -1;
  std::thread world([&] {
    struct Event {
      double at;
      std::function<void()> act;
    };
    std::vector<Event> events;
    pid_t joiner = -1;
    if (sc.joinAt >= 0)
      events.push_back({sc.joinAt, [&] { joiner = Record(20, server_.Dir() + "/joiner.raw"); }});
    if (sc.leaveAt >= 0)
      events.push_back({sc.leaveAt, [&] { PrivatePulseServer::Finish(joiner, SIGINT); }});
    if (sc.killAt >= 0) events.push_back({sc.killAt, [&] { server_.Kill(); }});
    if (sc.restartAt >= 0) {
      events.push_back({sc.restartAt, [&] {
                          std::string why;
                          if (!server_.Restart(why)) return;
                          restartedAt = since();
                          afterRecorder = Record(20, after);
                          while (!done && since() < restartedAt + 3) {
                            const std::string listing =
                                PrivatePulseServer::Run("pactl list sink-inputs 2>/dev/null");
                            if (listing.find("application.name = \"Velmora\"") !=
                                std::string::npos) {
                              streamSeenAt = since();
                              return;
                            }
                            std::this_thread::sleep_for(50ms);
                          }
                        }});
    }
    if (sc.freezeAt >= 0) events.push_back({sc.freezeAt, [&] { server_.Freeze(true); }});
    for (Event& e : events) {
      while (!done && since() < e.at) std::this_thread::sleep_for(5ms);
      if (done) break;
      e.act();
    }
  });

  // The UI thread: a 10 ms timer that asks the device what a poll asks.
  std::vector<Reading> readings;
  std::size_t mostKept = 0;
  double joinedAt = sc.awaitSink ? 0 : -1;  // when the output was up
  const double watch = sc.watchFor > 0 ? sc.watchFor : discSeconds + 0.7 * kSlowdown;
  auto due = Clock::now();
  while (since() < watch) {
    due += 10ms;
    if (since() >= sc.quietFrom && since() < sc.quietTo) {
      due = played +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sc.quietTo));
    }
    std::this_thread::sleep_until(due);
    const double stall = std::chrono::duration<double>(Clock::now() - due).count();
    const std::string mode = Send(mci, "status cdaudio mode");
    const double position = (std::atof(Send(mci, "status cdaudio position").c_str()) - 2000) / 1000;
    readings.push_back({since(), position, mode, stall});
    mostKept = std::max(mostKept, sink->KeptFrames());
    if (joinedAt < 0 && std::string(sink->Name()) == "pulse") joinedAt = since();
  }
  const double stoppedAt = std::atof(Send(mci, "status cdaudio position").c_str()) / 1000 - 2;
  Send(mci, "stop cdaudio");
  done = true;
  world.join();
  std::this_thread::sleep_for(400ms);  // the monitors hand over their tails
  for (pid_t p : clients) PrivatePulseServer::Finish(p, SIGINT);
  if (afterRecorder > 0) PrivatePulseServer::Finish(afterRecorder, SIGINT);
  server_.Freeze(false);

  // Whatever the build's timing: the disc played to its end, and the sink kept no more than
  // what an output's buffer holds of sound not heard yet (a second or two, four at most for a
  // server that asks for that) and a write (two seconds at most) beside it.
  const auto stopped = std::find_if(readings.begin(), readings.end(),
                                    [](const Reading& r) { return r.mode == "stopped"; });
  if (sc.watchFor == 0) {
    EXPECT_NE(stopped, readings.end()) << "never stopped";
  }
  if (sc.freezeAt >= 0) {
    EXPECT_LT(mostKept, static_cast<std::size_t>(6.5 * kRate));
  }
  if (kTimed) {
    // The UI thread never waited long, and the position moved in real time, "playing".
    double worstStall = 0;
    for (const Reading& r : readings) worstStall = std::max(worstStall, r.stall);
    EXPECT_LT(worstStall, sc.stallLimit * kSlowdown);
    const bool positionsCount = sc.freezeAt < 0;  // a hung server holds the sound a while
    // Played before the output was up, the disc stands at its first frame until the output
    // has taken it over, and counts from there.
    const double waited = sc.awaitSink ? 0 : joinedAt;
    int wrong = 0;
    for (const Reading& r : readings) {
      if (r.at > discSeconds - 0.15) break;
      const double due = std::max(0.0, r.at - waited);
      const bool ok = r.mode == "playing" && (!positionsCount || std::abs(r.position - due) <= 0.1);
      if (!ok && ++wrong <= 5) {
        ADD_FAILURE() << "at " << r.at << " s: " << r.mode << " at " << r.position << " s";
      }
    }
    EXPECT_EQ(wrong, 0);
    if (sc.freezeAt >= 0) {
      // The hung server was given up within seconds: over the last second watched, the disc
      // played on a second.
      const Reading& last = readings.back();
      const auto before = std::find_if(readings.begin(), readings.end(),
                                       [&](const Reading& r) { return r.at >= last.at - 1; });
      EXPECT_NEAR(last.position - before->position, last.at - before->at, 0.1)
          << "stands at " << last.position << " s";
    }
    if (sc.watchFor == 0 && stopped != readings.end()) {
      // Played to its end in real time, then stopped.
      EXPECT_NEAR(stopped->at, discSeconds, 0.2);
      EXPECT_NEAR(stopped->position, discSeconds, 0.02);
    }
  }

  // What was heard: sound without a gap, at the time the device reported. PipeWire shrinks its
  // processing quantum when a low-latency client joins and its monitor then skips about one
  // quantum (35-45 ms, no silence), whoever plays; PulseAudio's monitor hands over every frame.
  const double driftLimit = std::get<0>(GetParam()) == Kind::PipeWire ? 0.06 : 0.03;
  // from..to: the disc times the first frame heard may have (a start, or a server's return).
  const auto checkHeard = [&](const std::string& file, double latency, double from, double to) {
    SCOPED_TRACE(file);
    const Heard heard = Analyse(ReadRaw(file), sc.sectors);
    ASSERT_TRUE(heard.any) << "nothing was heard";
    if (!kTimed) return;
    EXPECT_LE(heard.longestSilence, 0.02);
    EXPECT_LT(heard.worstDrift, driftLimit) << "the sound jumped or stood still";
    // Windows of 10 ms place the first frame to within one. PulseAudio starts a stream by
    // remixing its device buffer, which its monitor has handed over already: it misses up to
    // that buffer (twice the latency a recorder asks for) of a new stream's head, paplay's too.
    const double missed = std::get<0>(GetParam()) == Kind::PulseAudio ? 2 * latency : 0;
    EXPECT_GE(heard.firstDiscTime, from - 0.02) << "heard from before the frame due";
    EXPECT_LE(heard.firstDiscTime, to + 0.03 + missed) << "the first frames due were not heard";
    // The last sound is where the device was when it was stopped, in the track it named.
    EXPECT_NEAR(heard.lastDiscTime, stoppedAt, 0.1);
  };
  if (!recording.empty()) {
    // Played before the output was up or after, it is heard from its first frame.
    ASSERT_GE(joinedAt, 0) << "the output never came up";
    ASSERT_NO_FATAL_FAILURE(checkHeard(recording, sc.recorderMs / 1000.0, 0, 0));
  }
  if (sc.restartAt >= 0) {
    ASSERT_GE(restartedAt.load(), 0) << "the new server did not come up";
    ASSERT_GE(streamSeenAt.load(), 0) << "no stream on the new server";
    if (kTimed) {
      EXPECT_LT(streamSeenAt - restartedAt, 2.0);
    }
    // Sound resumes at the time reached, not where the old server's buffer was cut.
    // Back within 2 s of the server, heard from the frame the disc had reached (it keeps
    // real time meanwhile).
    ASSERT_NO_FATAL_FAILURE(checkHeard(after, 0.02, restartedAt, restartedAt + 2));
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerScenario,
                         ::testing::Combine(::testing::Values(Kind::PulseAudio, Kind::PipeWire),
                                            ::testing::ValuesIn(kScenarios)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) + "_" +
                                  PrivatePulseServer::KindName(std::get<0>(info.param));
                         });

}  // namespace
