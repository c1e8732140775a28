// SPDX-License-Identifier: GPL-3.0-or-later
// The same disc image has the same disc ID through our cue reader (--disc) and through
// libcdio's driver (--device).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "names/DiscIdentifier.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

using Track = DiscImageWriter::Track;

// Reads each generated image by both ways and compares the results with each other, not with a
// fixed ID. The pregap and the trailing data track are the cases where two readers could differ on
// a track's start or on the end of the audio.
TEST(DriveDiscIdTest, CueReaderAndLibcdioAgree) {
  const struct {
    const char* what;
    std::vector<Track> tracks;
  } cases[] = {
      {"three tracks", {{.sectors = 300}, {.sectors = 450}, {.sectors = 225}}},
      {"a pregap", {{.sectors = 300}, {.sectors = 225, .pregapSectors = 75}}},
      {"an Enhanced CD's data track last",
       {{.sectors = 300}, {.sectors = 225}, {.sectors = 150, .data = true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiscImageWriter::Spec spec;
    spec.tracks = c.tracks;
    // A new folder for each case; it is declared before the drives, so it outlives both of them.
    TempFolder folder("names-drive");
    std::string error;
    const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
    ASSERT_FALSE(cue.empty()) << error;

    std::unique_ptr<CueImageDrive> sheet = CueImageDrive::Open(cue, error);
    ASSERT_TRUE(sheet) << error;
    CdToc sheetToc;
    ASSERT_TRUE(sheet->ReadToc(sheetToc));

    PhysicalCdDrive::Options options;
    // Has libcdio take the path as a cue sheet instead of a device.
    options.driver = DRIVER_BINCUE;
    PhysicalCdDrive device(cue, std::move(options));
    ASSERT_TRUE(device.DiscPresent());
    CdToc deviceToc;
    ASSERT_TRUE(device.ReadToc(deviceToc));

    DiscIdentity fromSheet, fromDevice;
    ASSERT_TRUE(DiscIdentifier::Compute(sheetToc, fromSheet));
    ASSERT_TRUE(DiscIdentifier::Compute(deviceToc, fromDevice));
    EXPECT_EQ(fromSheet.id, fromDevice.id);
    // The toc string shows which position differs when the IDs do, since an ID alone does not
    // tell.
    EXPECT_EQ(fromSheet.toc, fromDevice.toc);
    // Looks at the last track only, the one place where these cases put data: two of those three
    // tracks are audio.
    const int audio = c.tracks.back().data ? 2 : static_cast<int>(c.tracks.size());
    EXPECT_EQ(fromSheet.audioTracks, audio);
  }
}

}  // namespace
