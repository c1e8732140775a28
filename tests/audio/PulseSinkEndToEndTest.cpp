// SPDX-License-Identifier: GPL-3.0-or-later
// Plays through a private sound server (PulseAudio, and PipeWire's pulse server) and checks
// what its null sink received.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <pulse/volume.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/AlsaSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/PulseSink.h"
#include "platform/audio/SystemClock.h"
#include "platform/aux/SinkAuxDevices.h"
#include "tests/audio/FakeCdDrive.h"
#include "tests/audio/PrivatePulseServer.h"
#include "tests/support/InstalledTools.h"

namespace {

using namespace std::chrono_literals;
constexpr std::int64_t kSector = CdDrive::kFramesPerSector;

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

// The raw per-channel volumes of our stream as the server lists them.
std::vector<unsigned> ServerVolumes(std::uint32_t index) {
  const std::string out = PrivatePulseServer::Run("pactl list sink-inputs 2>/dev/null");
  const std::size_t at = out.find("Sink Input #" + std::to_string(index) + "\n");
  if (at == std::string::npos) return {};
  const std::size_t line = out.find("Volume:", at);
  const std::string text = out.substr(line, out.find('\n', line) - line);
  // "front-left: 32768 /  50% / ..., front-right: ...": the raw number after each ": ".
  std::vector<unsigned> values;
  for (std::size_t at2 = text.find(": "); at2 != std::string::npos;
       at2 = text.find(": ", at2 + 2)) {
    std::size_t end = at2 + 2;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at2 + 2 && text.compare(end, 2, " /") == 0) {
      values.push_back(static_cast<unsigned>(std::stoul(text.substr(at2 + 2, end - at2 - 2))));
    }
  }
  return values;
}

unsigned ToServer(unsigned word) {
  return (word * 65536ull + 32767) / 65535;
}
std::uint16_t FromServer(unsigned v) {
  return static_cast<std::uint16_t>((v * 65535ull + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

// A stretch of sound in a recording of the disc pattern: where it starts in the recording,
// which disc frame it starts with, and how long it runs.
struct Stretch {
  std::size_t at;
  std::int64_t firstFrame;
  std::int64_t frames;
};

// Splits a recording into stretches of sound; the disc frame of a stretch is found by
// matching its first sample against frames near the expected one.
std::vector<Stretch> Stretches(const std::vector<std::int16_t>& rec, std::int64_t fromFrame,
                               std::int64_t toFrame) {
  std::vector<Stretch> out;
  std::size_t i = 0;
  while (i + 1 < rec.size()) {
    if (rec[i] == 0) {
      i += 2;
      continue;
    }
    Stretch s{i / 2, -1, 0};
    for (std::int64_t f = fromFrame; f < toFrame; ++f) {
      if (FakeCdDrive::SampleAt(f, 0) == rec[i] && FakeCdDrive::SampleAt(f, 1) == rec[i + 1]) {
        s.firstFrame = f;
        break;
      }
    }
    std::int64_t f = s.firstFrame;
    while (i + 1 < rec.size() && f >= 0 && f < toFrame && rec[i] == FakeCdDrive::SampleAt(f, 0) &&
           rec[i + 1] == FakeCdDrive::SampleAt(f, 1)) {
      ++f;
      i += 2;
      ++s.frames;
    }
    if (s.frames == 0) i += 2;  // a sample that is not ours
    out.push_back(s);
  }
  return out;
}

using Kind = PrivatePulseServer::Kind;

// The field at `column` (from 0) of the line of a short pactl listing whose first field is
// `key`; empty when there is none.
std::string ShortListField(const std::string& listing, const std::string& key, int column) {
  std::size_t at = 0;
  while (at < listing.size()) {
    const std::size_t end = std::min(listing.find('\n', at), listing.size());
    const std::string line = listing.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, key.size() + 1, key + "\t") != 0) continue;
    std::size_t from = 0;
    for (int i = 0; i < column && from != std::string::npos; ++i) {
      from = line.find('\t', from);
      if (from != std::string::npos) ++from;
    }
    if (from == std::string::npos) return {};
    return line.substr(from, line.find('\t', from) - from);
  }
  return {};
}

// The name of the device the server plays a sink input on.
std::string DeviceOf(const std::string& sinkInput) {
  const std::string sink =
      ShortListField(PrivatePulseServer::Run("pactl list short sink-inputs"), sinkInput, 1);
  if (sink.empty()) return {};
  return ShortListField(PrivatePulseServer::Run("pactl list short sinks"), sink, 1);
}

// The sound output the player makes for "--sink pulse", once it has reached the server.
std::unique_ptr<AudioSink> OpenPulse() {
  std::string warning;
  std::unique_ptr<AudioSink> sink = OpenAudioSink("pulse", warning);
  warning = sink->AwaitFirstAttempt(10000);
  EXPECT_STREQ(sink->Name(), "pulse") << warning;
  EXPECT_TRUE(warning.empty()) << warning;
  return sink;
}

class PulseEndToEnd : public ::testing::TestWithParam<Kind> {
 protected:
  PulseEndToEnd() : server_(GetParam()) {}

  void SetUp() override {
    std::string why;
    VELMORA_SKIP_UNLESS_INSTALLED(server_.Installed(why), why);
    ASSERT_TRUE(server_.Start(why)) << why;
  }

  // Starts recording the null sink's monitor; returns once the recorder delivers. The
  // recorder's latency is kept small: what it has taken the server cannot take back when a
  // flush or a new start rewinds the sink, so the recording shows what a device plays to
  // within that latency.
  void StartRecording(int latencyMs) {
    recording_ = server_.Dir() + "/monitor.raw";
    std::vector<std::string> argv = {"parec",
                                     "--raw",
                                     "--format=s16le",
                                     "--rate=44100",
                                     "--channels=2",
                                     "-d",
                                     std::string(PrivatePulseServer::kSink) + ".monitor"};
    argv.push_back("--latency-msec=" + std::to_string(latencyMs));
    recorder_ = server_.Spawn(argv, recording_);
    // The recorder takes a moment to deliver its first block; play only once it does.
    ASSERT_TRUE(WaitFor(
        [&] {
          std::error_code ec;
          return std::filesystem::file_size(recording_, ec) > 0 && !ec;
        },
        10s));
  }

  std::vector<std::int16_t> StopRecording() {
    std::this_thread::sleep_for(500ms);  // let the monitor hand over the tail
    PrivatePulseServer::Finish(recorder_, SIGINT);
    return ReadRaw(recording_);
  }

  PrivatePulseServer server_;
  std::string recording_;
  pid_t recorder_ = -1;
};

TEST_P(PulseEndToEnd, TheRecordingHoldsThePlayedSamplesExactly) {
  ASSERT_NO_FATAL_FAILURE(StartRecording(10));

  std::unique_ptr<AudioSink> sink = OpenPulse();
  ASSERT_STREQ(sink->Name(), "pulse");
  const std::string listing = PrivatePulseServer::Run("pactl list sink-inputs");
  EXPECT_NE(listing.find("media.name = \"Velmora\""), std::string::npos) << listing;
  EXPECT_NE(listing.find("application.name = \"Velmora\""), std::string::npos) << listing;

  // One second that crosses a track boundary.
  FakeCdDrive drive({0, 40}, 200);
  SystemClock clock;
  PlaybackEngine engine(drive, std::move(sink), clock);
  ASSERT_TRUE(engine.Play(10, 85));
  EXPECT_TRUE(WaitFor([&] { return engine.GetState() == PlaybackEngine::State::Stopped; }, 10s));
  EXPECT_EQ(engine.Position(), 85);
  EXPECT_FALSE(engine.ReadFailed());
  const std::vector<std::int16_t> recorded = StopRecording();
  // One stretch of sound, exactly the range from wherever it starts to its last frame, then
  // silence. The first few milliseconds may be missing from the recording: the server renders
  // ahead for an idle sink and, when the stream starts, rewinds to play it at once; what the
  // monitor has already handed to the recorder cannot be rewound, so the recording loses about
  // the recorder's latency (10 ms here) of a start that a device plays whole.
  const std::int64_t from = 10 * kSector;
  const std::int64_t to = 85 * kSector;
  const std::vector<Stretch> parts = Stretches(recorded, from, to);
  ASSERT_EQ(parts.size(), 1u) << "the recording is silent or broken up";
  EXPECT_GE(parts[0].firstFrame, from);
  EXPECT_LT(parts[0].firstFrame, from + 44100 / 20);
  EXPECT_EQ(parts[0].firstFrame + parts[0].frames, to);
  const std::vector<std::int16_t> expected = FakeCdDrive::Expected(parts[0].firstFrame, to);
  const auto at = static_cast<std::ptrdiff_t>(2 * parts[0].at);
  ASSERT_GE(recorded.size(), 2 * parts[0].at + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), recorded.begin() + at));
  // Nothing but silence after the range.
  for (std::size_t i = 2 * parts[0].at + expected.size(); i < recorded.size(); ++i) {
    ASSERT_EQ(recorded[i], 0) << "extra sound at sample " << i;
  }
}

// Whether ALSA's configuration names a "pulse" device: its plugin for the sound server is
// installed (libasound2-plugins, which pulseaudio depends on).
bool AlsaHasAPulseDevice() {
  snd_config_t* top = nullptr;
  if (snd_config_update_ref(&top) < 0) return false;
  snd_config_t* node = nullptr;
  const bool found = snd_config_search(top, "pcm.pulse", &node) == 0;
  snd_config_unref(top);
  return found;
}

// The ALSA sink, through ALSA's own plugin for the sound server (skipped without the plugin;
// a plugin there that does not open on a running server is a failure).
TEST_P(PulseEndToEnd, TheAlsaSinkPlaysTheSamplesToo) {
  VELMORA_SKIP_UNLESS_INSTALLED(AlsaHasAPulseDevice(), "ALSA has no \"pulse\" device");
  auto owned = std::make_unique<AlsaSink>("pulse");
  std::string error;
  ASSERT_TRUE(owned->Open(error)) << "ALSA's \"pulse\" device did not open: " << error;
  ASSERT_NO_FATAL_FAILURE(StartRecording(10));
  FakeCdDrive drive({0, 40}, 200);
  SystemClock clock;
  PlaybackEngine engine(drive, std::move(owned), clock);
  ASSERT_TRUE(engine.Play(10, 85));
  EXPECT_TRUE(WaitFor([&] { return engine.GetState() == PlaybackEngine::State::Stopped; }, 10s));
  EXPECT_EQ(engine.Position(), 85);
  const std::vector<std::int16_t> recorded = StopRecording();
  const std::vector<Stretch> parts = Stretches(recorded, 10 * kSector, 85 * kSector);
  ASSERT_FALSE(parts.empty()) << "nothing of the range was heard";
  // Under ThreadSanitizer the ALSA plugin's own thread, slowed many times, can fall behind the
  // server and leave a gap: that build looks for races, the others judge the gaps.
#if !defined(__SANITIZE_THREAD__)
  ASSERT_EQ(parts.size(), 1u);
#endif
  EXPECT_LT(parts.front().firstFrame, 10 * kSector + 44100 / 20);
  EXPECT_EQ(parts.back().firstFrame + parts.back().frames, 85 * kSector);
}

TEST_P(PulseEndToEnd, PauseSilencesAtOnceAndResumePlaysOnFromThere) {
  ASSERT_NO_FATAL_FAILURE(StartRecording(20));
  FakeCdDrive drive({0}, 300);
  SystemClock clock;
  PlaybackEngine engine(drive, OpenPulse(), clock);
  ASSERT_STREQ(engine.Sink().Name(), "pulse");
  ASSERT_TRUE(engine.Play(0, 150));
  std::this_thread::sleep_for(700ms);
  engine.Pause();
  const std::int64_t pausedAt = engine.PositionFrame();
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(engine.PositionFrame(), pausedAt);
  engine.Resume();
  // The position moves on at once, and the rest takes its own length to play.
  const auto resumed = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(400ms);
  EXPECT_GT(engine.PositionFrame(), pausedAt + 44100 / 4);
  EXPECT_TRUE(WaitFor([&] { return engine.GetState() == PlaybackEngine::State::Stopped; }, 10s));
  const double rest = static_cast<double>(150 * kSector - pausedAt) / 44100;
  EXPECT_NEAR(std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count(),
              rest, 0.15);
  const std::vector<std::int16_t> recorded = StopRecording();

  // Two stretches of sound: up to about where the pause came, and from there to the end.
  // Each start may lose a few milliseconds in the recording (the server replaces the silence
  // it has already handed to the recorder), so the places are compared within 50 ms.
  const std::vector<Stretch> parts = Stretches(recorded, 0, 150 * kSector);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_LT(parts[0].firstFrame, 0.05 * 44100);
  const std::int64_t cutAt = parts[0].firstFrame + parts[0].frames;
  const std::int64_t resumedAt = parts[1].firstFrame;
  EXPECT_NEAR(static_cast<double>(cutAt), static_cast<double>(pausedAt), 0.05 * 44100);
  EXPECT_NEAR(static_cast<double>(resumedAt), static_cast<double>(pausedAt), 0.05 * 44100);
  EXPECT_EQ(parts[1].firstFrame + parts[1].frames, 150 * kSector);
  // The pause was heard: silence of about the time paused lies between the two.
  const std::size_t gap = parts[1].at - (parts[0].at + static_cast<std::size_t>(parts[0].frames));
  EXPECT_GT(gap, 44100u / 4);
}

TEST_P(PulseEndToEnd, TheAuxVolumeIsTheStreamsVolumeBothWays) {
  PulseSink sink;
  std::string error;
  ASSERT_TRUE(sink.Open(error)) << error;
  const std::uint32_t index = sink.SinkInputIndex();
  SinkAuxDevices aux(sink);

  // Set through the aux device: the server shows it, and it reads back exactly as set.
  const std::uint32_t set = 32767u | (16384u << 16);
  ASSERT_EQ(aux.SetVolume(0, set), MMSYSERR_NOERROR);
  const std::vector<unsigned> expected = {ToServer(32767), ToServer(16384)};
  EXPECT_TRUE(WaitFor([&] { return ServerVolumes(index) == expected; }, 2s))
      << testing::PrintToString(ServerVolumes(index));
  std::this_thread::sleep_for(200ms);  // the server's change event has come back by now
  std::uint32_t got = 0;
  ASSERT_EQ(aux.GetVolume(0, &got), MMSYSERR_NOERROR);
  EXPECT_EQ(got, set);

  // Changed in the mixer: the aux device shows it within a second.
  PrivatePulseServer::Run("pactl set-sink-input-volume " + std::to_string(index) + " 19661 45875");
  const std::uint32_t mixer = FromServer(19661) | (std::uint32_t{FromServer(45875)} << 16);
  EXPECT_TRUE(WaitFor(
      [&] {
        aux.GetVolume(0, &got);
        return got == mixer;
      },
      1000ms))
      << std::hex << got << " != " << mixer;
}

// The stream is moved to another device while it plays, by the mixer or by a new default
// device: the sound goes on there from the next frame, and the position neither jumps nor
// stands still.
TEST_P(PulseEndToEnd, AStreamMovedToAnotherDevicePlaysOnWithoutAGap) {
  struct Move {
    const char* how;
    const char* command;  // %s: our sink input
    // PulseAudio 15 follows a new default device by dropping what the old one still held
    // (about a quarter of a second on these null sinks), whoever plays; its mixer move and
    // PipeWire's both hand the stream over whole.
    bool gaplessOnPulseAudio;
  };
  const Move kMoves[] = {
      {"moved in the mixer", "pactl move-sink-input %s velmora_other", true},
      {"a new default device", "pactl set-default-sink velmora_other", false},
  };
  int status = -1;
  PrivatePulseServer::Run(
      "pactl load-module module-null-sink sink_name=velmora_other rate=44100 format=s16le "
      "channels=2 >/dev/null",
      &status);
  ASSERT_EQ(status, 0);
  for (const Move& move : kMoves) {
    SCOPED_TRACE(move.how);
    PrivatePulseServer::Run(std::string("pactl set-default-sink ") + PrivatePulseServer::kSink);
    const auto record = [&](const char* sink, const std::string& file) {
      return server_.Spawn({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                            "-d", std::string(sink) + ".monitor", "--latency-msec=20"},
                           file);
    };
    const std::string here = server_.Dir() + "/here.raw";
    const std::string there = server_.Dir() + "/there.raw";
    const pid_t a = record(PrivatePulseServer::kSink, here);
    const pid_t b = record("velmora_other", there);
    std::this_thread::sleep_for(500ms);
    FakeCdDrive drive({0}, 225);
    SystemClock clock;
    PlaybackEngine engine(drive, OpenPulse(), clock);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine.Play(0, 225));
    std::this_thread::sleep_for(1000ms);
    std::string index = PrivatePulseServer::Run("pactl list short sink-inputs | cut -f1 | head -1");
    index = index.substr(0, index.find('\n'));
    char command[256];
    std::snprintf(command, sizeof command, move.command, index.c_str());
    // A busy PipeWire now and then takes a move and never carries it out (WirePlumber does
    // the moving); as a user would, ask again until the mixer shows the stream moved.
    bool moved = false;
    for (int tries = 0; tries < 5 && !moved; ++tries) {
      PrivatePulseServer::Run(std::string(command) + " >/dev/null 2>&1", &status);
      ASSERT_EQ(status, 0) << command;
      moved = WaitFor([&] { return DeviceOf(index) == "velmora_other"; }, 200ms);
    }
    ASSERT_TRUE(moved) << "the server never moved the stream";
    ASSERT_TRUE(WaitFor([&] { return engine.GetState() == PlaybackEngine::State::Stopped; }, 10s));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_NEAR(took, 3.0, 0.15) << "the position jumped or stood still";
    std::this_thread::sleep_for(500ms);
    PrivatePulseServer::Finish(a, SIGINT);
    PrivatePulseServer::Finish(b, SIGINT);

    // Up to the move on the first device, from there on the other, with nothing lost between.
    // (The disc pattern repeats every 32749 frames, so the second recording is lined up
    // from just before the cut.)
    const std::vector<Stretch> before = Stretches(ReadRaw(here), 0, 225 * kSector);
    ASSERT_FALSE(before.empty());
    const std::int64_t cut = before.back().firstFrame + before.back().frames;
    const std::vector<Stretch> after = Stretches(ReadRaw(there), cut - 44100 / 20, 225 * kSector);
    ASSERT_FALSE(after.empty()) << "nothing played on the other device";
    if (move.gaplessOnPulseAudio || GetParam() != Kind::PulseAudio) {
      EXPECT_LE(after.front().firstFrame, cut + 44100 / 50) << "a gap at the move";
    }
    EXPECT_EQ(after.back().firstFrame + after.back().frames, 225 * kSector);
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseEndToEnd,
                         ::testing::Values(Kind::PulseAudio, Kind::PipeWire),
                         [](const auto& info) { return PrivatePulseServer::KindName(info.param); });

TEST(PulseUnavailable, NoServerMeansSilentRealTimeAndOneWarning) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/velmora/native", 1);
  std::string warning;
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<AudioSink> sink = OpenAudioSink("pulse", warning);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms) << "the caller never waits";
  warning = sink->AwaitFirstAttempt(10000);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_STRNE(sink->Name(), "pulse");
  EXPECT_FALSE(warning.empty());
  EXPECT_EQ(warning.find('\n'), std::string::npos);
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
