// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/drive/CueImageDrive.h"
#include "tests/support/InstalledTools.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

using Format = DiscImageWriter::Format;
using Pregap = DiscImageWriter::Pregap;
using Spec = DiscImageWriter::Spec;

// Each sector is 588 stereo frames, that is 1176 interleaved samples or 2352 bytes, so Samples(4)
// holds 4704 values. The fill is not zero, so a buffer the drive never wrote to cannot pass for
// silence in the tests that look for zeros.
std::vector<std::int16_t> Samples(int sectors) {
  return std::vector<std::int16_t>(static_cast<std::size_t>(sectors) * 1176, 0x5A5A);
}

// The size check is an ASSERT because the loop indexes both lists by the expected size. It leaves
// only this helper: the calling test goes on with its next line.
void ExpectToc(const CdToc& expected, const CdToc& actual) {
  ASSERT_EQ(expected.tracks.size(), actual.tracks.size());
  for (std::size_t i = 0; i < expected.tracks.size(); ++i) {
    EXPECT_EQ(expected.tracks[i].number, actual.tracks[i].number) << "track " << i;
    EXPECT_EQ(expected.tracks[i].startSector, actual.tracks[i].startSector) << "track " << i;
    EXPECT_EQ(expected.tracks[i].audio, actual.tracks[i].audio) << "track " << i;
  }
  EXPECT_EQ(expected.leadOutSector, actual.leadOutSector);
}

// Reads [sector, sector + count) from the drive and compares with what the image holds.
void ExpectRead(CdDrive& drive, const Spec& spec, int sector, int count) {
  // Both buffers have room for the full count, although either side may deliver less at the end of
  // the disc or before a data track.
  std::vector<std::int16_t> want = Samples(count);
  std::vector<std::int16_t> got = Samples(count);
  const int wantCount = DiscImageWriter::ExpectedAudio(spec, sector, count, want.data());
  const int gotCount = drive.ReadAudio(sector, count, got.data());
  // The counts must agree before any sample is compared, since gotCount is what bounds the loop
  // over both buffers.
  ASSERT_EQ(wantCount, gotCount) << "read " << sector << "+" << count;
  for (std::size_t i = 0; i < static_cast<std::size_t>(gotCount) * 1176; ++i) {
    if (want[i] != got[i]) {
      // FAIL returns at the first wrong sample, so one bad read gives one message. For a read at
      // sector 66 with i = 2500, the message names sector 68 (2500 / 1176 = 2) and sample 148,
      // counted across both channels.
      FAIL() << "read " << sector << "+" << count << ": sector " << sector + i / 1176 << " sample "
             << i % 1176 << ": " << got[i] << " instead of " << want[i];
    }
  }
}

// One row of the parameter table. The label ends up in the test's name, so it must be unique and
// hold only letters, digits and underscores, as GoogleTest demands.
struct ImageCase {
  const char* label;
  Format format;
  bool perTrack;
  Pregap pregap;
};

// Gaps appended to the previous file appear only in rows with a file per track, because a
// single-file image has no previous file to hold them.
const ImageCase kImageCases[] = {
    {"bin", Format::Bin, false, Pregap::InFile},
    {"motorola", Format::Motorola, false, Pregap::InFile},
    {"wave", Format::Wave, false, Pregap::Silence},
    {"flac", Format::Flac, false, Pregap::InFile},
    {"aiff", Format::Aiff, false, Pregap::InFile},
    {"bin_per_track", Format::Bin, true, Pregap::InFile},
    {"bin_per_track_silence", Format::Bin, true, Pregap::Silence},
    {"wave_per_track", Format::Wave, true, Pregap::InFile},
    {"wave_gaps_appended", Format::Wave, true, Pregap::InPreviousFile},
    {"flac_per_track", Format::Flac, true, Pregap::Silence},
    {"flac_gaps_appended", Format::Flac, true, Pregap::InPreviousFile},
    {"motorola_per_track", Format::Motorola, true, Pregap::InPreviousFile},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ImageCase& c, std::ostream* os) {
  *os << c.label;
}

class ImageTest : public ::testing::TestWithParam<ImageCase> {
 protected:
  // The chosen gap style goes to tracks 1, 3 and 4, while track 2 has no gap and follows track 1
  // directly. Sectors and gaps add up to 483: 87 for track 1, 150, 71 and 175.
  Spec MakeSpec() const {
    Spec spec;
    spec.name = "album";
    spec.format = GetParam().format;
    spec.perTrackFiles = GetParam().perTrack;
    // Odd lengths, a first-track pregap and a track without one.
    spec.tracks = {{.sectors = 77, .pregapSectors = 10, .pregap = GetParam().pregap},
                   {.sectors = 150, .pregapSectors = 0},
                   {.sectors = 31, .pregapSectors = 40, .pregap = GetParam().pregap},
                   {.sectors = 100, .pregapSectors = 75, .pregap = GetParam().pregap}};
    return spec;
  }
};

// The writer is both the source of the image and the reference: Write puts the disc on disk, and
// ExpectedToc and ExpectedAudio work from the same spec, so the spec must not change between them.
TEST_P(ImageTest, TocAndEverySampleMatchTheImage) {
  TempFolder folder("drive");
  const Spec spec = MakeSpec();
  std::string error;
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
  ASSERT_FALSE(cue.empty()) << error;
  std::unique_ptr<CueImageDrive> drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;
  EXPECT_TRUE(drive->DiscPresent());
  EXPECT_FALSE(drive->DoorOpen());
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  const CdToc expected = DiscImageWriter::ExpectedToc(spec);
  ExpectToc(expected, toc);

  // The whole disc in one read, then reads that straddle every track and file boundary.
  ExpectRead(*drive, spec, 0, expected.leadOutSector);
  for (const CdTrackInfo& track : expected.tracks) {
    // The steps are the gap lengths 10, 40 and 75 plus one, so a read starts on the last sector
    // before the gap, and 1 does the same for the track without a gap. Track 1 starts no later
    // than sector 10, so from there the larger steps begin below sector 0, where both sides must
    // still agree on the count.
    for (int before : {1, 11, 41, 76}) ExpectRead(*drive, spec, track.startSector - before, 90);
  }
  ExpectRead(*drive, spec, expected.leadOutSector - 3, 10);  // clipped at the lead-out
}

// The lambda turns the label into the last part of the test's name, as in
// Formats/ImageTest.TocAndEverySampleMatchTheImage/bin, which is what a test filter matches.
INSTANTIATE_TEST_SUITE_P(Formats, ImageTest, ::testing::ValuesIn(kImageCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Track 1 covers sectors 0 to 19 and track 2 sectors 20 to 49, with the lead-out at 50. Several
// tests below rely on these numbers and on the default output being a single disc.bin, so changing
// them here means changing those tests too.
Spec SmallSpec() {
  Spec spec;
  spec.tracks = {{.sectors = 20}, {.sectors = 30}};
  return spec;
}

TEST(CueImageDrive, ReadsOutsideTheDiscGiveNothing) {
  TempFolder folder("drive");
  std::string error;
  const std::string cue = DiscImageWriter::Write(SmallSpec(), folder.Path(), error);
  auto drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;
  std::vector<std::int16_t> buffer = Samples(4);
  struct Case {
    int sector, count, expected;
  };
  // A read that starts inside the disc is clipped at the lead-out: from 49 only one of four
  // sectors is left, while 46 + 4 = 50 just fits. A read that starts before 0 gives nothing at
  // all, even though -1 + 4 would reach sectors 0 to 2.
  const Case cases[] = {{-1, 4, 0},      {-100, 4, 0}, {50, 4, 0}, {49, 4, 1},
                        {1000000, 4, 0}, {0, 0, 0},    {0, -3, 0}, {46, 4, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, drive->ReadAudio(c.sector, c.count, buffer.data()))
        << c.sector << "+" << c.count;
  EXPECT_EQ(0, drive->ReadAudio(0, 4, nullptr));
}

TEST(CueImageDrive, DoorTakesTheDiscOutAndBringsItBack) {
  TempFolder folder("drive");
  std::string error;
  const Spec spec = SmallSpec();
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
  auto drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;
  std::vector<std::int16_t> buffer = Samples(4);
  CdToc toc;

  // With the door open the drive must act as if empty, although the sheet and its file are still
  // on disk.
  EXPECT_TRUE(drive->Eject());
  EXPECT_TRUE(drive->DoorOpen());
  EXPECT_FALSE(drive->DiscPresent());
  EXPECT_FALSE(drive->ReadToc(toc));
  EXPECT_EQ(0, drive->ReadAudio(0, 4, buffer.data()));
  // Eject is not a toggle: a second call succeeds and leaves the door open.
  EXPECT_TRUE(drive->Eject());  // again: still open
  EXPECT_TRUE(drive->DoorOpen());

  EXPECT_TRUE(drive->CloseTray());
  EXPECT_FALSE(drive->DoorOpen());
  EXPECT_TRUE(drive->DiscPresent());
  ASSERT_TRUE(drive->ReadToc(toc));
  ExpectToc(DiscImageWriter::ExpectedToc(spec), toc);
  ExpectRead(*drive, spec, 0, 50);
  EXPECT_TRUE(drive->CloseTray());  // already closed
  // A reload that worked leaves no error text behind, and Describe gives back the very path that
  // was passed to Open.
  EXPECT_EQ("", drive->LastError());
  EXPECT_EQ(cue, drive->Describe());
}

TEST(CueImageDrive, ClosingTheDoorReadsTheSheetAgain) {
  TempFolder folder("drive");
  std::string error;
  Spec spec = SmallSpec();
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
  auto drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;

  // Another disc while the door is open.
  drive->Eject();
  // Name and folder are unchanged, so Write replaces the sheet the drive was opened with. The new
  // disc has 20 + 30 + 12 = 62 sectors, and the drive can learn of them only by reading the sheet
  // again in CloseTray.
  spec.tracks.push_back({.sectors = 12});
  ASSERT_FALSE(DiscImageWriter::Write(spec, folder.Path(), error).empty());
  drive->CloseTray();
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  ExpectToc(DiscImageWriter::ExpectedToc(spec), toc);

  // No disc at all: the file has gone.
  drive->Eject();
  // The sheet itself stays, so the reload gets as far as looking for the file it names. The door
  // then counts as closed with no disc in it, and the reason is kept in LastError.
  std::filesystem::remove(folder.Path() + "/disc.bin");
  drive->CloseTray();
  EXPECT_FALSE(drive->DoorOpen());
  EXPECT_FALSE(drive->DiscPresent());
  EXPECT_NE(std::string::npos, drive->LastError().find("\"disc.bin\" not found"))
      << drive->LastError();
}

TEST(CueImageDrive, AFileTruncatedAfterOpeningGivesAShortRead) {
  // Raw and WAVE files are both covered, as the second has a header that shifts the audio within
  // the file.
  for (Format format : {Format::Bin, Format::Wave}) {
    TempFolder folder("drive");
    std::string error;
    Spec spec = SmallSpec();
    spec.format = format;
    const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
    auto drive = CueImageDrive::Open(cue, error);
    ASSERT_TRUE(drive) << error;
    const std::string file = folder.Path() + "/" + DiscImageWriter::FileNames(spec)[0];
    const auto size = std::filesystem::file_size(file);
    // The cut comes after Open, because a file that was already short would simply make a shorter
    // disc. Of 50 sectors, 25 and another 100 bytes go, so 24 whole sectors and part of the next
    // remain in the raw file.
    std::filesystem::resize_file(file, size - 2352 * 25 - 100);
    std::vector<std::int16_t> buffer = Samples(50);
    const int got = drive->ReadAudio(0, 50, buffer.data());
    // The bounds are loose on purpose: any short count from 20 up is accepted, as long as it is
    // not the full 50. Sectors 45 to 49 lie wholly behind the cut and must give nothing.
    EXPECT_GE(got, 20);
    EXPECT_LT(got, 50);
    EXPECT_EQ(0, drive->ReadAudio(45, 5, buffer.data()));
  }
}

TEST(CueImageDrive, ReadsStopBeforeADataTrack) {
  TempFolder folder("drive");
  std::string error;
  Spec spec;
  // On the disc, track 1 takes sectors 0 to 39, the data track's gap 40 to 44, its data 45 to 74,
  // the next gap 75 to 82 and the last track 83 to 107. The numbers in the reads below follow from
  // this.
  spec.tracks = {{.sectors = 40},
                 {.sectors = 30, .pregapSectors = 5, .data = true},
                 {.sectors = 25, .pregapSectors = 8}};
  for (bool perTrack : {false, true}) {
    spec.perTrackFiles = perTrack;
    spec.format = perTrack ? Format::Flac : Format::Bin;
    const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
    ASSERT_FALSE(cue.empty()) << error;
    auto drive = CueImageDrive::Open(cue, error);
    ASSERT_TRUE(drive) << error;
    CdToc toc;
    ASSERT_TRUE(drive->ReadToc(toc));
    ExpectToc(DiscImageWriter::ExpectedToc(spec), toc);
    EXPECT_FALSE(toc.tracks[1].audio);
    std::vector<std::int16_t> buffer = Samples(100);
    EXPECT_EQ(40, drive->ReadAudio(0, 100, buffer.data()));  // stops at the data pregap
    // Sectors 50 to 59 lie inside the data track, so not even a part of them is delivered as
    // audio.
    EXPECT_EQ(0, drive->ReadAudio(50, 10, buffer.data()));
    // 75 + 33 = 108 is the lead-out, so this read takes the whole gap of 8 sectors and all 25 of
    // the track.
    ExpectRead(*drive, spec, 75, 33);  // the audio track after it
  }
}

TEST(CueImageDrive, FindsFilesWithoutRegardToLetterCase) {
  TempFolder folder("drive");
  std::string error;
  Spec spec = SmallSpec();
  // With a file per track, one name needs the search without regard to case and the other matches
  // as it is.
  spec.perTrackFiles = true;
  spec.format = Format::Wave;
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
  // The sheet says disc-01.wav; on disk it is DISC-01.WAV. The other stays as written.
  std::filesystem::rename(folder.Path() + "/disc-01.wav", folder.Path() + "/DISC-01.WAV");
  auto drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;
  // The read runs over sector 20, so it takes samples from both files.
  ExpectRead(*drive, spec, 0, 50);
}

TEST(CueImageDrive, FindsFilesNamedWithWindowsPaths) {
  TempFolder folder("drive");
  std::string error;
  const Spec spec = SmallSpec();
  ASSERT_FALSE(DiscImageWriter::Write(spec, folder.Path(), error).empty());
  // The folder is in lower case and the file is now Disc.bin, so the cases below differ from the
  // disk in the separator, the folder's case or the file's case.
  std::filesystem::create_directories(folder.Path() + "/sub");
  std::filesystem::rename(folder.Path() + "/disc.bin", folder.Path() + "/sub/Disc.bin");
  struct Case {
    const char* file;
    bool found;
  };
  // Relative paths work with either slash. The absolute path is not found although sub/Disc.bin
  // exists: the tail "sub\disc.bin" is not tried from the sheet's folder.
  const Case cases[] = {{"sub\\disc.bin", true},
                        {"SUB/DISC.BIN", true},
                        {"C:\\rips\\x\\sub\\disc.bin", false},
                        {"sub/other.bin", false},
                        {"./sub/disc.bin", true}};
  for (const Case& c : cases) {
    const std::string sheet = folder.Path() + "/paths.cue";
    // The stream is a temporary, so it is closed and its text is on disk by the end of this
    // statement, before Open reads it. Each pass overwrites the same sheet.
    std::ofstream(sheet) << "FILE \"" << c.file << "\" BINARY\n  TRACK 01 AUDIO\n"
                         << "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:20\n";
    auto drive = CueImageDrive::Open(sheet, error);
    EXPECT_EQ(c.found, drive != nullptr) << c.file << ": " << error;
    if (!c.found) {
      // The message quotes the name as the sheet spells it, backslashes included, so that a user
      // can find it there.
      EXPECT_NE(std::string::npos,
                error.find("line 1: FILE \"" + std::string(c.file) + "\" not found"))
          << error;
    }
  }
  // A Windows path whose file lies next to the sheet.
  std::filesystem::rename(folder.Path() + "/sub/Disc.bin", folder.Path() + "/disc.bin");
  // With disc.bin back beside the sheet, the last part of the foreign path is enough to find it,
  // again in another letter case.
  const std::string sheet = folder.Path() + "/win.cue";
  std::ofstream(sheet) << "FILE \"D:\\Music\\Album\\DISC.BIN\" BINARY\n  TRACK 01 AUDIO\n"
                       << "    INDEX 01 00:00:00\n";
  EXPECT_TRUE(CueImageDrive::Open(sheet, error)) << error;
}

TEST(CueImageDrive, RefusesAudioFilesThatAreNotCdAudio) {
  TempFolder folder("drive");
  struct Case {
    int rate, channels;
    const char* reason;
  };
  // Each row breaks one condition only: the first has the wrong rate with two channels, the second
  // the right rate with one channel.
  const Case cases[] = {{48000, 2, "48000 Hz with 2 channels"},
                        {44100, 1, "44100 Hz with 1 channels"}};
  for (const Case& c : cases) {
    const std::string wav = folder.Path() + "/odd.wav";
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = c.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(nullptr, file);
    // The vector counts single samples, while sf_writef_short counts frames, hence the factor for
    // the channels.
    std::vector<short> silence(4410 * c.channels, 0);
    sf_writef_short(file, silence.data(), 4410);
    // Closing completes the file's header, so it has to happen before the drive opens the file.
    sf_close(file);
    const std::string sheet = folder.Path() + "/odd.cue";
    std::ofstream(sheet) << "FILE \"odd.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    std::string error;
    EXPECT_FALSE(CueImageDrive::Open(sheet, error));
    // The message is checked in two parts, first the place in the sheet and then the reason, which
    // leaves the words between them free.
    EXPECT_NE(std::string::npos, error.find("line 1: FILE \"odd.wav\": holds")) << error;
    EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
  }
  // Not audio at all, named as WAVE.
  std::ofstream(folder.Path() + "/text.wav") << "not a sound";
  const std::string sheet = folder.Path() + "/text.cue";
  // The file name stands without quotes here, which the sheet's grammar allows.
  std::ofstream(sheet) << "FILE text.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  std::string error;
  EXPECT_FALSE(CueImageDrive::Open(sheet, error));
  EXPECT_NE(std::string::npos, error.find("not an audio file libsndfile can read")) << error;
}

TEST(CueImageDrive, ReadsFloatFilesAsSixteenBit) {
  TempFolder folder("drive");
  const std::string wav = folder.Path() + "/float.wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
  ASSERT_NE(nullptr, file);
  std::vector<float> samples(588 * 2 * 3);
  // Even indexes are the left channel at half scale, odd ones the right channel at twice full
  // scale, so one file tests both scaling and clipping.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 ? -2.0f : 0.5f;
  sf_writef_float(file, samples.data(), 588 * 3);
  sf_close(file);
  const std::string sheet = folder.Path() + "/float.cue";
  std::ofstream(sheet) << "FILE \"float.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  std::string error;
  auto drive = CueImageDrive::Open(sheet, error);
  ASSERT_TRUE(drive) << error;
  std::vector<std::int16_t> out = Samples(3);
  ASSERT_EQ(3, drive->ReadAudio(0, 3, out.data()));
  // Half of full scale is 16384 or 16383.5, depending on whether the factor is 32768 or 32767, and
  // the tolerance allows for both.
  EXPECT_NEAR(16384, out[0], 2);
  // -2.0 scales to -65536, which would wrap to 0 in sixteen bits.
  EXPECT_EQ(-32768, out[1]);  // saturated, not wrapped
}

TEST(CueImageDrive, APartSectorAtTheEndReadsAsSilence) {
  TempFolder folder("drive");
  // One whole sector and 100 samples of a second one.
  std::vector<std::int16_t> samples(1176 + 100, 1000);
  std::ofstream(folder.Path() + "/part.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size() * 2));
  const std::string sheet = folder.Path() + "/part.cue";
  std::ofstream(sheet) << "FILE part.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  std::string error;
  auto drive = CueImageDrive::Open(sheet, error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  // The length is rounded up, so the started sector belongs to the disc.
  EXPECT_EQ(2, toc.leadOutSector);
  std::vector<std::int16_t> out = Samples(2);
  ASSERT_EQ(2, drive->ReadAudio(0, 2, out.data()));
  // This is the last sample in the file, and the one after it is the first that the drive has to
  // fill in. The buffer was not zero before the read, so the zeros must come from the drive.
  EXPECT_EQ(1000, out[1176 + 99]);
  EXPECT_EQ(0, out[1176 + 100]);
  EXPECT_EQ(0, out.back());
}

TEST(CueImageDrive, PostgapIsSilenceAfterTheTrack) {
  TempFolder folder("drive");
  Spec spec;
  spec.tracks = {{.sectors = 10}, {.sectors = 10}};
  std::string error;
  ASSERT_FALSE(DiscImageWriter::Write(spec, folder.Path(), error).empty());
  const std::string sheet = folder.Path() + "/post.cue";
  // Gaps given by PREGAP and POSTGAP take no sectors of the file, so track 2 still begins at
  // 00:00:10 in disc.bin although it lies at sector 18 on the disc.
  std::ofstream(sheet) << "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                       << "POSTGAP 00:00:05\nTRACK 02 AUDIO\nPREGAP 00:00:03\n"
                       << "INDEX 01 00:00:10\nPOSTGAP 00:00:02\n";
  auto drive = CueImageDrive::Open(sheet, error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  ASSERT_EQ(2u, toc.tracks.size());
  EXPECT_EQ(18, toc.tracks[1].startSector);  // 10 + 5 postgap + 3 pregap
  EXPECT_EQ(30, toc.leadOutSector);          // + 10 + 2 postgap
  std::vector<std::int16_t> out = Samples(30);
  ASSERT_EQ(30, drive->ReadAudio(0, 30, out.data()));
  std::vector<std::int16_t> tone = Samples(10);
  // The spec knows nothing of the gaps in the handwritten sheet, so ExpectedAudio is asked by
  // position in the file: 0 for track 1 and 10 for track 2.
  DiscImageWriter::ExpectedAudio(spec, 0, 10, tone.data());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), out.begin()));
  // Sectors 10 to 17 are the postgap of track 1 and the pregap of track 2, and they must be pure
  // silence.
  for (std::size_t i = 10 * 1176; i < 18 * 1176; ++i) ASSERT_EQ(0, out[i]) << i;
  DiscImageWriter::ExpectedAudio(spec, 10, 10, tone.data());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), out.begin() + 18 * 1176));
  // Sectors 28 and 29 are the last postgap, which counts towards the lead-out although no track
  // follows it.
  for (std::size_t i = 28 * 1176; i < 30 * 1176; ++i) ASSERT_EQ(0, out[i]) << i;
}

TEST(CueImageDrive, TrackNumbersAreKeptAsWritten) {
  TempFolder folder("drive");
  Spec spec = SmallSpec();
  // A disc may start at a number other than 1, so a track's number must not be derived from its
  // place in the list.
  spec.firstTrack = 7;
  std::string error;
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
  auto drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  ExpectToc(DiscImageWriter::ExpectedToc(spec), toc);
  EXPECT_EQ(7, toc.tracks[0].number);
  EXPECT_EQ(8, toc.tracks[1].number);
}

}  // namespace

namespace {

// Sheets that parse but do not fit their files.
TEST(CueImageDrive, RefusesSheetsThatDoNotFitTheirFiles) {
  TempFolder folder("drive");
  std::string error;
  Spec spec;
  spec.tracks = {{.sectors = 50}};  // disc.bin: 50 sectors, 00:00:50
  ASSERT_FALSE(DiscImageWriter::Write(spec, folder.Path(), error).empty());
  // The name exists but is a folder, which has to be reported like a missing file.
  std::filesystem::create_directories(folder.Path() + "/folder.bin");
  struct Case {
    const char* label;
    std::string sheet;
    std::string message;  // after "<sheet>: "
  };
  const std::string file = "FILE disc.bin BINARY\n";
  // Times are minutes, seconds and frames, with 75 frames to a second. 00:01:00 is therefore
  // sector 75, beyond the 50 in the file. 00:00:50 is exactly the end: the index itself is
  // accepted, but it leaves the last track empty and the error names the TRACK line instead.
  const Case cases[] = {
      {"index beyond the end",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n" + "INDEX 01 00:01:00\n",
       "line 5: INDEX 01 00:01:00 lies beyond the end of \"disc.bin\" (00:00:50)"},
      {"last track empty",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n" + "INDEX 01 00:00:50\n",
       "line 4: TRACK 02 holds no sectors"},
      {"pregap past the end", file + "TRACK 01 AUDIO\nINDEX 00 00:00:51\nINDEX 01 00:00:52\n",
       "line 3: INDEX 00 00:00:51 lies beyond the end of \"disc.bin\" (00:00:50)"},
      {"missing file", "FILE gone.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       "line 1: FILE \"gone.bin\" not found"},
      {"a folder", "FILE folder.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       "line 1: FILE \"folder.bin\" not found"},
      {"second file missing",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"b.wav\" WAVE\n" +
           "TRACK 02 AUDIO\nINDEX 01 00:00:00\n",
       "line 4: FILE \"b.wav\" not found"},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Path() + "/case.cue";
    std::ofstream(path, std::ios::trunc) << c.sheet;
    EXPECT_FALSE(CueImageDrive::Open(path, error)) << c.label;
    // The whole text is compared, so any change to the wording of these messages has to be made
    // here as well.
    EXPECT_EQ(path + ": " + c.message, error) << c.label;
  }
  EXPECT_FALSE(CueImageDrive::Open(folder.Path() + "/none.cue", error));
  EXPECT_NE(std::string::npos, error.find("none.cue: cannot be opened")) << error;
}

// The engine's thread reads while the UI thread works the door: reads give whole sectors of
// the disc or nothing, and nothing is freed under a read (the sanitizer build checks that).
TEST(CueImageDrive, ReadsWhileTheDoorMoves) {
  TempFolder folder("drive");
  std::string error;
  Spec spec;
  spec.format = Format::Flac;
  spec.perTrackFiles = true;
  // The tracks meet at sector 40, so many of the reads below need both files.
  spec.tracks = {{.sectors = 40}, {.sectors = 40}};
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
  auto drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  // The lambda holds references to locals of this test, so the thread must be joined before the
  // test returns. An ASSERT between here and the join could return early and destroy a running
  // thread, which ends the program.
  std::thread reader([&] {
    std::vector<std::int16_t> got = Samples(20);
    std::vector<std::int16_t> want = Samples(20);
    for (int i = 0; !stop; ++i) {
      // The start runs through 0 to 59 in steps of 7, so start + 20 never passes the lead-out at
      // 80. A full read is thus always possible, and a count other than 0 or 20 means that a read
      // was torn by the door.
      const int sector = (i * 7) % 60;
      const int n = drive->ReadAudio(sector, 20, got.data());
      DiscImageWriter::ExpectedAudio(spec, sector, n, want.data());
      if (n != 0 && n != 20) ++bad;
      // Only the n sectors delivered are compared, so a read that met an open door passes with
      // nothing to check.
      if (!std::equal(want.begin(), want.begin() + n * 1176, got.begin())) ++bad;
    }
  });
  // Each round ends with the door closed, which is why the disc must be present after the loop.
  for (int i = 0; i < 200; ++i) {
    drive->Eject();
    drive->DiscPresent();
    drive->CloseTray();
    CdToc toc;
    drive->ReadToc(toc);
  }
  // The order matters: the flag ends the reader's loop, and join makes sure that its last count is
  // in before bad is read.
  stop = true;
  reader.join();
  EXPECT_EQ(0, bad.load());
  EXPECT_TRUE(drive->DiscPresent());
}

}  // namespace

namespace {

// Lossy files play through libsndfile too (named WAVE: the cue grammar has no Ogg type).
TEST(CueImageDrive, ReadsOggVorbisFiles) {
  TempFolder folder("drive");
  const std::string ogg = folder.Path() + "/x.ogg";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(ogg.c_str(), SFM_WRITE, &info);
  // sf_open gives null when libsndfile was built without Vorbis, so this has to come before the
  // first use of the file.
  VELMORA_SKIP_UNLESS_INSTALLED(file != nullptr, "libsndfile writes no Ogg Vorbis here");
  std::vector<short> samples(588 * 2 * 30);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = DiscImageWriter::ToneSample(0, static_cast<int>(i % 2), static_cast<long>(i / 2));
  sf_writef_short(file, samples.data(), 588 * 30);
  sf_close(file);
  const std::string sheet = folder.Path() + "/ogg.cue";
  std::ofstream(sheet) << "FILE \"x.ogg\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  std::string error;
  auto drive = CueImageDrive::Open(sheet, error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  // The encoding is lossy, but the length is not: 588 * 30 frames must come back as exactly 30
  // sectors.
  EXPECT_EQ(30, toc.leadOutSector);
  std::vector<std::int16_t> out = Samples(30);
  ASSERT_EQ(30, drive->ReadAudio(0, 30, out.data()));
  double error2 = 0;
  double power = 0;
  // The first five sectors are left out of the comparison. The difference is multiplied as a
  // double because it can reach 65535, whose square does not fit an int.
  for (std::size_t i = 1176 * 5; i < out.size(); ++i) {
    error2 += (out[i] - samples[i]) * static_cast<double>(out[i] - samples[i]);
    power += samples[i] * static_cast<double>(samples[i]);
  }
  // The limit is relative to the tone's own energy: silence in place of the tone would make both
  // sums equal and fail, while 0.05 allows an error of about 22 percent of the tone's RMS level.
  EXPECT_LT(error2, power * 0.05);  // close to the tone it encodes
}

}  // namespace
