// SPDX-License-Identifier: GPL-3.0-or-later
// A disc whose track 2 is flagged for pre-emphasis, played by the "cdaudio" device through a
// private PulseAudio server and recorded from the sink's monitor: track 2 follows the
// de-emphasis curve against track 1, tracks 1 and 3 come out bit for bit, and nothing is lost
// or added at either boundary; read by our cue reader and, as a cdrdao TOC, by libcdio; and
// with de-emphasis off, track 2 plays as it is.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/DeemphasisFilter.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "platform/mci/MciCdAudio.h"
#include "tests/audio/MonitorRecorder.h"
#include "tests/audio/PrivatePulseServer.h"
#include "tests/support/InstalledTools.h"

namespace {

using namespace std::chrono_literals;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr int kTrackSectors = 225;  // 3 s
constexpr std::int64_t kTrackFrames = kTrackSectors * 588;
constexpr double kTones[] = {1000, 5000, 10000, 16000};
// The analogue curve at those pitches. The design is within 0.04 dB of it to 16 kHz and the
// dither's noise in one bin of a second is some 100 dB down, so 0.1 dB holds at 16 kHz too.
constexpr double kCurveDb[] = {-0.37, -4.53, -7.60, -9.04};
constexpr double kToleranceDb = 0.1;

// Left: the four tones, 5000 each (the same on every track, so track 2 measures against 1).
// Right: noise that names its frame, so the recording lines up with the disc to the frame.
std::int16_t DiscSample(std::int64_t frame, int channel) {
  if (channel == 0) {
    double v = 0;
    for (std::size_t i = 0; i < std::size(kTones); ++i)
      v += 5000 * std::cos(2 * kPi * kTones[i] * static_cast<double>(frame) / kRate + 0.7 * i);
    return static_cast<std::int16_t>(std::lround(v));
  }
  std::uint32_t h = static_cast<std::uint32_t>(frame) * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<std::int16_t>(static_cast<int>(h % 16001) - 8000);
}

std::vector<std::int16_t> Disc() {
  std::vector<std::int16_t> samples;
  for (std::int64_t f = 0; f < 3 * kTrackFrames; ++f) {
    samples.push_back(DiscSample(f, 0));
    samples.push_back(DiscSample(f, 1));
  }
  return samples;
}

std::string Msf(int sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / 4500, sectors / 75 % 60,
                sectors % 75);
  return text;
}

enum class Source { CueSheet, CdrdaoToc };

// levels.bin with levels.cue (our reader) or levels.toc (libcdio's cdrdao driver); the path.
std::string WriteImage(const std::string& folder, Source source) {
  const std::vector<std::int16_t> disc = Disc();
  std::ofstream bin(folder + "/levels.bin", std::ios::binary);
  for (std::int16_t s : disc) {
    const auto u = static_cast<std::uint16_t>(s);
    bin.put(static_cast<char>(u & 0xFF)).put(static_cast<char>(u >> 8));
  }
  std::string sheet;
  if (source == Source::CueSheet) {
    sheet = "FILE \"levels.bin\" BINARY\n";
    for (int t = 0; t < 3; ++t) {
      sheet += "  TRACK 0" + std::to_string(t + 1) + " AUDIO\n";
      if (t == 1) sheet += "    FLAGS DCP PRE\n";
      sheet += "    INDEX 01 " + Msf(t * kTrackSectors) + "\n";
    }
  } else {
    sheet = "CD_DA\n";
    for (int t = 0; t < 3; ++t) {
      sheet += "\nTRACK AUDIO\n";
      if (t == 1) sheet += "PRE_EMPHASIS\n";
      sheet += "FILE \"levels.bin\" " + Msf(t * kTrackSectors) + " " + Msf(kTrackSectors) + "\n";
    }
  }
  const std::string path = folder + (source == Source::CueSheet ? "/levels.cue" : "/levels.toc");
  std::ofstream(path) << sheet;
  return bin ? path : std::string();
}

// The level of an integer-Hz tone on the left over frames [from, from + kRate), in dB.
double LevelDb(const std::vector<std::int16_t>& s, std::int64_t from, double hz) {
  double re = 0, im = 0;
  for (std::int64_t i = 0; i < kRate; ++i) {
    const double w = 2 * kPi * hz * static_cast<double>(i) / kRate;
    re += s[2 * (from + i)] * std::cos(w);
    im += s[2 * (from + i)] * std::sin(w);
  }
  return 20 * std::log10(2 * std::hypot(re, im) / kRate);
}

// The recording frame that holds disc frame `discFrame`: where 64 frames from there match.
std::int64_t LineUp(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& disc,
                    std::int64_t discFrame) {
  const std::int64_t frames = static_cast<std::int64_t>(rec.size() / 2);
  for (std::int64_t r = 0; r + 64 <= frames; ++r) {
    bool same = true;
    for (std::int64_t k = 0; k < 128 && same; ++k) same = rec[2 * r + k] == disc[2 * discFrame + k];
    if (same) return r;
  }
  return -1;
}

// Disc frames [from, to) in the recording at offset: the first that differs by more than
// tolerance, or -1.
std::int64_t FirstMiss(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& want,
                       std::int64_t offset, std::int64_t from, std::int64_t to, int tolerance) {
  for (std::int64_t f = from; f < to; ++f) {
    const std::int64_t r = f + offset;
    if (r < 0 || 2 * r + 1 >= static_cast<std::int64_t>(rec.size())) return f;
    for (int c = 0; c < 2; ++c)
      if (std::abs(rec[2 * r + c] - want[2 * f + c]) > tolerance) return f;
  }
  return -1;
}

struct Case {
  const char* name;
  Source source;
  bool deemphasis;
};

class DeemphasisSound : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string why;
    VELMORA_SKIP_UNLESS_INSTALLED(server_.Installed(why), why);
    ASSERT_TRUE(server_.Start(why)) << why;
  }
  static void Send(Mci& mci, const std::string& command) {
    char reply[128] = {};
    EXPECT_EQ(mci.sendString(command.c_str(), reply, sizeof reply), 0u) << command;
  }
  PrivatePulseServer server_{PrivatePulseServer::Kind::PulseAudio};
};

TEST_P(DeemphasisSound, TrackTwoFollowsTheCurveAndTheRestIsTheDisc) {
  const Case& c = GetParam();
  const std::string image = WriteImage(server_.Dir(), c.source);
  ASSERT_FALSE(image.empty());
  std::string why;
  std::unique_ptr<CdDrive> drive;
  if (c.source == Source::CueSheet) {
    drive = CueImageDrive::Open(image, why);
  } else {
    PhysicalCdDrive::Options options;
    options.driver = DRIVER_CDRDAO;
    options.report = [&why](const std::string& problem) { why = problem; };
    drive = std::make_unique<PhysicalCdDrive>(image, std::move(options));
  }
  ASSERT_TRUE(drive) << why;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc)) << why;
  ASSERT_EQ(3u, toc.tracks.size());
  EXPECT_FALSE(toc.tracks[0].preEmphasis);
  EXPECT_TRUE(toc.tracks[1].preEmphasis) << "the image's flag did not reach the table";
  EXPECT_FALSE(toc.tracks[2].preEmphasis);

  MonitorRecorder ears;
  ASSERT_TRUE(ears.Start(std::string(PrivatePulseServer::kSink) + ".monitor",
                         MonitorRecorder::Mode::Record, 20, true, false, why))
      << why;
  SystemClock clock;
  std::string warning;
  std::unique_ptr<AudioSink> sink = OpenAudioSink("pulse", warning, clock);
  sink->AwaitFirstAttempt(10000);
  ASSERT_STREQ(sink->Name(), "pulse");
  PlaybackEngine engine(*drive, std::move(sink), clock);
  engine.SetDeemphasis(c.deemphasis);
  MciCdAudio mci(*drive, engine);
  Send(mci, "open cdaudio shareable");
  std::this_thread::sleep_for(300ms);
  Send(mci, "play cdaudio");
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * kTrackFrames * 1000 / kRate) + 800ms);
  Send(mci, "stop cdaudio");
  Send(mci, "close cdaudio");
  std::this_thread::sleep_for(300ms);
  ears.Stop();
  const std::vector<std::int16_t>& rec = ears.Samples();

  // Lined up on track 1, 2 s in: PulseAudio's monitor misses the head of a new stream, up to
  // the device's buffer (the ears hold it at 20 ms, but the first frames are not ours to judge).
  const std::vector<std::int16_t> disc = Disc();
  const std::int64_t lineFrame = 2 * kRate;
  const std::int64_t at = LineUp(rec, disc, lineFrame);
  ASSERT_GE(at, 0) << "track 1 is not in the recording as the disc holds it";
  const std::int64_t offset = at - lineFrame;

  // What should be heard: track 2 through a filter primed on the end of track 1.
  std::vector<std::int16_t> want = disc;
  if (c.deemphasis) {
    DeemphasisFilter filter;
    const std::size_t memory = DeemphasisFilter::kMemoryFrames;
    filter.Prime(disc.data() + 2 * (kTrackFrames - memory), memory, disc.data() + 2 * kTrackFrames);
    filter.Process(want.data() + 2 * kTrackFrames, kTrackFrames);
  }
  // Tracks 1 and 3 bit for bit, at one offset: not a frame lost or added on the way.
  EXPECT_EQ(-1, FirstMiss(rec, disc, offset, lineFrame, kTrackFrames, 0)) << "track 1";
  EXPECT_EQ(-1, FirstMiss(rec, disc, offset, 2 * kTrackFrames, 3 * kTrackFrames, 0)) << "track 3";
  // Track 2 from its first frame to its last as the filter gives it (within its dither): no
  // gap, step or click at either boundary. Off, bit for bit.
  EXPECT_EQ(-1, FirstMiss(rec, want, offset, kTrackFrames, 2 * kTrackFrames, c.deemphasis ? 2 : 0))
      << "track 2";

  // The levels, over the last second of each track but 50 ms.
  std::printf("%s\n%8s %9s %9s %9s\n", c.name, "Hz", "track 1", "track 2", "2 vs 1");
  for (std::size_t i = 0; i < std::size(kTones); ++i) {
    const std::int64_t middle = kTrackFrames - kRate - kRate / 20 + offset;
    const double one = LevelDb(rec, middle, kTones[i]);
    const double two = LevelDb(rec, middle + kTrackFrames, kTones[i]);
    std::printf("%8.0f %9.3f %9.3f %9.3f\n", kTones[i], one, two, two - one);
    EXPECT_NEAR(c.deemphasis ? kCurveDb[i] : 0.0, two - one, c.deemphasis ? kToleranceDb : 0.001)
        << kTones[i] << " Hz";
  }
}

const Case kCases[] = {
    {"cue_sheet", Source::CueSheet, true},
    {"cdrdao_toc", Source::CdrdaoToc, true},
    {"cue_sheet_off", Source::CueSheet, false},
    {"cdrdao_toc_off", Source::CdrdaoToc, false},
};

INSTANTIATE_TEST_SUITE_P(Sources, DeemphasisSound, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
