// SPDX-License-Identifier: GPL-3.0-or-later
// The device over generated disc images: the replies a player relies on, in every letter case
// and every image kind, and playback by a manual clock.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MciRig.h"
#include "platform/drive/CueImageDrive.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

// 0:12:40, 0:08:00 and 0:05:10; 0:25:50 in all.
constexpr int kTrack1 = 12 * 75 + 40;
// A second has 75 sectors, so the tracks are 940, 600 and 385 sectors long, 1925 in all. The
// positions expected below follow from these lengths.
constexpr int kTrack2 = 8 * 75;
constexpr int kTrack3 = 5 * 75 + 10;

// One way of storing the same three tracks. The defaults let a row without gaps end after
// perTrackFiles.
struct ImageKind {
  const char* name;
  DiscImageWriter::Format format;
  bool perTrackFiles;
  int pregap = 0;  // sectors before tracks 2 and 3, which count to the track before them
  DiscImageWriter::Pregap pregapKind = DiscImageWriter::Pregap::InFile;
  int firstTrack = 1;  // the disc's own number of its first track; the device counts from 1
};

// Kinds without gaps, so one set of replies fits them all. The rows that begin at track 4 must
// answer to 1, 2 and 3 as well.
const ImageKind kKinds[] = {
    {"bin", DiscImageWriter::Format::Bin, false},
    {"flac per track", DiscImageWriter::Format::Flac, true},
    {"aiff", DiscImageWriter::Format::Aiff, false},
    {"bin from track 4", DiscImageWriter::Format::Bin, false, 0, DiscImageWriter::Pregap::InFile,
     4},
    {"flac per track from track 4", DiscImageWriter::Format::Flac, true, 0,
     DiscImageWriter::Pregap::InFile, 4},
};

// The same gap of 150 sectors (2 s), taken from three different places; the device must report the
// same times for each.
const ImageKind kGapKinds[] = {
    {"bin, gaps in the file", DiscImageWriter::Format::Bin, false, 150,
     DiscImageWriter::Pregap::InFile},
    {"bin, silent gaps", DiscImageWriter::Format::Bin, false, 150,
     DiscImageWriter::Pregap::Silence},
    {"wav, gaps appended", DiscImageWriter::Format::Wave, true, 150,
     DiscImageWriter::Pregap::InPreviousFile},
};

// Track 1 gets no gap, so the disc begins with its sound in every kind.
DiscImageWriter::Spec ThreeTracks(const ImageKind& kind) {
  DiscImageWriter::Spec layout;
  layout.format = kind.format;
  layout.perTrackFiles = kind.perTrackFiles;
  layout.firstTrack = kind.firstTrack;
  layout.tracks = {{.sectors = kTrack1},
                   {.sectors = kTrack2, .pregapSectors = kind.pregap, .pregap = kind.pregapKind},
                   {.sectors = kTrack3, .pregapSectors = kind.pregap, .pregap = kind.pregapKind}};
  return layout;
}

// An empty result means that the failure is already recorded; RigOver then returns null, and the
// caller's ASSERT_TRUE ends the test.
std::string WriteImage(const DiscImageWriter::Spec& layout, const TempFolder& folder) {
  std::string error;
  const std::string cue = DiscImageWriter::Write(layout, folder.Path(), error);
  EXPECT_FALSE(cue.empty()) << error;
  return cue;
}

// A device over the image at cue; null (with a failure recorded) if it cannot be read.
std::unique_ptr<MciRig> RigOver(const std::string& cue) {
  if (cue.empty()) return nullptr;
  std::string error;
  std::unique_ptr<CueImageDrive> drive = CueImageDrive::Open(cue, error);
  EXPECT_TRUE(drive) << error;
  if (!drive) return nullptr;
  return std::make_unique<MciRig>(std::move(drive));
}

// Callers declare the folder before the rig, so the rig is destroyed first.
std::unique_ptr<MciRig> RigOver(const DiscImageWriter::Spec& layout, const TempFolder& folder) {
  return RigOver(WriteImage(layout, folder));
}

// A command and the exact reply expected; a refused command is expected as "error" and its code.
struct Exchange {
  const char* command;
  const char* reply;
};

// What a player sends, in its order: opening, the poll's queries, reading the table, the
// transport commands and the door.
const Exchange kConversation[] = {
    {"open cdaudio shareable", ""},
    {"status cdaudio media present", "true"},
    {"status cdaudio type track 1", "audio"},
    {"status cdaudio number of tracks", "3"},
    {"status cdaudio length track 1", "00:12:40"},
    {"status cdaudio length track 2", "00:08:00"},
    {"status cdaudio length track 3", "00:05:10"},
    {"status cdaudio mode", "stopped"},
    {"set cdaudio time format tmsf", ""},
    {"play cdaudio from 2", ""},
    {"status cdaudio mode", "playing"},
    {"status cdaudio current track", "2"},
    {"status cdaudio position", "02:00:00:00"},
    {"play cdaudio from 3:0:4", ""},
    {"status cdaudio position", "03:00:04:00"},
    {"pause cdaudio", ""},
    {"status cdaudio mode", "paused"},
    {"play cdaudio", ""},
    {"status cdaudio mode", "playing"},
    {"stop cdaudio", ""},
    {"status cdaudio mode", "stopped"},
    {"play cdaudio from 4", "error 14"},
    {"set cdaudio door open", ""},
    {"status cdaudio mode", "open"},
    {"status cdaudio media present", "false"},
    {"set cdaudio door closed", ""},
    {"status cdaudio mode", "stopped"},
    {"status cdaudio media present", "true"},
    {"status cdaudio type track 1", "audio"},
    {"stop cdaudio", ""},
    {"close cdaudio", ""},
};

// Styles 0 to 3 are lower case, upper case, capitalised words and alternating letters. Style 3
// counts letters only and carries on over spaces: "open cdaudio" becomes "oPeN cDaUdIo".
std::string ChangeCase(std::string s, int how) {
  bool up = false;
  bool wordStart = true;
  for (char& c : s) {
    // The character functions are undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    switch (how) {
      case 0:
        c = static_cast<char>(std::tolower(u));
        break;
      case 1:
        c = static_cast<char>(std::toupper(u));
        break;
      case 2:
        c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
        break;
      default:
        if (std::isalpha(u)) {
          c = static_cast<char>(up ? std::toupper(u) : std::tolower(u));
          up = !up;
        }
    }
    wordStart = c == ' ';
  }
  return s;
}

}  // namespace

TEST(MciImage, ConversationOverEveryImageKindInEveryLetterCase) {
  for (const ImageKind& kind : kKinds) {
    TempFolder folder("mci");
    const std::string cue = WriteImage(ThreeTracks(kind), folder);
    for (int how = 0; how < 4; ++how) {
      // The image is written once for each kind, but each letter case gets a new device, so
      // nothing set in one conversation reaches the next.
      std::unique_ptr<MciRig> rig = RigOver(cue);
      ASSERT_TRUE(rig);
      for (const Exchange& e : kConversation) {
        const std::string command = ChangeCase(e.command, how);
        SCOPED_TRACE(std::string(kind.name) + ": " + command);
        EXPECT_EQ(rig->Send(command), e.reply);
      }
    }
  }
}

TEST(MciImage, PlaysTheWholeDiscAcrossTrackBoundaries) {
  for (const ImageKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    TempFolder folder("mci");
    std::unique_ptr<MciRig> rig = RigOver(ThreeTracks(kind), folder);
    ASSERT_TRUE(rig);
    ASSERT_EQ(rig->Send("open cdaudio shareable"), "");
    ASSERT_EQ(rig->Send("set cdaudio time format tmsf"), "");
    ASSERT_EQ(rig->Send("play cdaudio from 1"), "");
    // Stops one sector short of the boundary: 939 sectors are 12 s and 39 frames.
    rig->Play(kTrack1 - 1);
    EXPECT_EQ(rig->Send("status cdaudio current track"), "1");
    EXPECT_EQ(rig->Send("status cdaudio position"), "01:00:12:39");
    // The 940th sector ends track 1, and the position must turn to the start of track 2 at once,
    // not to 0:12:40 of track 1.
    rig->Play(1);
    EXPECT_EQ(rig->Send("status cdaudio current track"), "2");
    EXPECT_EQ(rig->Send("status cdaudio position"), "02:00:00:00");
    // All of track 2 and one second more, which gives 0:01:00 in track 3.
    rig->Play(kTrack2 + 75);
    EXPECT_EQ(rig->Send("status cdaudio current track"), "3");
    EXPECT_EQ(rig->Send("status cdaudio position"), "03:00:01:00");
    EXPECT_EQ(rig->Send("status cdaudio mode"), "playing");
    // Only 310 of these 385 sectors are left, so playback runs into the end of the disc. The
    // device must then stop at the full length of track 3, 0:05:10, and still name that track.
    rig->Play(kTrack3);
    EXPECT_EQ(rig->Send("status cdaudio mode"), "stopped");
    EXPECT_EQ(rig->Send("status cdaudio current track"), "3");
    EXPECT_EQ(rig->Send("status cdaudio position"), "03:00:05:10");
    // The stop must come from reaching the end, not from a sector that could not be read.
    EXPECT_FALSE(rig->engine.ReadFailed());
  }
}

TEST(MciImage, PregapsBelongToTheTrackBeforeThem) {
  for (const ImageKind& kind : kGapKinds) {
    SCOPED_TRACE(kind.name);
    TempFolder folder("mci");
    std::unique_ptr<MciRig> rig = RigOver(ThreeTracks(kind), folder);
    ASSERT_TRUE(rig);
    ASSERT_EQ(rig->Send("open cdaudio"), "");
    ASSERT_EQ(rig->Send("set cdaudio time format tmsf"), "");
    // 940 sectors of sound and the gap of 150 make 1090, which is 14 s and 40 frames.
    EXPECT_EQ(rig->Send("status cdaudio length track 1"), "00:14:40");
    EXPECT_EQ(rig->Send("status cdaudio position track 2"), "02:00:00:00");
    ASSERT_EQ(rig->Send("set cdaudio time format msf"), "");
    // Track 2 starts at sector 1090, or 0:14:40. Disc times in msf are 2 s ahead of the sector
    // count, hence 0:16:40; the tmsf position above starts from zero in each track.
    EXPECT_EQ(rig->Send("status cdaudio position track 2"), "00:16:40");
    ASSERT_EQ(rig->Send("set cdaudio time format tmsf"), "");
    // Starts where the sound of track 1 ends, with just the 150 sectors of gap before track 2.
    ASSERT_EQ(rig->Send("play cdaudio from 1:0:12:40"), "");
    // One sector of the gap is left, so the device must still be in track 1.
    rig->Play(149);
    EXPECT_EQ(rig->Send("status cdaudio current track"), "1");
    rig->Play(1);
    EXPECT_EQ(rig->Send("status cdaudio current track"), "2");
    EXPECT_EQ(rig->Send("status cdaudio position"), "02:00:00:00");
  }
}

TEST(MciImage, FirstTrackFourAndDataTracks) {
  TempFolder folder("mci");
  DiscImageWriter::Spec layout;
  layout.firstTrack = 4;
  layout.tracks = {{.sectors = 300}, {.sectors = 300}, {.sectors = 300, .data = true}};
  std::unique_ptr<MciRig> rig = RigOver(layout, folder);
  ASSERT_TRUE(rig);
  ASSERT_EQ(rig->Send("open cdaudio"), "");
  ASSERT_EQ(rig->Send("set cdaudio time format tmsf"), "");
  // The disc's tracks 4, 5 and 6 are the device's 1, 2 and 3; the data track keeps its place.
  EXPECT_EQ(rig->Send("status cdaudio number of tracks"), "3");
  // This query alone gives the disc's own number; the other commands here count from 1.
  EXPECT_EQ(rig->Send("status cdaudio first track"), "4");
  EXPECT_EQ(rig->Send("status cdaudio type track 1"), "audio");
  EXPECT_EQ(rig->Send("status cdaudio type track 2"), "audio");
  EXPECT_EQ(rig->Send("status cdaudio type track 3"), "other");
  EXPECT_EQ(rig->Send("status cdaudio type track 4"), "error 14");
  EXPECT_EQ(rig->Send("play cdaudio from 3"), "error 18");
  // An end one frame inside the data track is enough to refuse the whole command, although its
  // start is audio.
  EXPECT_EQ(rig->Send("play cdaudio from 1 to 3:0:0:1"), "error 18");
  ASSERT_EQ(rig->Send("play cdaudio from 1"), "");
  // 299 sectors are 3 s and 74 frames, the last position in track 1.
  rig->Play(299);
  EXPECT_EQ(rig->Send("status cdaudio current track"), "1");
  EXPECT_EQ(rig->Send("status cdaudio position"), "01:00:03:74");
  rig->Play(1);
  EXPECT_EQ(rig->Send("status cdaudio current track"), "2");
  // More than the 300 sectors of track 2, which last 4 s; the position stays at that end.
  rig->Play(400);
  // The audio ends where the data track begins; the drive rests on the last audio track.
  EXPECT_EQ(rig->Send("status cdaudio mode"), "stopped");
  EXPECT_EQ(rig->Send("status cdaudio current track"), "2");
  EXPECT_EQ(rig->Send("status cdaudio position"), "02:00:04:00");
  EXPECT_FALSE(rig->engine.ReadFailed());
}

// libcdio's image of a disc that begins at track 4 (VELMORA_SHARED_DIR/cdimages): two tracks
// of 2 s and 2 s 2 frames.
TEST(MciImage, SharedImageThatBeginsAtTrackFour) {
  const char* shared = std::getenv("VELMORA_SHARED_DIR");
  // The shared images are optional: without the variable, or with an empty one, the test is
  // skipped, not failed.
  if (shared == nullptr || *shared == '\0') GTEST_SKIP() << "VELMORA_SHARED_DIR is not set";
  const std::string cue = std::string(shared) + "/cdimages/libcdio-test-data/cdda_4_5.cue";
  if (!std::filesystem::is_regular_file(cue)) GTEST_SKIP() << cue << " is absent";
  std::unique_ptr<MciRig> rig = RigOver(cue);
  ASSERT_TRUE(rig);
  const Exchange exchanges[] = {
      {"open cdaudio shareable", ""},
      {"status cdaudio media present", "true"},
      {"status cdaudio type track 1", "audio"},
      {"status cdaudio number of tracks", "2"},
      {"status cdaudio length track 1", "00:02:00"},
      {"status cdaudio length track 2", "00:02:02"},
      {"status cdaudio first track", "4"},
      {"set cdaudio time format tmsf", ""},
      {"play cdaudio from 1", ""},
      {"status cdaudio mode", "playing"},
      {"status cdaudio current track", "1"},
      {"status cdaudio position", "01:00:00:00"},
      {"play cdaudio from 2:0:1", ""},
      {"status cdaudio current track", "2"},
      {"status cdaudio position", "02:00:01:00"},
      {"play cdaudio from 3", "error 14"},
      {"play cdaudio from 4", "error 14"},
  };
  // Sent in order to one device, so the playback started by the last accepted "play" is still
  // running after the loop; the two refused ones must not disturb it.
  for (const Exchange& e : exchanges) {
    SCOPED_TRACE(e.command);
    EXPECT_EQ(rig->Send(e.command), e.reply);
  }
  // Track 2 has 152 sectors and was started one second in, so 77 are left and playback ends
  // exactly here.
  rig->Play(77);
  EXPECT_EQ(rig->Send("status cdaudio mode"), "stopped");
  EXPECT_EQ(rig->Send("status cdaudio current track"), "2");
  EXPECT_EQ(rig->Send("status cdaudio position"), "02:00:02:02");
  EXPECT_FALSE(rig->engine.ReadFailed());
}

TEST(MciImage, ImageGoneWhileTheDoorWasOpen) {
  TempFolder folder("mci");
  const DiscImageWriter::Spec layout = ThreeTracks(kKinds[0]);
  std::unique_ptr<MciRig> rig = RigOver(layout, folder);
  ASSERT_TRUE(rig);
  ASSERT_EQ(rig->Send("open cdaudio"), "");
  ASSERT_EQ(rig->Send("play cdaudio"), "");
  // The door opens during playback and before the files go, so the image has to be read anew when
  // the door closes.
  ASSERT_EQ(rig->Send("set cdaudio door open"), "");
  for (const std::string& name : DiscImageWriter::FileNames(layout))
    std::remove((folder.Path() + "/" + name).c_str());
  // The tray shuts on nothing readable: no disc, and no crash.
  rig->Send("set cdaudio door closed");
  // A shut door alone does not make a disc present, and the "play" below must be refused for want
  // of one.
  EXPECT_EQ(rig->Send("status cdaudio media present"), "false");
  EXPECT_EQ(rig->Send("play cdaudio from 1"), "error 16");
}
