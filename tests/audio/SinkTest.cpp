// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioSink.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/SoftwareGain.h"

namespace {

// Checks the volume arithmetic on single stereo frames, then what opening an output by name
// yields. The gain tests set one word per channel and look at the scaled samples or the words read
// back. The opening tests pass a manual clock and expect a "null" sink, with a warning returned
// only by waiting for the first attempt.
struct GainCase {
  std::uint16_t word;
  std::int16_t in;
  std::int16_t out;
};

TEST(SoftwareGain, ScalesEachChannelLinearly) {
  // Full scale is 65535, so 16384 on 32767 comes to 8191.875; the expected 8192 holds only if the
  // result is rounded, not truncated.
  const GainCase cases[] = {
      {65535, 32767, 32767}, {65535, -32768, -32768}, {0, 32767, 0},        {0, -32768, 0},
      {32768, 10000, 5000},  {32768, -20000, -10000}, {16384, 32767, 8192}, {6554, 10000, 1000},
  };
  for (const GainCase& c : cases) {
    SoftwareGain gain;
    // The right word stays at full, so the second sample must come through unchanged whatever the
    // left word does.
    gain.Set(c.word, 65535);
    std::int16_t frame[2] = {c.in, c.in};
    gain.Apply(frame, 1);
    EXPECT_EQ(frame[0], c.out) << "word " << c.word << " sample " << c.in;
    EXPECT_EQ(frame[1], c.in);
  }
}

TEST(SoftwareGain, WordsReadBackAsSet) {
  SoftwareGain gain;
  std::uint16_t left = 0;
  std::uint16_t right = 0;
  gain.Get(left, right);
  EXPECT_EQ(left, 65535);  // full volume until told otherwise
  EXPECT_EQ(right, 65535);
  // Two different words, each one step from an end of the range, would expose swapped channels or
  // lost low bits.
  gain.Set(1, 65534);
  gain.Get(left, right);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 65534);
}

TEST(OpenAudioSink, NullIsSilentAndQuiet) {
  ManualClock clock;
  // Starts non-empty so that the check below proves the call clears it.
  std::string warning = "stale";
  std::unique_ptr<AudioSink> sink = OpenAudioSink("null", warning, clock);
  ASSERT_TRUE(sink);
  EXPECT_STREQ(sink->Name(), "null");
  EXPECT_TRUE(warning.empty());
}

TEST(OpenAudioSink, NothingToOpenGivesTheNullSinkAndOneLine) {
  // No server here and no ALSA device by that name: everything fails, quickly.
  ::setenv("PULSE_SERVER", "unix:/nonexistent/velmora/native", 1);
  ::setenv("ALSA_CONFIG_PATH", "/nonexistent/velmora/alsa.conf", 1);
  for (const char* preference : {"auto", "pulse", "alsa", "no such output"}) {
    SCOPED_TRACE(preference);
    ManualClock clock;
    std::string warning;
    std::unique_ptr<AudioSink> sink = OpenAudioSink(preference, warning, clock);
    ASSERT_TRUE(sink);
    EXPECT_TRUE(warning.empty()) << "nothing is known before the first attempt";
    EXPECT_EQ(sink->AwaitFirstAttempt(10000),
              "velmora: no sound device or server; playing silently");
    EXPECT_STREQ(sink->Name(), "null");
  }
  ::unsetenv("ALSA_CONFIG_PATH");
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
