// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/CaptureSink.h"
#include "platform/audio/ManualClock.h"
#include "platform/audio/NullSink.h"
#include "platform/aux/SinkAuxDevices.h"

namespace {

// A record full of a marker byte, to see that a failed call writes nothing.
AuxCaps Marked() {
  AuxCaps caps;
  // The marker is not zero, so a record that a failing call cleared shows up just as one it filled
  // in.
  std::memset(static_cast<void*>(&caps), 0x5A, sizeof caps);
  return caps;
}

class SinkAuxDevicesTest : public ::testing::Test {
 protected:
  // Members are constructed in declaration order, and each is built from the one above it: clock,
  // then sink, then device. Reordering them would hand over an object not yet constructed.
  ManualClock clock_;
  NullSink sink_{clock_};
  SinkAuxDevices aux_{sink_};
};

TEST_F(SinkAuxDevicesTest, OneDeviceNamedCdAudio) {
  EXPECT_EQ(aux_.GetNumDevs(), 1u);
  AuxCaps caps = Marked();
  ASSERT_EQ(aux_.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "CD Audio");
}

TEST_F(SinkAuxDevicesTest, VolumeWordsRoundTripExactly) {
  // Most values have unequal halves, so swapped channels cannot pass: 655 + 13107 * 65536 is
  // 0x3333028F, left 0x028F and right 0x3333.
  const std::uint32_t values[] = {0x00000000u, 0xFFFFFFFFu, 32767u + 32767u * 65536u,
                                  65535u,      0xFFFF0000u, 655u + 13107u * 65536u,
                                  0x12345678u, 1u,          0x80000001u};
  for (std::uint32_t v : values) {
    ASSERT_EQ(aux_.SetVolume(0, v), MMSYSERR_NOERROR);
    // Starts from a value not in the table, so a call that reports success without writing is
    // caught.
    std::uint32_t back = 0xDEADBEEF;
    ASSERT_EQ(aux_.GetVolume(0, &back), MMSYSERR_NOERROR);
    EXPECT_EQ(back, v) << std::hex << v;
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    sink_.GetVolume(left, right);
    EXPECT_EQ(left, v & 0xFFFF);  // left word low
    EXPECT_EQ(right, v >> 16);    // right word high
  }
}

TEST_F(SinkAuxDevicesTest, BadDeviceIdChangesNothing) {
  ASSERT_EQ(aux_.SetVolume(0, 0x11112222u), MMSYSERR_NOERROR);
  // The one device has id 0, so 1 is the first id past it.
  const unsigned ids[] = {1u, 2u, 0xFFFFFFFFu};
  for (unsigned id : ids) {
    AuxCaps caps = Marked();
    EXPECT_EQ(aux_.GetDevCaps(id, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(static_cast<unsigned char>(caps.szPname[0]), 0x5A);
    std::uint32_t v = 7;
    EXPECT_EQ(aux_.GetVolume(id, &v), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(aux_.SetVolume(id, 0), MMSYSERR_BADDEVICEID);
  }
  // The loop's SetVolume calls asked for 0, so an id wrongly taken for device 0 would show here.
  std::uint32_t v = 0;
  ASSERT_EQ(aux_.GetVolume(0, &v), MMSYSERR_NOERROR);
  EXPECT_EQ(v, 0x11112222u);
}

TEST_F(SinkAuxDevicesTest, NullRecordOrWrongSizeIsAnInvalidParameter) {
  AuxCaps caps = Marked();
  EXPECT_EQ(aux_.GetDevCaps(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
  // A size above the record's own is refused too: the size must match exactly, not just be large
  // enough.
  const unsigned sizes[] = {0u, 32u, 47u, 49u};
  for (unsigned size : sizes) {
    EXPECT_EQ(aux_.GetDevCaps(0, &caps, size), MMSYSERR_INVALPARAM) << size;
  }
  EXPECT_EQ(static_cast<unsigned char>(caps.szPname[0]), 0x5A);
  EXPECT_EQ(aux_.GetVolume(0, nullptr), MMSYSERR_INVALPARAM);
}

TEST(SinkAuxDevicesGain, TheVolumeScalesWhatTheSinkPlays) {
  ManualClock clock;
  CaptureSink sink(clock);
  SinkAuxDevices aux(sink);
  // Left is 32768, half of 65536, so 10000 becomes 5000 and -20000 becomes -10000; right is 0 and
  // mutes its channel.
  ASSERT_EQ(aux.SetVolume(0, 32768u | (0u << 16)), MMSYSERR_NOERROR);
  const std::int16_t frames[] = {10000, 10000, -20000, -20000};
  ASSERT_TRUE(sink.Write(frames, 2));
  const std::vector<std::int16_t> expected = {5000, 0, -10000, 0};
  EXPECT_EQ(sink.Samples(), expected);
}

}  // namespace
