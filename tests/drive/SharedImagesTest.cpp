// SPDX-License-Identifier: GPL-3.0-or-later
// Other projects' test images (VELMORA_SHARED_DIR/cdimages); skipped when absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "tools/discgen/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Empty when the variable is unset or blank, or when the folder is not there. The error_code
// overload keeps a failed lookup from throwing, so the test is skipped instead.
std::string ImagesDir() {
  const char* shared = std::getenv("VELMORA_SHARED_DIR");
  if (shared == nullptr || *shared == '\0') return {};
  const fs::path dir = fs::path(shared) / "cdimages";
  std::error_code ec;
  return fs::is_directory(dir, ec) ? dir.string() : std::string();
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would run on. It also declares the folder's name in the
// test.
#define REQUIRE_IMAGES(dir)            \
  const std::string dir = ImagesDir(); \
  if (dir.empty()) GTEST_SKIP() << "VELMORA_SHARED_DIR/cdimages is absent"

std::string CdioData(const std::string& dir, const std::string& name) {
  return dir + "/libcdio-test-data/" + name;
}

// Builds each sample from its low byte first, whatever the host's byte order: 0x34, 0x12 becomes
// 0x1234. A file that cannot be opened gives no samples, which the size check in ExpectReadsBin
// then reports.
std::vector<std::int16_t> RawSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Through unsigned char, since a negative char would be sign-extended and its set bits would
    // swamp the high byte.
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  return samples;
}

struct TrackWant {
  int number, start;
  bool audio;
};

void ExpectToc(CdDrive& drive, const std::vector<TrackWant>& tracks, int leadOut) {
  CdToc toc;
  ASSERT_TRUE(drive.ReadToc(toc));
  // The sizes must match before the loop indexes both lists. A failed ASSERT leaves only this
  // helper; the calling test goes on.
  ASSERT_EQ(tracks.size(), toc.tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_EQ(tracks[i].number, toc.tracks[i].number);
    EXPECT_EQ(tracks[i].start, toc.tracks[i].startSector);
    EXPECT_EQ(tracks[i].audio, toc.tracks[i].audio);
  }
  EXPECT_EQ(leadOut, toc.leadOutSector);
}

// The whole disc reads back as the BIN's bytes, and reads end at the lead-out.
void ExpectReadsBin(CdDrive& drive, const std::string& bin, int sectors) {
  const std::vector<std::int16_t> want = RawSamples(bin);
  ASSERT_EQ(static_cast<std::size_t>(sectors) * 1176, want.size());
  // Room for ten sectors more than the disc has, because the read below asks for that many. With
  // 302 sectors it asks for 312 and must get 302.
  std::vector<std::int16_t> got(want.size() + 10 * 1176);
  ASSERT_EQ(sectors, drive.ReadAudio(0, sectors + 10, got.data()));
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
  // A read that starts on the disc and runs over the end is cut, not refused: from 300, ten are
  // asked for and two come back.
  EXPECT_EQ(2, drive.ReadAudio(sectors - 2, 10, got.data()));
}

TEST(SharedImages, CddaIsFoundDespiteTheCaseOfItsFileName) {
  REQUIRE_IMAGES(dir);
  std::string error;
  auto drive = CueImageDrive::Open(CdioData(dir, "cdda.cue"), error);  // names CDDA.BIN
  ASSERT_TRUE(drive) << error;
  ExpectToc(*drive, {{1, 0, true}}, 302);
  ExpectReadsBin(*drive, CdioData(dir, "cdda.bin"), 302);
}

TEST(SharedImages, Cdda45BeginsWithTrackFour) {
  REQUIRE_IMAGES(dir);
  std::string error;
  auto drive = CueImageDrive::Open(CdioData(dir, "cdda_4_5.cue"), error);
  ASSERT_TRUE(drive) << error;
  // The sheet's own numbers are kept, so the first entry is track 4 and not 1.
  ExpectToc(*drive, {{4, 0, true}, {5, 150, true}}, 302);
  ExpectReadsBin(*drive, CdioData(dir, "cdda_4_5.bin"), 302);
}

TEST(SharedImages, IsofsIsADataDisc) {
  REQUIRE_IMAGES(dir);
  std::string error;
  auto drive = CueImageDrive::Open(CdioData(dir, "isofs-m1.cue"), error);  // names ISOFS-M1.BIN
  ASSERT_TRUE(drive) << error;
  EXPECT_TRUE(drive->DiscPresent());
  ExpectToc(*drive, {{1, 0, false}}, 302);
  std::vector<std::int16_t> buffer(1176 * 4);
  // A data disc counts as present and has a table, but its sectors give no audio.
  EXPECT_EQ(0, drive->ReadAudio(0, 4, buffer.data()));
}

TEST(SharedImages, P1NamesAFileThatIsNotThere) {
  REQUIRE_IMAGES(dir);
  std::string error;
  const std::string cue = CdioData(dir, "p1.cue");
  EXPECT_FALSE(CueImageDrive::Open(cue, error));
  EXPECT_EQ(cue + ": line 4: FILE \"BOING.BIN\" not found", error);
}

TEST(SharedImages, P1PregapsWithItsFileInPlace) {
  REQUIRE_IMAGES(dir);
  TempFolder folder("shared");
  fs::copy_file(CdioData(dir, "p1.cue"), folder.Path() + "/p1.cue");
  // The link puts the BIN under the name the sheet asks for, without changing the sheet or copying
  // the audio. Its lower case makes the lookup ignore case here too.
  fs::create_symlink(CdioData(dir, "p1.bin"), folder.Path() + "/boing.bin");
  std::string error;
  auto drive = CueImageDrive::Open(folder.Path() + "/p1.cue", error);
  ASSERT_TRUE(drive) << error;
  // INDEX 00 at 0 and 150, INDEX 01 at 75 and 225: a track starts at its INDEX 01.
  ExpectToc(*drive, {{1, 75, true}, {2, 225, true}}, 302);
  // Reads from sector 0, so the 75 sectors before track 1 must be readable although no track
  // starts there.
  ExpectReadsBin(*drive, CdioData(dir, "p1.bin"), 302);
}

struct BadSheet {
  const char* file;
  const char* message;  // after "<path>: "
};

const BadSheet kBadSheets[] = {
    {"bad-cat1.cue", "line 4: CATALOG needs one 13-digit number"},
    {"bad-cat2.cue", "line 4: CATALOG \"167890123\" is not a 13-digit number"},
    {"bad-cat3.cue", "line 4: CATALOG \"123456789b123\" is not a 13-digit number"},
    {"bad-mode1.cue", "line 6: unknown track mode \"MODE3_FORM1\""},
    {"bad-msf-1.cue", "line 7: INDEX 01: time 00:00:100: frames must be below 75"},
    {"bad-msf-2.cue", "line 7: INDEX 01: time 00:90:00: seconds must be below 60"},
    {"bad-msf-3.cue", "line 7: INDEX 01: \"xx:yy:0\" is not a time of the form mm:ss:ff"},
};

TEST(SharedImages, EveryBadSheetIsRefusedWithItsReason) {
  REQUIRE_IMAGES(dir);
  for (const BadSheet& bad : kBadSheets) {
    const std::string cue = CdioData(dir, bad.file);
    std::string error;
    EXPECT_FALSE(CueImageDrive::Open(cue, error)) << bad.file;
    EXPECT_EQ(cue + ": " + bad.message, error);
  }
  // Every bad sheet of the set is in the table.
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir + "/libcdio-test-data")) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (name.rfind("bad-", 0) == 0 && entry.path().extension() == ".cue") ++count;
  }
  EXPECT_EQ(static_cast<int>(std::size(kBadSheets)), count);
}

// A WAV header claiming `frames` of silence over a sparse file: big discs without big disks.
void WriteSparseWav(const std::string& path, std::uint32_t frames) {
  // Four bytes a frame: two channels of 16 bits. The size must fit the header's 32-bit fields, so
  // frames has to stay below about 2^30.
  const std::uint32_t data = frames * 4;
  // WAV numbers are little-endian, so they are put out byte by byte, lowest first, and not copied
  // from memory.
  auto u32 = [](std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [](std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  {
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the header's 44 less 8 is 36, plus the data.
    u32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, two channels, 44100 Hz, bytes per second, bytes per
    // frame, bits per sample.
    u32(out, 16);
    u16(out, 1);
    u16(out, 2);
    u32(out, 44100);
    u32(out, 44100 * 4);
    u16(out, 4);
    u16(out, 16);
    out.write("data", 4);
    u32(out, data);
  }
  // The stream is closed by now, so the header is on file before the length is changed. The added
  // bytes read as zeros, which is silence. The cast keeps the sum from wrapping at 32 bits.
  fs::resize_file(path, 44 + static_cast<std::uintmax_t>(data));
}

TEST(SharedImages, NinetyNineTracks) {
  REQUIRE_IMAGES(dir);
  const std::string cue = dir + "/libcue/99_tracks.cue";
  std::string error;
  EXPECT_FALSE(CueImageDrive::Open(cue, error));
  EXPECT_EQ(cue + ": line 3: FILE \"dummy.wav\" not found", error);

  TempFolder folder("shared");
  fs::copy_file(cue, folder.Path() + "/99_tracks.cue");
  const int lastStart = (28 * 60 + 1) * 75 + 15;  // TRACK 99 INDEX 01 28:01:15
  // One second of audio after the last start. That start is 1681 * 75 + 15 = 126090, so the file
  // covers 126165 sectors of 588 frames, nearly 300 MB if it were written out.
  WriteSparseWav(folder.Path() + "/dummy.wav", (lastStart + 75) * 588);
  auto drive = CueImageDrive::Open(folder.Path() + "/99_tracks.cue", error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  ASSERT_EQ(99u, toc.tracks.size());
  EXPECT_EQ(0, toc.tracks.front().startSector);
  EXPECT_EQ(4737, toc.tracks[1].startSector);  // INDEX 01 01:03:12
  EXPECT_EQ(lastStart, toc.tracks.back().startSector);
  EXPECT_EQ(lastStart + 75, toc.leadOutSector);
  for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
    EXPECT_EQ(static_cast<int>(i) + 1, toc.tracks[i].number);
    if (i > 0) {
      EXPECT_LT(toc.tracks[i - 1].startSector, toc.tracks[i].startSector);
    }
  }
  // Filled with 7, so the zero checked below must have come from the read.
  std::vector<std::int16_t> buffer(1176 * 80, 7);
  // Only 75 sectors are left from the last start, so 80 asked for give 75.
  EXPECT_EQ(75, drive->ReadAudio(lastStart, 80, buffer.data()));
  EXPECT_EQ(0, buffer[0]);
}

TEST(SharedImages, AHugeRemarkIsHarmless) {
  REQUIRE_IMAGES(dir);
  const std::string cue = dir + "/libcue/regression-replaygain-oob.cue";
  std::string error;
  EXPECT_FALSE(CueImageDrive::Open(cue, error));
  EXPECT_EQ(cue + ": line 2: FILE \"x.wav\" not found", error);

  TempFolder folder("shared");
  fs::copy_file(cue, folder.Path() + "/oob.cue");
  // Ten sectors of 588 frames, which is where the lead-out of 10 comes from.
  WriteSparseWav(folder.Path() + "/x.wav", 588 * 10);
  auto drive = CueImageDrive::Open(folder.Path() + "/oob.cue", error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  ASSERT_EQ(1u, toc.tracks.size());
  EXPECT_EQ(10, toc.leadOutSector);
}

// The same sheet through libcdio's own cue driver under the physical drive, and a Nero image:
// tables, names, and (for the BIN) every sample.
TEST(SharedImages, LibcdioDriversUnderThePhysicalDrive) {
  REQUIRE_IMAGES(dir);
  struct Case {
    const char* name;
    driver_id_t driver;
    std::vector<TrackWant> tracks;
    int leadOut;
    std::string title, performer, firstTitle;
  };
  const Case cases[] = {
      {"cdda.cue",
       DRIVER_BINCUE,
       {{1, 0, true}},
       302,
       "Join us now we have the software",
       "Richard Stallman",
       "Soft"},
      {"p1.nrg",
       DRIVER_NRG,
       {{1, 150, true}, {2, 300, true}},
       302,
       "Join us now we have the software",
       "Richard Stallman",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = CdioData(dir, c.name);
    driver_id_t driver = DRIVER_UNKNOWN;
    std::string error;
    // DriverFor must pick the driver from the file itself; the drive is then opened with what it
    // found, not with the table's entry.
    ASSERT_TRUE(PhysicalCdDrive::DriverFor(path, driver, error)) << error;
    EXPECT_EQ(c.driver, driver);
    PhysicalCdDrive::Options options;
    options.driver = driver;
    PhysicalCdDrive drive(path, std::move(options));
    ExpectToc(drive, c.tracks, c.leadOut);
    const CdText text = drive.ReadCdText();
    EXPECT_EQ(c.title, text.title);
    EXPECT_EQ(c.performer, text.performer);
    // Names come one entry per track, even where a title is empty, as in the Nero image. The size
    // is checked before the first entry is used.
    ASSERT_EQ(c.tracks.size(), text.tracks.size());
    EXPECT_EQ(c.firstTitle, text.tracks[0].title);
    if (c.driver == DRIVER_BINCUE) ExpectReadsBin(drive, CdioData(dir, "cdda.bin"), 302);
  }
}

}  // namespace
