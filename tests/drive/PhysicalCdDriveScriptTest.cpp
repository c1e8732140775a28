// SPDX-License-Identifier: GPL-3.0-or-later
// PhysicalCdDrive over a scripted libcdio: disc changes with the tray shut, a slow drive, a
// drive missing, forbidden or busy, the read speed, reads over bad sectors, and where the
// pre-emphasis flag comes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedCdio.h"
#include "platform/drive/PhysicalCdDrive.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs PhysicalCdDrive on a scripted library, so no hardware is needed. A rig owns both: a test
// changes the script, such as the disc, the tray or the error on opening, then polls the drive
// until its answers match, because a change shows only after a refresh. On the way the rig
// collects the drive's reports under a lock and keeps the longest time a query took. The salt of a
// disc goes into its album title and performer, so the text read back tells which disc answered.
ScriptedCdio::Disc MakeDisc(int salt, std::vector<int> starts, int leadOut) {
  ScriptedCdio::Disc disc;
  disc.salt = salt;
  disc.text.title = "Album " + std::to_string(salt);
  disc.text.performer = "Band " + std::to_string(salt);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    disc.toc.tracks.push_back({static_cast<int>(i) + 1, starts[i], true});
    disc.text.tracks.push_back({"Song " + std::to_string(i + 1), ""});
  }
  disc.toc.leadOutSector = leadOut;
  return disc;
}

// A drive as the device sees it, each query timed on the calling thread.
struct Rig {
  explicit Rig(PhysicalCdDrive::Options options = {}, std::string source = "/dev/sr0") {
    options.library = &cdio;
    options.refreshInterval = 0ms;  // every query may ask
    options.report = [this](const std::string& message) {
      // Locked because the drive works on its own thread while the test reads the list.
      std::lock_guard<std::mutex> lock(mutex);
      reports.push_back(message);
    };
    drive = std::make_unique<PhysicalCdDrive>(std::move(source), std::move(options));
  }

  // Runs f on the calling thread, keeps the longest time seen and passes the result on. f must
  // return a value, since a void result could not be stored.
  template <typename F>
  auto Timed(F f) {
    const Clock::time_point start = Clock::now();
    auto result = f();
    worst = std::max(worst, Clock::now() - start);
    return result;
  }

  // One poll: what the device asks every time.
  struct Seen {
    bool door = false, present = false;
    CdToc toc;
  };
  // The three answers come from separate queries, so a change can fall between them and give a
  // mixed picture. Tests that wait for a change therefore poll until the whole state fits.
  Seen Poll() {
    Seen seen;
    seen.door = Timed([&] { return drive->DoorOpen(); });
    seen.present = Timed([&] { return drive->DiscPresent(); });
    Timed([&] { return drive->ReadToc(seen.toc); });
    return seen;
  }

  // Polls (as a device would, often) until pred holds; false after the timeout.
  template <typename Pred>
  bool PollUntil(Pred pred, std::chrono::milliseconds timeout = 3000ms) {
    // A steady clock keeps the limit right even if the system time is set. It is looked at only
    // between polls, so a slow poll can overrun it.
    const Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (pred(Poll())) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Hands out a copy, so the caller can go through it without the lock while more reports arrive.
  std::vector<std::string> Reports() {
    std::lock_guard<std::mutex> lock(mutex);
    return reports;
  }

  ScriptedCdio cdio;
  std::mutex mutex;
  std::vector<std::string> reports;
  Clock::duration worst{};
  // Declared last so that it is destroyed first: the drive holds a pointer to cdio, and its report
  // callback uses mutex and reports.
  std::unique_ptr<PhysicalCdDrive> drive;
};

// Compares only the lead-out and the number of tracks. Discs swapped within one test must differ
// in at least one of them, as 3 tracks ending at 4000 and 2 ending at 3000 do.
bool HoldsDisc(const Rig::Seen& seen, const ScriptedCdio::Disc& disc) {
  return !seen.door && seen.present && seen.toc.leadOutSector == disc.toc.leadOutSector &&
         seen.toc.tracks.size() == disc.toc.tracks.size();
}

// An open tray does not count as empty, even with no disc present.
bool Empty(const Rig::Seen& seen) {
  return !seen.door && !seen.present;
}

// Insert, swap and remove with the tray shut: for a drive that raises its media-changed flag
// and for one that cannot tell (its table is read again).
TEST(PhysicalCdDriveScript, DiscChangesWithTheTrayShutAreNoticed) {
  for (const bool canTell : {true, false}) {
    SCOPED_TRACE(canTell ? "media-changed flag" : "table read again");
    Rig rig;
    rig.cdio.SetCanTellChanges(canTell);
    const ScriptedCdio::Disc first = MakeDisc(1, {0, 1000, 2500}, 4000);
    const ScriptedCdio::Disc second = MakeDisc(2, {150, 900}, 3000);
    EXPECT_TRUE(rig.PollUntil(Empty));

    rig.cdio.Insert(first);
    ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, first); }));
    EXPECT_EQ("Album 1", rig.drive->ReadCdText().title);
    EXPECT_EQ("Song 3", rig.drive->ReadCdText().tracks.at(2).title);

    rig.cdio.Insert(second);  // swapped: a slot-loading drive, a changer
    ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, second); }));
    // The text must change along with the table; a cached title or performer of the first disc
    // would show here.
    EXPECT_EQ("Band 2", rig.drive->ReadCdText().performer);

    rig.cdio.Remove();
    ASSERT_TRUE(rig.PollUntil(Empty));
    EXPECT_EQ("", rig.drive->ReadCdText().title);
    // Changing discs is normal use and must not produce messages.
    EXPECT_TRUE(rig.Reports().empty());
  }
}

TEST(PhysicalCdDriveScript, TheDoorStateComesFromTheDrive) {
  Rig rig;
  const ScriptedCdio::Disc disc = MakeDisc(3, {0, 500}, 1000);
  rig.cdio.Insert(disc);
  ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
  rig.cdio.SetTrayOpen(true);  // the drive's own button
  ASSERT_TRUE(rig.PollUntil([](const Rig::Seen& s) { return s.door && !s.present; }));
  rig.cdio.SetTrayOpen(false);
  ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));

  EXPECT_TRUE(rig.drive->Eject());
  EXPECT_EQ(1, rig.cdio.Ejects());
  // Asked straight after Eject without polling, so the door must read as open at once and not only
  // after a later refresh.
  EXPECT_TRUE(rig.drive->DoorOpen());
  ASSERT_TRUE(rig.PollUntil([](const Rig::Seen& s) { return s.door; }));
  rig.cdio.Insert(disc);
  EXPECT_TRUE(rig.drive->CloseTray());
  EXPECT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
}

// Every libcdio call takes 300 ms: the queries answer from the last refresh meanwhile, and the
// changes still come through.
TEST(PhysicalCdDriveScript, ASlowDriveNeverHoldsUpTheCaller) {
  Rig rig;
  rig.cdio.SetDelay(300ms);
  const ScriptedCdio::Disc first = MakeDisc(4, {0, 700}, 1400);
  const ScriptedCdio::Disc second = MakeDisc(5, {0, 300, 600}, 900);
  rig.cdio.Insert(first);
  // Ten seconds instead of the usual three, since several library calls of 300 ms each may be
  // needed before a change shows.
  EXPECT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, first); }, 10s));
  rig.cdio.Insert(second);
  EXPECT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, second); }, 10s));
  rig.cdio.SetTrayOpen(true);
  EXPECT_TRUE(rig.PollUntil([](const Rig::Seen& s) { return s.door; }, 10s));
  const auto worstMs = std::chrono::duration_cast<std::chrono::milliseconds>(rig.worst).count();
  std::printf("worst stall of a query on a slow drive: %lld ms\n", static_cast<long long>(worstMs));
  EXPECT_LT(worstMs, 150);  // a query that waited on the drive would take the whole 300 ms
}

TEST(PhysicalCdDriveScript, NoDriveIsSaidOnceAndADriveThatAppearsIsFound) {
  ScriptedCdio::Disc disc = MakeDisc(6, {0}, 600);
  Rig rig({}, "");
  rig.cdio.SetDefaultDevice("");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Empty(rig.Poll()));
  EXPECT_EQ("no CD drive", rig.drive->Describe());
  // The whole list is compared, so a second message from any of the five polls would fail the
  // test.
  EXPECT_EQ(std::vector<std::string>{"no CD drive found"}, rig.Reports());

  rig.cdio.SetDefaultDevice("/dev/sr1");  // plugged in
  rig.cdio.Insert(disc);
  EXPECT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
  EXPECT_EQ("/dev/sr1", rig.drive->Describe());
  // Still only the first message: finding the drive adds none.
  EXPECT_EQ(1u, rig.Reports().size());
}

TEST(PhysicalCdDriveScript, AForbiddenOrBusyDriveIsSaidOnceAndTriedAgain) {
  struct Case {
    CdioLibrary::OpenError error;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {CdioLibrary::OpenError::PermissionDenied, {"/dev/sr0", "permission denied", "cdrom"}},
      {CdioLibrary::OpenError::Busy, {"/dev/sr0", "busy", "another program"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    const ScriptedCdio::Disc disc = MakeDisc(7, {0, 100}, 200);
    // The disc is in from the start, so the empty answers below come from the failed opening
    // alone.
    rig.cdio.Insert(disc);
    rig.cdio.SetOpenError(c.error);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Empty(rig.Poll()));
    const std::vector<std::string> reports = rig.Reports();
    ASSERT_EQ(1u, reports.size());
    // Looks for key words only, which leaves the rest of the wording free to change.
    for (const std::string& word : c.words)
      EXPECT_NE(std::string::npos, reports[0].find(word)) << reports[0];
    EXPECT_EQ(reports[0], rig.drive->LastStatus().problem);
    const int opens = rig.cdio.Opens();
    // A lower bound, because a query does not wait for a refresh and five polls need not give five
    // tries.
    EXPECT_GE(opens, 3);  // tried at every refresh

    rig.cdio.SetOpenError(CdioLibrary::OpenError::None);
    EXPECT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
    EXPECT_EQ("", rig.drive->LastStatus().problem);
  }
}

TEST(PhysicalCdDriveScript, ReadingSlowsTheDriveAndClosingRestoresIt) {
  for (const int speed : {4, 0}) {
    Rig rig([&] {
      PhysicalCdDrive::Options options;
      options.speed = speed;
      return options;
    }());
    const ScriptedCdio::Disc disc = MakeDisc(8, {0}, 300);
    rig.cdio.Insert(disc);
    ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
    // A sector holds 588 stereo pairs, or 1176 samples of 16 bits, so this has room for 20
    // sectors.
    std::vector<std::int16_t> samples(1176 * 20);
    ASSERT_EQ(20, rig.drive->ReadAudio(0, 20, samples.data()));
    ASSERT_EQ(10, rig.drive->ReadAudio(100, 10, samples.data()));
    EXPECT_EQ(speed, rig.drive->LastStatus().speedSet);
    // The speed is restored when the drive object goes away. The scripted library stays alive in
    // the rig and can still be asked what it was told.
    rig.drive.reset();
    if (speed == 0) {
      EXPECT_TRUE(rig.cdio.Speeds().empty());  // --speed max: never touched
    } else {
      // Two reads give a single setting of 4, followed by the 0 that restores the speed on
      // closing.
      EXPECT_EQ((std::vector<int>{speed, 0}), rig.cdio.Speeds());
    }
  }
}

// A scratch: its sectors play as silence after a bounded number of tries, the rest exactly,
// and a read that starts inside it does not hand paranoia a sector it cannot read.
TEST(PhysicalCdDriveScript, BadSectorsPlayAsSilenceAfterBoundedRetries) {
  Rig rig;
  ScriptedCdio::Disc disc = MakeDisc(9, {0, 200}, 400);
  for (int s = 100; s < 110; ++s) disc.badSectors.insert(s);
  rig.cdio.Insert(disc);
  ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));

  // The first pass runs into the scratch from good sectors. The second starts in its middle, so
  // 105 to 109 must be silent and the sound must return at 110.
  for (const int from : {0, 105}) {
    SCOPED_TRACE("from sector " + std::to_string(from));
    const int count = 400 - from;
    std::vector<std::int16_t> got(1176 * static_cast<std::size_t>(count));
    // The full count is due even with bad sectors inside, so a caller sees silence and not a short
    // read.
    ASSERT_EQ(count, rig.drive->ReadAudio(from, count, got.data()));
    for (int s = from; s < 400; ++s) {
      std::vector<std::int16_t> want(1176, 0);
      if (!disc.badSectors.count(s)) ScriptedCdio::Samples(disc, s, want.data());
      // Sector 110 in the second pass, for example, begins at (110 - 105) * 1176 = 5880 in the
      // buffer.
      ASSERT_TRUE(std::equal(want.begin(), want.end(), got.begin() + (s - from) * 1176))
          << "sector " << s;
    }
  }
  // Both passes ask for sectors 105 to 109, so the bound allows two rounds of retries.
  for (int s = 100; s < 110; ++s)
    EXPECT_LE(rig.cdio.RawReadsOf(s), 2 * PhysicalCdDrive::kRetriesPerSector) << s;
}

TEST(PhysicalCdDriveScript, ImagesNeverGetTrayOrSpeedCalls) {
  Rig rig(
      [] {
        PhysicalCdDrive::Options options;
        // This libcdio driver reads cdrdao's TOC files, which have no tray to move and no speed to
        // set.
        options.driver = DRIVER_CDRDAO;
        return options;
      }(),
      "/images/album.toc");
  const ScriptedCdio::Disc disc = MakeDisc(10, {0, 300}, 600);
  rig.cdio.Insert(disc);
  ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
  std::vector<std::int16_t> samples(1176 * 10);
  EXPECT_EQ(10, rig.drive->ReadAudio(0, 10, samples.data()));
  EXPECT_TRUE(rig.drive->Eject());
  // The library is never told to eject here, as the count below checks, so the open door has to be
  // kept by the drive object itself.
  EXPECT_TRUE(rig.PollUntil([](const Rig::Seen& s) { return s.door && !s.present; }));
  EXPECT_TRUE(rig.drive->CloseTray());
  EXPECT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
  EXPECT_EQ(0, rig.cdio.Ejects());
  EXPECT_TRUE(rig.cdio.Speeds().empty());
}

// The pre-emphasis flag: the table's, else the Q sub-channel's where the drive gives it; read
// once per disc, even by a drive that cannot tell a disc change (its table is read again).
TEST(PhysicalCdDriveScript, PreEmphasisComesFromTheTableOrTheSubchannel) {
  struct Case {
    const char* what;
    driver_id_t driver;
    std::vector<int> tocFlagged;  // track numbers
    std::vector<int> qFlagged;
    bool refuses;
    bool canTell;
    int lag;                     // sectors the drive's Q frames lag behind
    std::vector<bool> expected;  // per track
  };
  const Case cases[] = {
      {"table", DRIVER_DEVICE, {2}, {}, false, true, 0, {false, true, false}},
      {"sub-channel only", DRIVER_DEVICE, {}, {3}, false, true, 0, {false, false, true}},
      {"both", DRIVER_DEVICE, {1}, {3}, false, true, 0, {true, false, true}},
      {"sub-channel after a flagged track",
       DRIVER_DEVICE,
       {},
       {2},
       false,
       true,
       2,
       {false, true, false}},
      {"drive refuses the sub-channel",
       DRIVER_DEVICE,
       {2},
       {3},
       true,
       true,
       0,
       {false, true, false}},
      {"drive cannot tell changes", DRIVER_DEVICE, {}, {2}, false, false, 0, {false, true, false}},
      {"cdrdao image", DRIVER_CDRDAO, {2}, {3}, false, true, 0, {false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicalCdDrive::Options options;
    options.driver = c.driver;
    Rig rig(options, c.driver == DRIVER_DEVICE ? "/dev/sr0" : "/images/album.toc");
    rig.cdio.SetCanTellChanges(c.canTell);
    ScriptedCdio::Disc disc = MakeDisc(20, {0, 300, 600}, 900);
    for (int n : c.tocFlagged) disc.toc.tracks[static_cast<std::size_t>(n - 1)].preEmphasis = true;
    disc.qPreEmphasis = {c.qFlagged.begin(), c.qFlagged.end()};
    disc.refusesSubchannel = c.refuses;
    disc.subchannelLag = c.lag;
    rig.cdio.Insert(disc);
    ASSERT_TRUE(rig.PollUntil([&](const Rig::Seen& s) { return HoldsDisc(s, disc); }));
    const int reads = rig.cdio.SubchannelReads();
    for (int i = 0; i < 5; ++i) rig.Poll();
    const Rig::Seen seen = rig.Poll();
    ASSERT_EQ(3u, seen.toc.tracks.size());
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(c.expected[i], seen.toc.tracks[i].preEmphasis) << "track " << i + 1;
    EXPECT_EQ(reads, rig.cdio.SubchannelReads()) << "the sub-channel read again for the same disc";
    if (c.driver != DRIVER_DEVICE) {
      EXPECT_EQ(0, reads);
    } else {
      // A refused sub-channel read is no trouble to tell the user of.
      EXPECT_EQ(std::vector<std::string>(), rig.Reports());
    }
  }
}

}  // namespace
