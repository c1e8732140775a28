// SPDX-License-Identifier: GPL-3.0-or-later
// The disc's names through the device's "info" command: from a cue sheet's TITLE and
// PERFORMER lines (our image drive) and from a cdrdao sheet's CD-Text (libcdio's driver under
// the physical drive), and an Enhanced CD's data track that is never played.
#include <gtest/gtest.h>

#include <string>

#include "MciRig.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

DiscImageWriter::Spec NamedDisc(DiscImageWriter::Sheet sheet) {
  DiscImageWriter::Spec spec;
  spec.sheet = sheet;
  spec.title = "Night Drive";
  spec.performer = "The Sheet Band";
  spec.tracks = {{.sectors = 300, .title = "Overture"},
                 {.sectors = 300, .title = "Second Song", .performer = "A Guest"},
                 {.sectors = 150, .data = true, .title = "Extras"}};
  return spec;
}

std::unique_ptr<CdDrive> OpenDrive(const std::string& path, DiscImageWriter::Sheet sheet) {
  if (sheet == DiscImageWriter::Sheet::Cue) {
    std::string error;
    auto drive = CueImageDrive::Open(path, error);
    EXPECT_TRUE(drive) << error;
    return drive;
  }
  PhysicalCdDrive::Options options;
  options.driver = DRIVER_CDRDAO;
  return std::make_unique<PhysicalCdDrive>(path, std::move(options));
}

TEST(MciCdText, InfoGivesTheDiscsNames) {
  for (const auto sheet : {DiscImageWriter::Sheet::Cue, DiscImageWriter::Sheet::Toc}) {
    SCOPED_TRACE(sheet == DiscImageWriter::Sheet::Cue ? "cue sheet" : "cdrdao CD-Text");
    TempFolder folder("mci-text");
    std::string error;
    const std::string path = DiscImageWriter::Write(NamedDisc(sheet), folder.Path(), error);
    ASSERT_FALSE(path.empty()) << error;
    MciRig rig(OpenDrive(path, sheet));
    EXPECT_EQ("error 6", rig.Send("info cdaudio title"));
    EXPECT_EQ("", rig.Send("open cdaudio"));
    const std::pair<const char*, const char*> replies[] = {
        {"info cdaudio title", "Night Drive"},
        {"INFO CDAUDIO PERFORMER", "The Sheet Band"},
        {"info cdaudio title track 1", "Overture"},
        {"info cdaudio performer track 1", ""},
        {"info cdaudio title track 2", "Second Song"},
        {"info cdaudio performer track 2", "A Guest"},
        {"info cdaudio title track 3", "Extras"},
        {"info cdaudio title track 4", "error 14"},
        {"info cdaudio title track", "error 9"},
        {"info cdaudio album", "error 8"},
        {"info cdaudio title track 1 now", "error 10"},
        // The Enhanced CD's data track: known, never played.
        {"status cdaudio type track 3", "other"},
        {"set cdaudio time format tmsf", ""},
        {"play cdaudio from 3", "error 18"},
    };
    for (const auto& [command, reply] : replies) EXPECT_EQ(reply, rig.Send(command)) << command;
    EXPECT_EQ("Second Song", rig.mci.DiscText().tracks.at(1).title);

    EXPECT_EQ("", rig.Send("set cdaudio door open"));
    EXPECT_EQ("error 15", rig.Send("info cdaudio title"));
    EXPECT_TRUE(rig.mci.DiscText().Empty());
    EXPECT_EQ("", rig.Send("set cdaudio door closed"));
    EXPECT_EQ("Night Drive", rig.Send("info cdaudio title"));
  }
}

// Played from track 2 to the end, the device stops before the data track, with track 2 still
// current.
TEST(MciCdText, AnEnhancedCdPlaysToItsDataTrackAndStops) {
  TempFolder folder("mci-text");
  std::string error;
  const std::string path =
      DiscImageWriter::Write(NamedDisc(DiscImageWriter::Sheet::Toc), folder.Path(), error);
  ASSERT_FALSE(path.empty()) << error;
  MciRig rig(OpenDrive(path, DiscImageWriter::Sheet::Toc));
  EXPECT_EQ("", rig.Send("open cdaudio"));
  EXPECT_EQ("", rig.Send("set cdaudio time format tmsf"));
  EXPECT_EQ("", rig.Send("play cdaudio from 2"));
  rig.Play(400);
  EXPECT_EQ("stopped", rig.Send("status cdaudio mode"));
  EXPECT_EQ("2", rig.Send("status cdaudio current track"));
}

// Names for fewer tracks than the disc has: the rest have none, and a new disc brings its own.
TEST(MciCdText, TracksWithoutNamesAnswerEmpty) {
  MciRig rig(MemoryCdDrive::MakeToc({750, 750, 750}));
  rig.fake().SetCdText({"Short List", "", {{"Only One", "Its Singer"}}});
  EXPECT_EQ("", rig.Send("open cdaudio"));
  EXPECT_EQ("Only One", rig.Send("info cdaudio title track 1"));
  EXPECT_EQ("Its Singer", rig.Send("info cdaudio performer track 1"));
  EXPECT_EQ("", rig.Send("info cdaudio title track 3"));
  EXPECT_EQ("", rig.Send("info cdaudio performer"));
  rig.fake().SetCdText({"Another", "", {}});
  rig.fake().SetToc(MemoryCdDrive::MakeToc({300, 300}));
  EXPECT_EQ("Another", rig.Send("info cdaudio title"));
}

}  // namespace
