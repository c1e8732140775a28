// SPDX-License-Identifier: GPL-3.0-or-later
// PhysicalCdDrive end to end over the images libcdio reads with its own drivers (BIN/CUE and
// cdrdao .toc): the table of contents, the names, the audio to the sample, a track crossing
// without a gap, a data track, and an image cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/drive/PhysicalCdDrive.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using Spec = DiscImageWriter::Spec;
using Sheet = DiscImageWriter::Sheet;

struct Opened {
  std::string path;
  std::vector<std::string> reports;
  std::unique_ptr<PhysicalCdDrive> drive;
};

// Writes the image and opens it as --device would.
void Open(const Spec& spec, const TempFolder& folder, Opened& opened) {
  std::string error;
  opened.path = DiscImageWriter::Write(spec, folder.Path(), error);
  ASSERT_FALSE(opened.path.empty()) << error;
  driver_id_t driver = DRIVER_UNKNOWN;
  ASSERT_TRUE(PhysicalCdDrive::DriverFor(opened.path, driver, error)) << error;
  EXPECT_EQ(spec.sheet == Sheet::Toc ? DRIVER_CDRDAO : DRIVER_BINCUE, driver);
  PhysicalCdDrive::Options options;
  options.driver = driver;
  options.report = [&opened](const std::string& message) { opened.reports.push_back(message); };
  opened.drive = std::make_unique<PhysicalCdDrive>(opened.path, std::move(options));
}

void ExpectSameToc(const CdToc& want, const CdToc& got) {
  ASSERT_EQ(want.tracks.size(), got.tracks.size());
  for (std::size_t i = 0; i < want.tracks.size(); ++i) {
    SCOPED_TRACE("track " + std::to_string(i + 1));
    EXPECT_EQ(want.tracks[i].number, got.tracks[i].number);
    EXPECT_EQ(want.tracks[i].startSector, got.tracks[i].startSector);
    EXPECT_EQ(want.tracks[i].audio, got.tracks[i].audio);
  }
  EXPECT_EQ(want.leadOutSector, got.leadOutSector);
}

// Reads [from, from + count) and compares it with what the image must give.
void ExpectReads(CdDrive& drive, const Spec& spec, int from, int count) {
  std::vector<std::int16_t> want(1176 * static_cast<std::size_t>(count));
  std::vector<std::int16_t> got(want.size());
  const int wanted = DiscImageWriter::ExpectedAudio(spec, from, count, want.data());
  ASSERT_EQ(wanted, drive.ReadAudio(from, count, got.data())) << "from " << from;
  for (int s = 0; s < wanted; ++s) {
    ASSERT_TRUE(
        std::equal(want.begin() + s * 1176, want.begin() + (s + 1) * 1176, got.begin() + s * 1176))
        << "sector " << from + s << " differs";
  }
}

Spec Tracks(Sheet sheet, std::vector<DiscImageWriter::Track> tracks) {
  Spec spec;
  spec.sheet = sheet;
  spec.tracks = std::move(tracks);
  return spec;
}

TEST(PhysicalCdImage, TheDrivePathReadsImagesAsTheyAre) {
  struct Case {
    const char* name;
    Spec spec;
  };
  const DiscImageWriter::Track data{.sectors = 150, .data = true};
  std::vector<Case> cases = {
      {"BIN/CUE: a pregap in the BIN, an Enhanced CD's data track last",
       Tracks(Sheet::Cue, {{.sectors = 300}, {.sectors = 225, .pregapSectors = 75}, data})},
      {"cdrdao: the same",
       Tracks(Sheet::Toc, {{.sectors = 300}, {.sectors = 225, .pregapSectors = 75}, data})},
      {"BIN/CUE: tracks that meet without a gap",
       Tracks(Sheet::Cue, {{.sectors = 200}, {.sectors = 200}, {.sectors = 200}})},
      {"cdrdao: pregaps and tracks that meet without a gap",
       Tracks(Sheet::Toc, {{.sectors = 200, .pregapSectors = 40},
                           {.sectors = 200},
                           {.sectors = 100, .pregapSectors = 10},
                           {.sectors = 100}})},
  };
  cases[1].spec.title = "Songs of the Toc";
  cases[1].spec.performer = "The Cdrdao Band";
  cases[1].spec.tracks[1].performer = "A Guest";
  cases[2].spec.performer = "The Cue Band";
  cases[2].spec.tracks[0].title = "First, \"quoted\"";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("physical-image");
    Opened opened;
    Open(c.spec, folder, opened);
    if (!opened.drive) return;
    CdDrive& drive = *opened.drive;
    EXPECT_FALSE(drive.DoorOpen());
    ASSERT_TRUE(drive.DiscPresent());
    CdToc toc;
    ASSERT_TRUE(drive.ReadToc(toc));
    const CdToc want = DiscImageWriter::ExpectedToc(c.spec);
    ExpectSameToc(want, toc);

    CdText expected = DiscImageWriter::ExpectedText(c.spec);
    for (CdText::Track& track : expected.tracks) {
      for (char& ch : track.title)
        if (ch == '"') ch = '\'';
    }
    const CdText text = drive.ReadCdText();
    EXPECT_EQ(expected.title, text.title);
    EXPECT_EQ(expected.performer, text.performer);
    ASSERT_EQ(expected.tracks.size(), text.tracks.size());
    for (std::size_t i = 0; i < expected.tracks.size(); ++i) {
      EXPECT_EQ(expected.tracks[i].title, text.tracks[i].title) << i;
      EXPECT_EQ(expected.tracks[i].performer, text.tracks[i].performer) << i;
    }

    // The whole disc in one go, then around every track start: crossings, pregaps, data.
    ExpectReads(drive, c.spec, 0, want.leadOutSector + 20);
    for (const CdTrackInfo& track : want.tracks) {
      ExpectReads(drive, c.spec, std::max(0, track.startSector - 7), 15);
      ExpectReads(drive, c.spec, track.startSector, 3);
    }
    std::vector<std::int16_t> buffer(1176 * 4);
    EXPECT_EQ(0, drive.ReadAudio(want.leadOutSector, 4, buffer.data()));
    EXPECT_TRUE(opened.reports.empty());
  }
}

// An image cut short in track 2, before it is opened or while it is in. libcdio's cdrdao
// driver keeps the lengths its sheet gives, so what cannot be read plays as silence, after a
// bounded number of tries, and the disc plays to its end; a read that starts in the lost stretch
// comes back at once too. Its cue driver measures a disc it opens by the BIN: the disc ends at
// the cut, and the tracks the sheet places beyond it are not on it.
TEST(PhysicalCdImage, AnImageCutShortPlaysOnAsSilence) {
  struct Case {
    Sheet sheet;
    bool beforeOpening;
    int tracks, leadOut;
  };
  constexpr int kCut = 200;  // in track 2
  const Case cases[] = {
      {Sheet::Cue, false, 3, 450},
      {Sheet::Toc, false, 3, 450},
      {Sheet::Toc, true, 3, 450},
      {Sheet::Cue, true, 2, kCut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet == Sheet::Cue ? "BIN/CUE" : "cdrdao") +
                 (c.beforeOpening ? ", cut before opening" : ", cut while in"));
    TempFolder folder("physical-cut");
    const Spec spec = Tracks(c.sheet, {{.sectors = 150}, {.sectors = 150}, {.sectors = 150}});
    std::string error;
    const std::string path = DiscImageWriter::Write(spec, folder.Path(), error);
    ASSERT_FALSE(path.empty()) << error;
    const std::string bin = folder.Path() + "/disc.bin";
    if (c.beforeOpening) std::filesystem::resize_file(bin, kCut * 2352);
    std::vector<std::string> reports;
    PhysicalCdDrive::Options options;
    options.driver = c.sheet == Sheet::Cue ? DRIVER_BINCUE : DRIVER_CDRDAO;
    options.report = [&](const std::string& message) { reports.push_back(message); };
    PhysicalCdDrive drive(path, std::move(options));
    CdToc toc;
    ASSERT_TRUE(drive.ReadToc(toc));
    EXPECT_EQ(c.tracks, static_cast<int>(toc.tracks.size()));
    EXPECT_EQ(c.leadOut, toc.leadOutSector);
    if (!c.beforeOpening) std::filesystem::resize_file(bin, kCut * 2352);

    auto reading = std::async(std::launch::async, [&] {
      std::vector<std::int16_t> got(1176 * 450, 1);
      const int read = drive.ReadAudio(0, 450, got.data());
      const int again = drive.ReadAudio(300, 20, got.data() + 1176 * 300);
      return std::make_tuple(read, again, got);
    });
    ASSERT_EQ(std::future_status::ready, reading.wait_for(60s)) << "the read hangs";
    const auto [read, again, got] = reading.get();
    EXPECT_EQ(c.leadOut, read);
    EXPECT_EQ(c.leadOut > 300 ? 20 : 0, again);
    std::vector<std::int16_t> want(1176 * kCut);
    DiscImageWriter::ExpectedAudio(spec, 0, kCut, want.data());
    const auto differs = std::mismatch(want.begin(), want.end(), got.begin()).first;
    EXPECT_EQ(want.end(), differs)
        << "before the cut, from sector " << (differs - want.begin()) / 1176;
    EXPECT_TRUE(std::all_of(got.begin() + 1176 * kCut, got.begin() + 1176 * read, [](auto v) {
      return v == 0;
    })) << "after the cut";
    EXPECT_TRUE(reports.empty());
  }
}

TEST(PhysicalCdImage, OnlyDrivesAndImagesLibcdioReadsAreAccepted) {
  TempFolder folder("physical-driver");
  const std::string text = folder.Path() + "/notes.txt";
  std::FILE* file = std::fopen(text.c_str(), "w");
  ASSERT_NE(nullptr, file);
  std::fputs("not a disc\n", file);
  std::fclose(file);
  driver_id_t driver = DRIVER_UNKNOWN;
  std::string error;
  EXPECT_FALSE(PhysicalCdDrive::DriverFor(text, driver, error));
  EXPECT_NE(std::string::npos, error.find("notes.txt")) << error;
  EXPECT_TRUE(PhysicalCdDrive::DriverFor("/dev/null", driver, error));
  EXPECT_EQ(DRIVER_DEVICE, driver);
  EXPECT_TRUE(PhysicalCdDrive::DriverFor(folder.Path() + "/sr7", driver, error));
  EXPECT_EQ(DRIVER_DEVICE, driver);  // not there yet: taken for a drive
}

}  // namespace
