// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/drive/CueImageDrive.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

using Spec = DiscImageWriter::Spec;
using Format = DiscImageWriter::Format;
using Pregap = DiscImageWriter::Pregap;

// Opened in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string rather than an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The arguments are pasted in unquoted, so the shell splits them into words, and both output
// streams are discarded to keep the test log short.
int RunDiscgen(const std::string& args) {
  const std::string command = std::string(VELMORA_DISCGEN) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so the code has to be unpacked before a
  // test can compare it with 0 or 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The ASSERT lines leave only this helper, not the calling test, so a caller looping over cases
// goes on with the next one.
void ExpectDriveReadsSpec(const std::string& cue, const Spec& spec) {
  std::string error;
  auto drive = CueImageDrive::Open(cue, error);
  ASSERT_TRUE(drive) << error;
  CdToc toc;
  ASSERT_TRUE(drive->ReadToc(toc));
  const CdToc want = DiscImageWriter::ExpectedToc(spec);
  ASSERT_EQ(want.tracks.size(), toc.tracks.size());
  for (std::size_t i = 0; i < want.tracks.size(); ++i) {
    EXPECT_EQ(want.tracks[i].number, toc.tracks[i].number);
    EXPECT_EQ(want.tracks[i].startSector, toc.tracks[i].startSector);
    EXPECT_EQ(want.tracks[i].audio, toc.tracks[i].audio);
  }
  EXPECT_EQ(want.leadOutSector, toc.leadOutSector);
  // A CD sector holds 588 stereo frames, which is 1176 samples of 16 bits or 2352 bytes.
  std::vector<std::int16_t> a(static_cast<std::size_t>(want.leadOutSector) * 1176);
  std::vector<std::int16_t> b(a.size());
  // Both sides must deliver the same number of sectors, which may be fewer than asked for. The
  // buffers are then cut to that length, so only delivered samples are compared.
  const int expected = DiscImageWriter::ExpectedAudio(spec, 0, want.leadOutSector, a.data());
  ASSERT_EQ(expected, drive->ReadAudio(0, want.leadOutSector, b.data()));
  a.resize(static_cast<std::size_t>(expected) * 1176);
  b.resize(a.size());
  EXPECT_TRUE(a == b);
}

TEST(Discgen, CommandLineWritesWhatTheLibraryDescribes) {
  struct Case {
    const char* args;
    Spec spec;
  };
  // Plain numbers are seconds at 75 sectors each and an f suffix means sectors. Halves round up:
  // 1.5 gives 112.5 and so 113, and a pregap of 0.5 gives 37.5 and so 38. A single --pregap value
  // applies to the tracks after the first, which is why the first track has none in these specs.
  const Case cases[] = {
      {"--format bin --tracks 2,1.5,30f", {"disc", Format::Bin, false, 1, {{150}, {113}, {30}}}},
      {"--name x --format flac --per-track --tracks 1,1 --pregap 0.5",
       {"x", Format::Flac, true, 1, {{75}, {75, 38}}}},
      {"--format wav --per-track --tracks 1,1,1 --pregaps 0,10f,20f --pregap-kind previous",
       {"disc",
        Format::Wave,
        true,
        1,
        {{75}, {75, 10, Pregap::InPreviousFile}, {75, 20, Pregap::InPreviousFile}}}},
      {"--format motorola --tracks 40f,40f --pregap 5f --pregap-kind silence --first-track 4",
       {"disc", Format::Motorola, false, 4, {{40}, {40, 5, Pregap::Silence}}}},
      {"--tracks 40f,40f,40f --data 2",
       {"disc", Format::Bin, false, 1, {{40}, {40, 0, Pregap::InFile, true}, {40}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A new folder for each case, because several cases write a disc of the same name and must not
    // read each other's files.
    TempFolder folder("discgen");
    ASSERT_EQ(0, RunDiscgen("--out " + folder.Path() + " " + c.args));
    ExpectDriveReadsSpec(folder.Path() + "/" + c.spec.name + ".cue", c.spec);
  }
}

TEST(Discgen, CommandLineRefusesBadArguments) {
  TempFolder folder("discgen");
  const std::string out = "--out " + folder.Path() + " ";
  const char* bad[] = {"",
                       "--tracks 1",  // no --out (added below only for the rest)
                       "--tracks 1,x",
                       "--tracks 1 --format ogg",
                       "--tracks 1 --pregap-kind sideways",
                       "--tracks 1 --data 3",
                       "--tracks 0",
                       "--tracks 1 --bogus 1",
                       "--tracks"};
  EXPECT_EQ(2, RunDiscgen(bad[1]));
  for (const char* args : bad) {
    // Entry 1 is wrong only for lacking --out. With the folder added it would be a valid command
    // line, so it is run by itself above and left out here.
    if (std::string(args) == bad[1]) continue;
    EXPECT_NE(0, RunDiscgen(out + args)) << args;
  }
  EXPECT_NE(0, RunDiscgen(out + "--tracks 1 --format wav --data 1"));  // data in one WAV file
}

TEST(Discgen, GapsAppendedPutTheFileLineBetweenTheIndexes) {
  TempFolder folder("discgen");
  // Track 1 fills 100 sectors, so the pregap of track 2 starts at sector 100 of the first file,
  // written 00:01:25 (75 + 25). With its 25 sectors that file holds 125, after a 44-byte WAV
  // header.
  Spec spec{"gaps", Format::Wave, true, 1, {{100}, {50, 25, Pregap::InPreviousFile}}};
  std::string error;
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
  ASSERT_FALSE(cue.empty()) << error;
  const std::string text = Slurp(cue);
  EXPECT_NE(std::string::npos,
            text.find("  TRACK 02 AUDIO\n    TITLE \"Tone 2\"\n    INDEX 00 00:01:25\n"
                      "FILE \"gaps-02.wav\" WAVE\n    INDEX 01 00:00:00\n"))
      << text;
  // The first file holds track 1 and the pregap of track 2.
  EXPECT_EQ(44 + 125 * 2352u, std::filesystem::file_size(folder.Path() + "/gaps-01.wav"));
}

TEST(Discgen, RefusesSpecsItCannotWrite) {
  TempFolder folder("discgen");
  std::string error;
  // In turn: no tracks, track numbers that would reach 100, a first track numbered 0, a data track
  // in FLAC, a track of no length, and a name holding a path separator.
  const Spec bad[] = {
      {"disc", Format::Bin, false, 1, {}},
      {"disc", Format::Bin, false, 99, {{10}, {10}}},
      {"disc", Format::Bin, false, 0, {{10}}},
      {"disc", Format::Flac, false, 1, {{10, 0, Pregap::InFile, true}}},
      {"disc", Format::Bin, false, 1, {{0}}},
      {"a/b", Format::Bin, false, 1, {{10}}},
  };
  for (const Spec& spec : bad) {
    EXPECT_TRUE(DiscImageWriter::Write(spec, folder.Path(), error).empty());
    EXPECT_FALSE(error.empty());
  }
}

TEST(Discgen, TonesDifferPerTrackAndChannel) {
  // Two different tones may still meet at a few samples, so up to 19 matches are allowed among the
  // 3998 comparisons. Neighbouring samples of one tone must always differ.
  int same = 0;
  for (long k = 1; k < 2000; ++k) {
    const std::int16_t l = DiscImageWriter::ToneSample(0, 0, k);
    same += l == DiscImageWriter::ToneSample(0, 1, k);
    same += l == DiscImageWriter::ToneSample(1, 0, k);
    EXPECT_NE(DiscImageWriter::ToneSample(0, 0, k), DiscImageWriter::ToneSample(0, 0, k + 1));
  }
  EXPECT_LT(same, 20);
}

}  // namespace
