// SPDX-License-Identifier: GPL-3.0-or-later
// Every start of playback heard from the frame asked for: the whole device stack (disc image,
// engine, the "pulse" output, the "cdaudio" device) plays a tone disc on a private sound
// server beside the clients a desktop has, while a client of the sink's monitor records what
// the sink played and when. Each start (play from 1, play from 2 while playing, resume after
// a pause, seek) and the pause and the disc's end are rows of their own: the first frame heard
// is the one asked for, from both sides, and sounds soon after the command; every reading of
// the position is the frame being heard.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/ResilientSink.h"
#include "platform/audio/SystemClock.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/mci/MciCdAudio.h"
#include "tests/audio/MonitorRecorder.h"
#include "tests/audio/PrivatePulseServer.h"
#include "tests/audio/ToneDisc.h"

namespace {

using namespace std::chrono_literals;
using Kind = PrivatePulseServer::Kind;
using Clock = std::chrono::steady_clock;

// Under ThreadSanitizer the scenarios run for the races they reach; what was heard when is
// judged in the other builds only. AddressSanitizer slows the player, not the server.
#if defined(__SANITIZE_THREAD__)
constexpr bool kTimed = false;
constexpr double kSlowdown = 4;
#elif defined(__SANITIZE_ADDRESS__)
constexpr bool kTimed = true;
constexpr double kSlowdown = 2;
#else
constexpr bool kTimed = true;
constexpr double kSlowdown = 1;
#endif

constexpr int kRate = ToneDisc::kRate;
// The first frame heard is the one asked for within this (either way), sounding within
// kSoundsWithin of the command; every position read is within kPositionSlack of what is heard.
constexpr double kFrameSlack = 0.020;
constexpr double kSoundsWithin = 0.150;
constexpr double kPositionSlack = 0.030;

// Who else is on the device.
enum class Company { None, Recorder20ms, Client5ms, PeakMeter, Suspended, TwoPlayers };

struct Row {
  const char* name;
  Company company;
  // A client holds the device at a few milliseconds, so the monitor hands each frame over as
  // it is played and the recording tells when it sounded. Otherwise the device keeps a long
  // buffer and the monitor hands frames over as they are mixed, up to that buffer early:
  // there the recording tells what was heard, not when.
  bool timed;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// Beside the suspended sink and the second player the ears are a 20 ms recorder.
const Row kRows[] = {
    {"NoOtherClient", Company::None, false},     {"Recorder20ms", Company::Recorder20ms, true},
    {"Client5ms", Company::Client5ms, true},     {"PeakMeter", Company::PeakMeter, true},
    {"SuspendedSink", Company::Suspended, true}, {"TwoPlayers", Company::TwoPlayers, true},
};

// A command of the script and the disc frame it asks to hear first (-1: not a start).
struct Step {
  double at;  // seconds after the first command
  const char* what;
  std::string command;
};

// PipeWire's monitor drops a few milliseconds (128 frames) now and then beside a low-latency
// client, whoever plays; a skip that short within one stretch of the disc is its own, and the
// stretches either side are one (whose end is then off by the skips, a few milliseconds).
std::vector<ToneDisc::Stretch> Joined(Kind kind, const std::vector<ToneDisc::Stretch>& found) {
  std::vector<ToneDisc::Stretch> heard;
  for (const ToneDisc::Stretch& s : found) {
    const bool monitorSkip =
        kind == Kind::PipeWire && !heard.empty() && s.recFrom - heard.back().recTo < kRate / 200 &&
        std::abs((s.discFrom - heard.back().DiscTo()) - (s.recFrom - heard.back().recTo)) <
            kRate / 200;
    if (monitorSkip) {
      heard.back().recTo = s.recTo;
    } else {
      heard.push_back(s);
    }
  }
  return heard;
}

// With VELMORA_SOUND_KEEP naming a folder, a row that fails (every row, with
// VELMORA_SOUND_KEEP_ALL=1) leaves there what its ears recorded (NAME.wav), what the test saw
// and did (NAME.txt) and the server's logs (with VELMORA_PULSE_LOG=debug PulseAudio's tell every
// rewind, underrun and request), for the analysis of a rare failure.
class KeepOnFailure {
 public:
  KeepOnFailure(MonitorRecorder& ears, const PrivatePulseServer& server, std::string ear = "")
      : ears_(ears), server_(server), ear_(std::move(ear)) {}
  KeepOnFailure(const KeepOnFailure&) = delete;
  KeepOnFailure& operator=(const KeepOnFailure&) = delete;
  ~KeepOnFailure() {
    const char* folder = std::getenv("VELMORA_SOUND_KEEP");
    const char* all = std::getenv("VELMORA_SOUND_KEEP_ALL");
    if (!folder || !(::testing::Test::HasFailure() || (all && *all == '1'))) return;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->name()) + ear_ + "-" + std::to_string(::getpid());
    for (char& c : name) c = c == '/' ? '_' : c;
    const std::string base = std::string(folder) + "/" + name;
    std::filesystem::create_directories(folder);
    ears_.Stop();  // a row that gave up early may still be recording
    ears_.Save(base + ".wav");
    std::ofstream(base + ".txt") << trace.str();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(server_.Dir(), ignored)) {
      if (entry.path().filename().string().find(".log") != std::string::npos) {
        std::filesystem::copy_file(entry.path(), base + "." + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing, ignored);
      }
    }
    std::printf("[ keep ] %s.{wav,txt,*log*}\n", base.c_str());
  }
  std::ostringstream trace;

 private:
  MonitorRecorder& ears_;
  const PrivatePulseServer& server_;
  const std::string ear_;
};

// The "pulse" output, connected (as the window's is once it is up).
std::unique_ptr<AudioSink> ConnectedPulse(SystemClock& clock) {
  std::string warning;
  std::unique_ptr<AudioSink> sink = OpenAudioSink("pulse", warning, clock);
  sink->AwaitFirstAttempt(10000);
  return sink;
}

class SoundStartScenario : public ::testing::TestWithParam<std::tuple<Kind, Row>> {
 protected:
  SoundStartScenario()
      : server_(std::get<0>(GetParam()), std::get<1>(GetParam()).company == Company::Suspended) {}

  void SetUp() override {
    std::string why;
    if (!server_.Installed(why)) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.Start(why)) << why;
  }

  static std::string Send(Mci& mci, const std::string& command) {
    char reply[128] = {};
    const unsigned code = mci.sendString(command.c_str(), reply, sizeof reply);
    EXPECT_EQ(code, 0u) << command;
    return reply;
  }

  PrivatePulseServer server_;
};

struct Reading {
  Clock::time_point at;
  double position;  // disc seconds
  std::string mode;
};

TEST_P(SoundStartScenario, EveryStartHeardFromItsFirstFrame) {
  const Company company = std::get<1>(GetParam()).company;
  const bool timed = kTimed && std::get<1>(GetParam()).timed;
  // PulseAudio's monitor hands a frame over as it is mixed, up to the device's buffer (a few
  // tens of milliseconds beside these clients) before it sounds, and misses as much of a new
  // stream's head (paplay's too): that much more is allowed late, past a pause and on the
  // position.
  const double monitorAhead = std::get<0>(GetParam()) == Kind::PulseAudio ? 0.040 : 0;
  // 3 s, 1.5 s and 2 s, coded to show a skip to the frame where it happens.
  const ToneDisc disc({225, 113, 150}, false, ToneDisc::Right::Code);
  const std::string cue = disc.Write(server_.Dir());
  ASSERT_FALSE(cue.empty());
  const std::string monitor = std::string(PrivatePulseServer::kSink) + ".monitor";

  // The company, there before the player.
  std::vector<pid_t> clients;
  std::unique_ptr<MonitorRecorder> meter;
  std::string why;
  if (company == Company::Client5ms) {
    clients.push_back(
        server_.Spawn({"pacat", "--playback", "--raw", "--format=s16le", "--rate=44100",
                       "--channels=2", "--latency-msec=5", "/dev/zero"},
                      server_.Dir() + "/client.out"));
    // Its stream must hold the device before the ears join: a sink that a recorder wakes at
    // its own long buffer renders that far ahead, and the player's first start is then heard
    // only once that has run out (seen: 1.7 s late, with pacat connecting after the player).
    bool holding = false;
    for (int i = 0; i < 250 && !holding; ++i) {
      holding = !PrivatePulseServer::Run("pactl list short sink-inputs 2>/dev/null").empty();
      if (!holding) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(holding) << "the 5 ms client never joined the server";
  }
  if (company == Company::PeakMeter) {
    meter = std::make_unique<MonitorRecorder>();
    ASSERT_TRUE(meter->Start(monitor, MonitorRecorder::Mode::PeakMeter, 40, true, false, why))
        << why;
  }
  // The ears: a 20 ms recorder, or one that holds the device at nothing. On a sink that is to
  // be suspended they join with the first command.
  const bool lowLatencyEars = company == Company::Recorder20ms || company == Company::Suspended ||
                              company == Company::TwoPlayers;
  MonitorRecorder ears;
  ASSERT_TRUE(ears.Start(monitor, MonitorRecorder::Mode::Record, lowLatencyEars ? 20 : 100,
                         lowLatencyEars, company == Company::Suspended, why))
      << why;
  KeepOnFailure keep(ears, server_);
  const auto earsJoined = Clock::now();

  std::unique_ptr<CueImageDrive> drive = CueImageDrive::Open(cue, why);
  ASSERT_TRUE(drive) << why;
  SystemClock clock;
  std::unique_ptr<AudioSink> owned = ConnectedPulse(clock);
  ASSERT_STREQ(owned->Name(), "pulse");
  PlaybackEngine engine(*drive, std::move(owned), clock);
  MciCdAudio mci(*drive, engine);
  Send(mci, "open cdaudio shareable");

  // A second player of its own (another program: its own clock), playing a silent disc.
  SystemClock otherClock;
  std::unique_ptr<CueImageDrive> otherDrive;
  std::unique_ptr<PlaybackEngine> other;
  if (company == Company::TwoPlayers) {
    const std::string silent = ToneDisc({900}, true).Write(server_.Dir(), "silent");
    otherDrive = CueImageDrive::Open(silent, why);
    ASSERT_TRUE(otherDrive) << why;
    other = std::make_unique<PlaybackEngine>(*otherDrive, ConnectedPulse(otherClock), otherClock);
    other->Play(0, 900);
  }
  // The ears wake a suspended PulseAudio sink together with the player, and its monitor then
  // hands over the first frames it plays (measured: 75-90 ms of them) to nobody; what the
  // device itself played there cannot be told apart, so that much is allowed late of the start
  // that wakes it.
  const double wakeMissed =
      company == Company::Suspended && std::get<0>(GetParam()) == Kind::PulseAudio ? 0.1 : 0;
  if (company == Company::Suspended) {
    ASSERT_TRUE(PrivatePulseServer::AwaitSuspended(8000)) << "the sink was never suspended";
  } else {
    std::this_thread::sleep_for(300ms);
  }

  // play from 1; play from 2 while playing; pause 1 s and resume; seek back into track 1;
  // then on to the disc's end.
  const std::vector<Step> steps = {
      {0.0, "play from 1", "play cdaudio from 1"},
      {1.0, "play from 2 while playing", "play cdaudio from 2"},
      {1.8, "pause", "pause cdaudio"},
      {2.8, "resume", "play cdaudio"},
      {3.6, "seek", "play cdaudio from 1:00:01"},
  };
  const double seekTo = 1.0;
  const double discSeconds = static_cast<double>(disc.Frames()) / kRate;
  const double watch = 3.6 + (discSeconds - seekTo) + 0.6;

  std::vector<Clock::time_point> sentAt(steps.size());
  std::vector<Reading> readings;
  const auto start = Clock::now();
  const auto since = [&](Clock::time_point t) {
    return std::chrono::duration<double>(t - start).count();
  };
  std::size_t next = 0;
  double pausedAt = -1;  // the position read just after the pause
  auto due = start;
  while (since(Clock::now()) < watch) {
    if (next < steps.size() && since(Clock::now()) >= steps[next].at) {
      Send(mci, "set cdaudio time format tmsf");
      if (next == 0 && company == Company::Suspended) ears.Uncork();
      sentAt[next] = Clock::now();
      Send(mci, steps[next].command);
      Send(mci, "set cdaudio time format milliseconds");
      if (std::string(steps[next].what) == "pause") {
        pausedAt = (std::atof(Send(mci, "status cdaudio position").c_str()) - 2000) / 1000;
      }
      ++next;
      continue;
    }
    due += 10ms;
    std::this_thread::sleep_until(due);
    const auto before = Clock::now();
    const std::string mode = Send(mci, "status cdaudio mode");
    const double position = (std::atof(Send(mci, "status cdaudio position").c_str()) - 2000) / 1000;
    readings.push_back({before + (Clock::now() - before) / 2, position, mode});
  }
  Send(mci, "stop cdaudio");
  std::this_thread::sleep_for(600ms);  // the monitor hands over its tail
  ears.Stop();
  if (other) other->Stop();
  for (pid_t p : clients) PrivatePulseServer::Finish(p, SIGINT);
  keep.trace << "ears joined at " << since(earsJoined) << " s, first piece at "
             << since(ears.FirstArrival()) << " s\n";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    keep.trace << "command " << steps[i].command << " at " << since(sentAt[i]) << " s\n";
  }
  for (const ToneDisc::Stretch& s : disc.Stretches(ears.Samples())) {
    keep.trace << "stretch rec " << s.recFrom << " .. " << s.recTo << " ("
               << since(ears.TimeOf(s.recFrom)) << " .. " << since(ears.TimeOf(s.recTo))
               << " s) disc " << s.discFrom << " .. " << s.DiscTo() << "\n";
  }
  for (const Reading& r : readings) {
    keep.trace << "read " << since(r.at) << " s " << r.mode << " " << r.position << "\n";
  }
  const Kind kind = std::get<0>(GetParam());
  const std::vector<ToneDisc::Stretch> heard = Joined(kind, disc.Stretches(ears.Samples()));
  std::ostringstream table;
  const auto secondsAt = [&](std::int64_t recFrame) { return since(ears.TimeOf(recFrame)); };
  for (const ToneDisc::Stretch& s : heard) {
    table << "  heard disc " << static_cast<double>(s.discFrom) / kRate << " .. "
          << static_cast<double>(s.DiscTo()) / kRate << " s at " << secondsAt(s.recFrom) << " .. "
          << secondsAt(s.recTo) << " s\n";
  }
  SCOPED_TRACE("what was heard:\n" + table.str());
  ASSERT_FALSE(heard.empty()) << "nothing was heard";
  EXPECT_NEAR(static_cast<double>(heard.back().DiscTo()) / kRate, discSeconds, kFrameSlack)
      << "the disc's end was not heard to its last frame";

  struct Start {
    const char* what;
    std::size_t step;
    double asked;  // disc seconds
  };
  const std::vector<Start> allStarts = {
      {"play from 1", 0, 0.0},
      {"play from 2 while playing", 1, static_cast<double>(disc.TrackStartFrame(2)) / kRate},
      {"resume after pause", 3, pausedAt},
      {"seek", 4, seekTo},
  };
  const double soundsWithin = kSoundsWithin * kSlowdown;
  // Which stretch each start is (-1: none). Where the ears tell when a frame sounded, the first
  // stretch to begin after the command; elsewhere by order, the last stretches being the last
  // starts. A frame's time is read off when the piece holding it arrived, as if the piece had
  // been mixed in real time; a piece mixed at once, as PulseAudio mixes up to monitorAhead anew
  // after a command, reads that much early (seen: a start's head 27 ms before its command, its
  // position moving 17 ms after). So a stretch may begin that early, or a 20 ms piece's worth.
  const bool earsTimed = std::get<1>(GetParam()).timed;
  std::vector<int> of(allStarts.size(), -1);
  if (earsTimed) {
    int after = 0;
    for (std::size_t k = 0; k < allStarts.size(); ++k) {
      const double command = since(sentAt[allStarts[k].step]);
      for (int h = after; h < static_cast<int>(heard.size()); ++h) {
        if (secondsAt(heard[h].recFrom) >= command - std::max(0.025, monitorAhead + 0.005)) {
          of[k] = h;
          after = h + 1;
          break;
        }
      }
    }
  } else {
    for (int k = static_cast<int>(allStarts.size()) - 1, h = static_cast<int>(heard.size()) - 1;
         k >= 0 && h >= 0; --k, --h) {
      of[k] = h;
    }
  }
  // PulseAudio's monitor, held by no client at low latency, hands over nothing until its
  // device's buffer (two seconds) has passed, and then only the last of what the device played
  // meanwhile: a start commanded before its first piece arrived may be missing, or heard with
  // its head missed (up to the frame it reached by then). From then on it shows every frame.
  const double deafUntil =
      kind == Kind::PulseAudio && !earsTimed ? since(ears.FirstArrival()) : -1e9;
  for (std::size_t k = 0; k < allStarts.size(); ++k) {
    const Start& st = allStarts[k];
    SCOPED_TRACE(st.what);
    const double command = since(sentAt[st.step]);
    const bool deaf = command < deafUntil;
    if (of[k] < 0) {
      if (!deaf) ADD_FAILURE() << st.what << ": nothing heard of it";
      continue;
    }
    const ToneDisc::Stretch& it = heard[of[k]];
    // Until its first frame sounds, the disc waits at the frame asked for.
    if (timed) {
      for (const Reading& r : readings) {
        const double at = since(r.at);
        if (at > command + 0.005 && at < secondsAt(it.recFrom) - 0.005 && r.mode == "playing") {
          EXPECT_NEAR(r.position, st.asked, kPositionSlack + (st.step == 0 ? wakeMissed : 0))
              << st.what << ": at " << at << " s, before its first frame sounded";
        }
      }
    }
    const double first = static_cast<double>(it.discFrom) / kRate;
    const double latency = secondsAt(it.recFrom) - command;
    EXPECT_GE(first, st.asked - kFrameSlack) << st.what << ": heard from before the frame asked";
    const double late =
        deaf ? deafUntil - command : std::max(monitorAhead, st.step == 0 ? wakeMissed : 0);
    // How much of a start the deaf monitor misses is a matter of when its first piece comes,
    // which a sanitized program does not keep: a command's own rewind can bring that piece at
    // once, with a block rendered ahead in it (seen under ThreadSanitizer: the first piece 0.8
    // ms after "play from 2", from 366 ms into the track). There only the lower bound is judged.
    if (kTimed || !deaf) {
      EXPECT_LE(first, st.asked + kFrameSlack + late)
          << st.what << ": the first frame heard is not the one asked for";
    }
    if (timed) {
      EXPECT_LE(latency, soundsWithin) << st.what << ": sounded late";
    }
    std::printf("[ row ] %-26s asked %7.3f s  first heard %7.3f s  after %5.0f ms\n", st.what,
                st.asked, first, latency * 1000);
  }
  // Nothing skipped: a stretch for each start, no more. Under ThreadSanitizer the player may
  // run dry on the way, which splits a stretch without skipping a frame: not counted there.
  // Each jump that no command made is told by what it did: frames of the disc skipped or
  // heard twice, against the frames of the recording between (a gap there is silence).
  std::ostringstream jumps;
  for (std::size_t h = 1; h < heard.size(); ++h) {
    if (std::find(of.begin(), of.end(), static_cast<int>(h)) != of.end()) continue;
    jumps << "  after disc frame " << heard[h - 1].DiscTo() << ": "
          << heard[h].discFrom - heard[h - 1].DiscTo() << " disc frames on, over "
          << heard[h].recFrom - heard[h - 1].recTo << " recorded\n";
  }
  if (kTimed) {
    if (deafUntil < 0) {
      EXPECT_EQ(heard.size(), allStarts.size()) << "the sound jumped:\n" << jumps.str();
    } else {
      EXPECT_LE(heard.size(), allStarts.size()) << "the sound jumped:\n" << jumps.str();
    }
  }
  // The pause: the last frame heard is where the position says it paused (the monitor may have
  // been handed up to the device's buffer more, mixed, then rewound away by the cork); then
  // silence, as long as the pause within the time a command takes to sound.
  const int beforePause = of[1];
  const int resumed = of[2];
  if (beforePause >= 0) {
    const ToneDisc::Stretch& pause = heard[beforePause];
    const double lastHeard = static_cast<double>(pause.DiscTo()) / kRate;
    EXPECT_GE(lastHeard, pausedAt - kFrameSlack)
        << "the last frame heard before the pause is before the paused position";
    EXPECT_LE(lastHeard, pausedAt + kFrameSlack + monitorAhead)
        << "the last frame heard before the pause is after the paused position";
    if (timed) {
      EXPECT_LE(secondsAt(pause.recTo) - since(sentAt[2]), soundsWithin) << "the pause came late";
    }
    if (resumed == beforePause + 1) {
      const ToneDisc::Stretch& resume = heard[resumed];
      int loudest = 0;
      for (std::int64_t f = pause.recTo; f < resume.recFrom; ++f) {
        loudest = std::max(loudest, std::abs(static_cast<int>(ears.Samples()[2 * f])));
      }
      EXPECT_LT(loudest, 64) << "the pause was not silent";
      const double silence = static_cast<double>(resume.recFrom - pause.recTo) / kRate;
      const double paused = since(sentAt[3]) - since(sentAt[2]);
      if (kTimed) {
        EXPECT_GE(silence, paused - soundsWithin - monitorAhead) << "the pause was cut short";
        EXPECT_LE(silence, paused + soundsWithin + monitorAhead) << "the pause went on";
      }
    }
  } else if (!(since(sentAt[2]) < deafUntil)) {
    ADD_FAILURE() << "nothing heard before the pause";
  }

  if (!kTimed) return;  // the race detector's pace says nothing of when a listener hears
  if (!timed) {
    // Where the ears do not tell when, a reading is still a frame of the stretch being played:
    // from the frame asked for on (the head may not have been heard) to the last heard of it
    // (up to the device's buffer more, which the next command rewound away), and the last
    // reading before the next command is where that command cut the sound, as late as it may
    // take to sound.
    for (std::size_t k = 0; k < allStarts.size(); ++k) {
      if (of[k] < 0) continue;
      SCOPED_TRACE(allStarts[k].what);
      const ToneDisc::Stretch& s = heard[of[k]];
      const double from = since(sentAt[allStarts[k].step]) + soundsWithin;
      const double until = allStarts[k].step + 1 < steps.size()
                               ? since(sentAt[allStarts[k].step + 1])
                               : std::numeric_limits<double>::max();
      const double lastHeard = static_cast<double>(s.DiscTo()) / kRate;
      const Reading* last = nullptr;
      int wrong = 0;
      for (const Reading& r : readings) {
        const double at = since(r.at);
        if (at < from || at > until || r.mode != "playing") continue;
        last = &r;
        if ((r.position < allStarts[k].asked - kPositionSlack ||
             r.position > lastHeard + kPositionSlack) &&
            ++wrong <= 3) {
          ADD_FAILURE() << "at " << at << " s the position read " << r.position
                        << " s, outside what was heard of it";
        }
      }
      if (last && allStarts[k].step + 1 < steps.size()) {
        EXPECT_GE(lastHeard, last->position - kPositionSlack)
            << "the sound stopped before the position did";
        EXPECT_LE(lastHeard, last->position + kPositionSlack + monitorAhead + soundsWithin)
            << "the sound went on after the position stopped";
      }
    }
    return;
  }
  // Every reading is the frame being heard.
  int wrong = 0;
  for (const Reading& r : readings) {
    const double at = since(r.at);
    double want = -1;
    for (const ToneDisc::Stretch& s : heard) {
      if (at >= secondsAt(s.recFrom) + 0.01 && at <= secondsAt(s.recTo) - 0.01) {
        want = static_cast<double>(s.discFrom + ears.FrameAt(r.at) - s.recFrom) / kRate;
      }
    }
    // Between a command and its first frame the old sound may still be heard (and the monitor
    // may show the new one up to its head start before the command's reply is read).
    bool settling = false;
    for (const Clock::time_point& c : sentAt) {
      const double after = since(r.at) - since(c);
      settling = settling || (after > -monitorAhead - 0.005 && after < soundsWithin);
    }
    if (want < 0 || r.mode != "playing" || at < 1.0 || settling) continue;
    if ((r.position < want - kPositionSlack - monitorAhead || r.position > want + kPositionSlack) &&
        ++wrong <= 5) {
      ADD_FAILURE() << "at " << at << " s the position read " << r.position << " s while " << want
                    << " s was heard";
    }
  }
  EXPECT_EQ(wrong, 0) << "readings away from what was heard";
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundStartScenario,
                         ::testing::Combine(::testing::Values(Kind::PulseAudio, Kind::PipeWire),
                                            ::testing::ValuesIn(kRows)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) + "_" +
                                  PrivatePulseServer::KindName(std::get<0>(info.param));
                         });

// This process's stream as the server lists it: its index, and the index of the sink it plays
// on (-1, -1 while there is none).
std::pair<int, int> OwnSinkInput() {
  std::istringstream list(PrivatePulseServer::Run("pactl list sink-inputs"));
  const std::string pid = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
  int input = -1, sink = -1;
  for (std::string line; std::getline(list, line);) {
    const auto text = line.find_first_not_of(" \t");
    if (text == std::string::npos) continue;
    line.erase(0, text);
    if (line.rfind("Sink Input #", 0) == 0) {
      input = std::atoi(line.c_str() + 12);
      sink = -1;
    } else if (line.rfind("Sink: ", 0) == 0) {
      sink = std::atoi(line.c_str() + 6);
    } else if (line == pid) {
      return {input, sink};
    }
  }
  return {-1, -1};
}

int SinkIndex(const std::string& name) {
  std::istringstream list(PrivatePulseServer::Run("pactl list short sinks"));
  for (std::string line; std::getline(list, line);) {
    std::istringstream fields(line);
    int index = -1;
    std::string sinkName;
    if (fields >> index >> sinkName && sinkName == name) return index;
  }
  return -1;
}

// A move to another device in the mixer is a start there too: the new device's first frame is
// the one after the old device's last, with the 20 ms recorder on both monitors.
class SoundMoveScenario : public ::testing::TestWithParam<Kind> {
 protected:
  SoundMoveScenario() : server_(GetParam()) {}
  void SetUp() override {
    std::string why;
    if (!server_.Installed(why)) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.Start(why)) << why;
  }
  PrivatePulseServer server_;
};

TEST_P(SoundMoveScenario, HeardOnTheNewDeviceFromTheFrameReached) {
  const ToneDisc disc({225, 113});
  const std::string cue = disc.Write(server_.Dir());
  int status = -1;
  PrivatePulseServer::Run(
      "pactl load-module module-null-sink sink_name=velmora_other rate=44100 format=s16le "
      "channels=2 >/dev/null 2>&1",
      &status);
  ASSERT_EQ(status, 0) << "no second sink";
  std::string why;
  MonitorRecorder oldEars, newEars;
  KeepOnFailure keepOld(oldEars, server_, "-old"), keepNew(newEars, server_, "-new");
  ASSERT_TRUE(oldEars.Start(std::string(PrivatePulseServer::kSink) + ".monitor",
                            MonitorRecorder::Mode::Record, 20, true, false, why))
      << why;
  // Waits for the second sink to be there (PipeWire's session manager links it in).
  bool started = false;
  for (int i = 0; i < 100 && !started; ++i) {
    started =
        newEars.Start("velmora_other.monitor", MonitorRecorder::Mode::Record, 20, true, false, why);
    if (!started) {
      newEars.Stop();
      std::this_thread::sleep_for(50ms);
    }
  }
  ASSERT_TRUE(started) << why;
  // A monitor whose stream is not linked in yet hands over nothing, not even silence: both
  // ears are heard from before the player starts.
  for (int i = 0; i < 200 && (oldEars.Received() == 0 || newEars.Received() == 0); ++i)
    std::this_thread::sleep_for(50ms);
  ASSERT_GT(oldEars.Received(), 0) << "the first device's monitor hands over nothing";
  ASSERT_GT(newEars.Received(), 0) << "the second device's monitor hands over nothing";

  std::unique_ptr<CueImageDrive> drive = CueImageDrive::Open(cue, why);
  ASSERT_TRUE(drive) << why;
  SystemClock clock;
  std::unique_ptr<AudioSink> sink = ConnectedPulse(clock);
  ASSERT_STREQ(sink->Name(), "pulse");
  PlaybackEngine engine(*drive, std::move(sink), clock);
  std::this_thread::sleep_for(300ms);
  engine.Play(0, 338);
  std::this_thread::sleep_for(1500ms);
  const int otherSink = SinkIndex("velmora_other");
  const auto [input, sinkBefore] = OwnSinkInput();
  keepOld.trace << "before the move: sink input " << input << " on sink " << sinkBefore
                << "; velmora_other is sink " << otherSink << "\n"
                << PrivatePulseServer::Run("pactl list short sink-inputs");
  ASSERT_GE(input, 0) << "the player's stream is not listed";
  PrivatePulseServer::Run(
      "pactl move-sink-input " + std::to_string(input) + " velmora_other >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0) << "cannot move the stream";
  // PipeWire relinks a moved stream after it has answered: the new device is heard from once
  // the server has it there.
  int sinkAfter = -1;
  for (int i = 0; i < 100 && (sinkAfter = OwnSinkInput().second) != otherSink; ++i)
    std::this_thread::sleep_for(20ms);
  keepOld.trace << "after the move: on sink " << sinkAfter << "\n";
  ASSERT_EQ(sinkAfter, otherSink) << "the server did not move the stream";
  std::this_thread::sleep_for(1500ms);
  const double position = static_cast<double>(engine.PositionFrame()) / kRate;
  engine.Stop();
  std::this_thread::sleep_for(400ms);
  oldEars.Stop();
  newEars.Stop();
  if (!kTimed) return;

  const auto before = Joined(GetParam(), disc.Stretches(oldEars.Samples()));
  const auto after = Joined(GetParam(), disc.Stretches(newEars.Samples()));
  for (const auto& [heard, name] : {std::pair{&before, "old"}, std::pair{&after, "new"}}) {
    for (const ToneDisc::Stretch& st : *heard)
      keepOld.trace << "heard on the " << name << " device: " << st.discFrom << " .. "
                    << st.DiscTo() << " (recorded from " << st.recFrom << ")\n";
  }
  ASSERT_FALSE(before.empty()) << "nothing heard before the move";
  ASSERT_FALSE(after.empty()) << "nothing heard after the move";
  const double lastOld = static_cast<double>(before.back().DiscTo()) / kRate;
  const double firstNew = static_cast<double>(after.front().discFrom) / kRate;
  std::printf("[ row ] move: last frame on the old device %.3f s, first on the new %.3f s\n",
              lastOld, firstNew);
  EXPECT_NEAR(firstNew, lastOld, kFrameSlack) << "the move lost or repeated sound";
  EXPECT_EQ(after.size(), 1u) << "the sound jumped on the new device";
  for (const ToneDisc::Stretch& st : after) {
    std::printf("  heard on the new device: %.3f .. %.3f s\n",
                static_cast<double>(st.discFrom) / kRate, static_cast<double>(st.DiscTo()) / kRate);
  }
  EXPECT_NEAR(position, static_cast<double>(after.back().DiscTo()) / kRate, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundMoveScenario,
                         ::testing::Values(Kind::PulseAudio, Kind::PipeWire), [](const auto& info) {
                           return std::string(PrivatePulseServer::KindName(info.param));
                         });

}  // namespace
