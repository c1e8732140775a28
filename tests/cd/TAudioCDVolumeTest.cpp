// SPDX-License-Identifier: GPL-3.0-or-later
// The CD line volume: finding the aux device and the knob conversions.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/cd/CdFixture.h"

namespace {

using Volume = CdFixture;

// Checks how the CD volume code picks an aux device and turns a 0 to 100 knob into a 16-bit word
// per channel and back. A test adds fake devices to aux, calls Make(), which runs the device scan,
// and compares the fields of cd with the calls and volumes the fake recorded. The devices must
// therefore be added before Make(). Pack builds the volume value the fake holds, left in the low
// word and right in the high word, so Pack(1, 2) is 131073.
std::uint32_t Pack(std::uint16_t left, std::uint16_t right) {
  return left + right * 65536u;
}

// Both conversions cut to a whole number, so a knob can read back one lower: 50 gives 65535 * 50 /
// 100 = 32767, which is 49.99 percent and reads 49. Knob 20 survives because 13107 is exact, and
// 250 is held to 100.
struct KnobCase {
  std::uint16_t knob;
  std::uint16_t word;
  int readBack;
};
void PrintTo(const KnobCase& c, std::ostream* os) {
  *os << "knob " << c.knob;
}

class Knob : public CdFixture, public ::testing::WithParamInterface<KnobCase> {};

TEST_P(Knob, SetsBothChannelsAndReadsBackTruncated) {
  const KnobCase& c = GetParam();
  aux.Add("Line In", Pack(1, 2));
  aux.Add("CD Audio", Pack(9000, 100));
  Make();
  cd->SetVolume(c.knob);
  EXPECT_EQ(cd->leftVolume, c.word);
  EXPECT_EQ(cd->rightVolume, c.word);
  ASSERT_EQ(aux.setCalls.size(), 1u);
  // The id is 1 because "Line In" was added first and took id 0. One call carries both channels.
  EXPECT_EQ(aux.setCalls[0], (std::pair<unsigned, std::uint32_t>{1, Pack(c.word, c.word)}));
  EXPECT_EQ(cd->GetVolume(), c.readBack);
  EXPECT_EQ(aux.devices[0].volume, Pack(1, 2));  // the other device is never touched
}

INSTANTIATE_TEST_SUITE_P(Table, Knob,
                         ::testing::Values(KnobCase{0, 0, 0}, KnobCase{1, 655, 0},
                                           KnobCase{20, 13107, 20}, KnobCase{50, 32767, 49},
                                           KnobCase{99, 64879, 98}, KnobCase{100, 65535, 100},
                                           KnobCase{250, 65535, 100}));

TEST_F(Volume, UnbalancedLineReadsAsTheMeanThenTheKnobEvensIt) {
  aux.Add("CD Audio", Pack(65535, 0));
  Make();
  EXPECT_EQ(cd->leftVolume, 65535);
  EXPECT_EQ(cd->rightVolume, 0);
  // The mean must not be cut to a word first: 65535 / 2 cut to 32767 would read 49, as knob 50
  // does in the table above.
  EXPECT_EQ(cd->GetVolume(), 50);
  cd->SetVolume(40);
  EXPECT_EQ(aux.devices[0].volume, Pack(26214, 26214));
}

TEST_F(Volume, ChangeMadeElsewhereShowsOnTheNextRead) {
  aux.Add("CD Audio", Pack(0, 0));
  Make();
  aux.devices[0].volume = Pack(13107, 13107);
  // 13107 was written behind the object's back, so 20 can only come from reading the device again.
  EXPECT_EQ(cd->GetVolume(), 20);
  EXPECT_EQ(cd->leftVolume, 13107);
}

// Discovery: the names of the devices to the id found (-1: none).
struct FindCase {
  const char* name;
  std::vector<std::string> names;
  int found;
};
void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}

class Discovery : public CdFixture, public ::testing::WithParamInterface<FindCase> {};

TEST_P(Discovery, TakesTheLowestMatchingId) {
  const FindCase& c = GetParam();
  // Volumes that differ by index show which device the words were read from.
  for (std::size_t i = 0; i < c.names.size(); ++i)
    aux.Add(c.names[i],
            Pack(static_cast<std::uint16_t>(1000 + i), static_cast<std::uint16_t>(2000 + i)));
  Make();
  // With no match the scan must have asked for the name of each device, once.
  if (c.found < 0) {
    EXPECT_EQ(aux.capsCalls.size(), c.names.size());
    return;
  }
  EXPECT_EQ(cd->auxDevice, static_cast<std::uint32_t>(c.found));
  EXPECT_EQ(cd->leftVolume, 1000 + c.found);
  EXPECT_EQ(cd->rightVolume, 2000 + c.found);
  // The scan stops at the match; the devices before it were only read.
  EXPECT_EQ(aux.capsCalls.size(), static_cast<std::size_t>(c.found + 1));
  EXPECT_TRUE(aux.setCalls.empty());
  cd->SetVolume(20);
  ASSERT_EQ(aux.setCalls.size(), 1u);
  EXPECT_EQ(aux.setCalls[0].first, static_cast<unsigned>(c.found));
}

// The 30 x's and "cd" make 32 characters, the size of a Windows device name field (MAXPNAMELEN),
// so a match in the last two places still counts. A "C" ending one name and a "D" starting the
// next must not join into a match.
INSTANTIATE_TEST_SUITE_P(
    Table, Discovery,
    ::testing::Values(FindCase{"Single", {"CD Audio"}, 0},
                      FindCase{"LowestOfTwo", {"Line", "CD Audio", "Second CD"}, 1},
                      FindCase{"LowerCase", {"Line", "internal cd line"}, 1},
                      FindCase{"MixedCase", {"Aux", "Cd"}, 1}, FindCase{"Inside", {"ACDC"}, 0},
                      FindCase{"AtTheEndOfAFullName", {std::string(30, 'x') + "cd"}, 0},
                      FindCase{"SplitByTheFieldEnd", {std::string(31, 'x') + "C", "D"}, -1},
                      FindCase{"NoneMatches", {"Line", "Mic", "C D"}, -1},
                      FindCase{"NoDevices", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Volume, WithoutADeviceNothingIsAddressed) {
  aux.Add("Line", Pack(65535, 65535));
  Make();
  EXPECT_EQ(cd->GetVolume(), 0);
  for (std::uint16_t v : {0, 37, 100}) {
    cd->SetVolume(v);
    const int read = cd->GetVolume();
    EXPECT_GE(read, 0);
    EXPECT_LE(read, 100);
  }
  EXPECT_TRUE(aux.setCalls.empty());
  // Discovery read device 0 once; no later call went to it in place of a CD line.
  EXPECT_EQ(aux.getCalls, std::vector<unsigned>{0});
  EXPECT_EQ(aux.devices[0].volume, Pack(65535, 65535));
}

// A device is taken only if both its name and its volume can be read: device 0 fails the first,
// device 1 the second, so device 2 is used.
TEST_F(Volume, UnreadableDevicesArePassedOver) {
  aux.Add("CD Audio");
  aux.devices[0].capsResult = MMSYSERR_BADDEVICEID;
  aux.Add("CD Audio");
  aux.devices[1].volumeResult = MMSYSERR_INVALPARAM;
  aux.Add("CD Audio", Pack(300, 400));
  Make();
  EXPECT_EQ(cd->auxDevice, 2u);
  EXPECT_EQ(cd->leftVolume, 300);
  EXPECT_EQ(cd->rightVolume, 400);
}

TEST_F(Volume, FailedReadKeepsTheWordsLastKnown) {
  aux.Add("CD Audio", Pack(13107, 13107));
  Make();
  aux.devices[0].volumeResult = MMSYSERR_INVALPARAM;
  EXPECT_EQ(cd->GetVolume(), 20);
  cd->SetVolume(100);
  // The read still fails here, so the 100 comes from the words SetVolume stored.
  EXPECT_EQ(cd->GetVolume(), 100);
}

}  // namespace
