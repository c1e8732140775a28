// SPDX-License-Identifier: GPL-3.0-or-later
// The player's CD object over the real device and a disc image whose first track is 4: it
// counts tracks from 1, and the device's numbering lets it play such a disc unchanged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "MciRig.h"
#include "ScriptedCdio.h"
#include "cd/TAudioCD.h"
#include "platform/aux/AuxDevices.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/TTimer.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

// 0:12:40, 0:08:00 and 0:05:10, numbered 4, 5 and 6 on the disc.
constexpr int kTrack1 = 12 * 75 + 40;
constexpr int kTrack2 = 8 * 75;
constexpr int kTrack3 = 5 * 75 + 10;

// No CD line: the volume is not what these tests are about.
class NoAuxDevices : public AuxDevices {
 public:
  unsigned GetNumDevs() override { return 0; }
  unsigned GetDevCaps(unsigned, AuxCaps*, unsigned) override { return MMSYSERR_BADDEVICEID; }
  unsigned GetVolume(unsigned, std::uint32_t*) override { return MMSYSERR_BADDEVICEID; }
  unsigned SetVolume(unsigned, std::uint32_t) override { return MMSYSERR_BADDEVICEID; }
};

std::unique_ptr<MciRig> RigOver(const std::string& cue) {
  std::string error;
  std::unique_ptr<CueImageDrive> drive = CueImageDrive::Open(cue, error);
  EXPECT_TRUE(drive) << error;
  if (!drive) return nullptr;
  return std::make_unique<MciRig>(std::move(drive));
}

class MciPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([](const std::string& text, const std::string& caption, unsigned) {
      ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
      return IDOK;
    });
  }
  void TearDown() override {
    cd.reset();
    SetMessageBoxHook({});
  }

  // The player over the image at cue, after its first poll.
  void Start(const std::string& cue) {
    rig = RigOver(cue);
    ASSERT_TRUE(rig);
    cd = std::make_unique<TAudioCD>(rig->mci, aux);
    Poll();
    ASSERT_TRUE(cd->mediaPresent);
  }
  void Poll() { cd->Poll(cd->pollTimer.get()); }
  std::string Position() {
    char minutes[3] = {};
    char seconds[3] = {};
    int position = 0;
    cd->GetPosition(minutes, seconds, position);
    return std::string(minutes) + ":" + seconds;
  }

  NoAuxDevices aux;
  std::unique_ptr<MciRig> rig;
  std::unique_ptr<TAudioCD> cd;
};

}  // namespace

TEST_F(MciPlayer, PlaysADiscThatBeginsAtTrackFour) {
  TempFolder folder("mci");
  DiscImageWriter::Spec layout;
  layout.firstTrack = 4;
  layout.tracks = {{.sectors = kTrack1}, {.sectors = kTrack2}, {.sectors = kTrack3}};
  std::string error;
  const std::string cue = DiscImageWriter::Write(layout, folder.Path(), error);
  ASSERT_FALSE(cue.empty()) << error;
  ASSERT_NO_FATAL_FAILURE(Start(cue));

  ASSERT_EQ(cd->trackCount, 3);
  EXPECT_EQ(cd->currentTrack, 1);
  const char* titles[] = {"Track1", "Track2", "Track3"};
  const int seconds[] = {12, 8, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cd->tracks[i]->title, titles[i]);
    EXPECT_EQ(cd->tracks[i]->totalSeconds, seconds[i]);
  }

  // The disc's track 4 plays, and the player follows the drive into its track 5.
  ASSERT_TRUE(cd->PlayFrom(1));
  rig->Play(kTrack1 + 75);
  Poll();
  EXPECT_EQ(cd->currentTrack, 2);
  EXPECT_TRUE(cd->playing);
  EXPECT_EQ(Position(), "00:01");

  cd->SeekTo(50);  // 4 s into the second track
  EXPECT_EQ(Position(), "00:04");
  EXPECT_EQ(rig->engine.Position(), kTrack1 + 4 * 75);

  cd->Next();
  EXPECT_EQ(cd->currentTrack, 3);
  EXPECT_EQ(rig->engine.Position(), kTrack1 + kTrack2);

  // At the end of the disc repeat starts it again at the device's track 1.
  cd->repeat = true;
  rig->Play(kTrack3 + 75);
  Poll();
  EXPECT_EQ(cd->currentTrack, 1);
  EXPECT_TRUE(cd->playing);
  EXPECT_EQ(rig->Send("status cdaudio mode"), "playing");
  EXPECT_FALSE(rig->engine.ReadFailed());
}

// libcdio's two-track image numbered 4 and 5 (VELMORA_SHARED_DIR/cdimages).
TEST_F(MciPlayer, ReadsTheSharedImageThatBeginsAtTrackFour) {
  const char* shared = std::getenv("VELMORA_SHARED_DIR");
  if (shared == nullptr || *shared == '\0') GTEST_SKIP() << "VELMORA_SHARED_DIR is not set";
  const std::string cue = std::string(shared) + "/cdimages/libcdio-test-data/cdda_4_5.cue";
  if (!std::filesystem::is_regular_file(cue)) GTEST_SKIP() << cue << " is absent";
  ASSERT_NO_FATAL_FAILURE(Start(cue));
  ASSERT_EQ(cd->trackCount, 2);
  EXPECT_EQ(cd->tracks[0]->totalSeconds, 2);
  EXPECT_EQ(cd->tracks[1]->totalSeconds, 2);
  ASSERT_TRUE(cd->PlayFrom(2));
  Poll();
  EXPECT_EQ(cd->currentTrack, 2);
  EXPECT_EQ(rig->engine.Position(), 150);
}

// The player's once-a-second poll over a physical drive whose every libcdio call takes 300 ms:
// no poll holds the UI thread up for long, and the disc changes with the tray shut still
// reach the player.
TEST_F(MciPlayer, PollsOverASlowDriveStayShort) {
  using namespace std::chrono_literals;
  ScriptedCdio cdio;
  cdio.SetDelay(300ms);
  PhysicalCdDrive::Options options;
  options.library = &cdio;
  options.report = [](const std::string& message) { ADD_FAILURE() << message; };
  rig = std::make_unique<MciRig>(std::make_unique<PhysicalCdDrive>("/dev/sr0", options));
  cd = std::make_unique<TAudioCD>(rig->mci, aux);

  auto disc = [](int salt, int tracks) {
    ScriptedCdio::Disc d;
    d.salt = salt;
    for (int t = 0; t < tracks; ++t) d.toc.tracks.push_back({t + 1, t * 1500, true});
    d.toc.leadOutSector = tracks * 1500;
    return d;
  };
  std::chrono::steady_clock::duration worst{};
  // Polls (more often than the player does, to catch every stall) until pred holds.
  auto pollUntil = [&](auto pred) {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end) {
      const auto start = std::chrono::steady_clock::now();
      Poll();
      worst = std::max(worst, std::chrono::steady_clock::now() - start);
      if (pred()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  cdio.Insert(disc(1, 3));
  EXPECT_TRUE(pollUntil([&] { return cd->mediaPresent && cd->trackCount == 3; }));
  cdio.Remove();
  EXPECT_TRUE(pollUntil([&] { return !cd->mediaPresent; }));
  cdio.Insert(disc(2, 5));
  EXPECT_TRUE(pollUntil([&] { return cd->mediaPresent && cd->trackCount == 5; }));
  const auto worstMs = std::chrono::duration_cast<std::chrono::milliseconds>(worst).count();
  std::printf("worst poll on a slow drive: %lld ms\n", static_cast<long long>(worstMs));
  EXPECT_LT(worstMs, 150);  // a poll that waited on the drive would take the whole 300 ms
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // for the player's poll timer, which never fires here
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
