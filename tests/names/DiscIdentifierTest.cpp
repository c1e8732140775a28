// SPDX-License-Identifier: GPL-3.0-or-later
// The disc ID from a table of contents, against the service's published example.
#include <gtest/gtest.h>

#include "names/DiscIdentifier.h"
#include "tests/names/NamesFixtures.h"

namespace {

using NamesFixtures::ExampleToc;
using NamesFixtures::kExampleId;

// Adds count data tracks of 20000 sectors after a table's audio. For the example with its lead-out
// at 95312, the first starts at 106712 and the new lead-out is 126712; a second one starts there
// and moves the lead-out to 146712.
CdToc WithDataTracks(CdToc toc, int count) {
  // An Enhanced CD: the data session starts 11,400 sectors after the audio session's end.
  int start = toc.leadOutSector + 11400;
  for (int i = 0; i < count; ++i) {
    toc.tracks.push_back({static_cast<int>(toc.tracks.size()) + 1, start, false});
    start += 20000;
  }
  toc.leadOutSector = start;
  return toc;
}

struct IdCase {
  const char* what;
  CdToc toc;
  const char* id;  // null: no ID
};

TEST(DiscIdentifierTest, IdsOfTables) {
  CdToc dataOnly;
  dataOnly.tracks = {{1, 0, false}};
  dataOnly.leadOutSector = 30000;
  CdToc gap = ExampleToc();
  gap.tracks[3].number = 5;  // numbers must run on without a gap
  CdToc backwards = ExampleToc();
  // Two tracks both starting at 15213: equal starts are refused, not only falling ones.
  backwards.tracks[2].startSector = backwards.tracks[1].startSector;
  CdToc shortLeadOut = ExampleToc();
  // The last track would have no length at all.
  shortLeadOut.leadOutSector = shortLeadOut.tracks.back().startSector;
  CdToc empty;
  const IdCase cases[] = {
      {"the published example", ExampleToc(), kExampleId},
      {"an Enhanced CD: the audio session alone", WithDataTracks(ExampleToc(), 1), kExampleId},
      {"an Enhanced CD with two data tracks", WithDataTracks(ExampleToc(), 2), kExampleId},
      {"a longer lead-out", NamesFixtures::OtherToc(), "8T.r.UQL1Ymo996xDxzyCaW7sn0-"},
      {"data only", dataOnly, nullptr},
      {"a gap in the numbers", gap, nullptr},
      {"tracks out of order", backwards, nullptr},
      {"a lead-out at the last track", shortLeadOut, nullptr},
      {"no tracks", empty, nullptr},
  };
  for (const IdCase& c : cases) {
    DiscIdentity identity;
    const bool ok = DiscIdentifier::Compute(c.toc, identity);
    if (!c.id) {
      EXPECT_FALSE(ok) << c.what;
      continue;
    }
    ASSERT_TRUE(ok) << c.what;
    EXPECT_EQ(identity.id, c.id) << c.what;
    // Each table with an ID here has the example's six audio tracks; added data tracks must not be
    // counted.
    EXPECT_EQ(identity.audioTracks, 6) << c.what;
  }
}

TEST(DiscIdentifierTest, ImageWithoutTheSessionGapEndsTheAudioAtTheDataTrack) {
  // A disc image may keep the data track right after a last audio track shorter than the gap.
  CdToc audio;
  // Track 2 is 20000 - 15213 = 4787 sectors long. Taking the 11400 of a session gap off the data
  // track's start would end the audio at 8600, before track 2 begins, so the audio must end at
  // 20000 instead.
  audio.tracks = {{1, 0, true}, {2, 15213, true}};
  audio.leadOutSector = 20000;
  CdToc imaged = audio;
  imaged.tracks.push_back({3, 20000, false});
  imaged.leadOutSector = 26000;
  DiscIdentity a, b;
  ASSERT_TRUE(DiscIdentifier::Compute(audio, a));
  ASSERT_TRUE(DiscIdentifier::Compute(imaged, b));
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(b.audioTracks, 2);
}

TEST(DiscIdentifierTest, TocForTheFuzzyLookupCountsFromTheLeadIn) {
  DiscIdentity identity;
  ASSERT_TRUE(DiscIdentifier::Compute(WithDataTracks(ExampleToc(), 1), identity));
  // First track, last audio track, audio lead-out, then the starts, with 150 added to each
  // position: 95312 becomes 95462 and 0 becomes 150. The data track leaves no trace.
  EXPECT_EQ(identity.toc, "1+6+95462+150+15363+32314+46592+63414+80489");
}

TEST(DiscIdentifierTest, PlausibleIdsOnly) {
  EXPECT_TRUE(DiscIdentifier::Plausible(kExampleId));
  // One character short: 27 instead of 28.
  EXPECT_FALSE(DiscIdentifier::Plausible("49HHV7Eb8UKF3aQiNmu1GR8vKTY"));
  // The right length, but a slash cannot be part of an ID, which also names the cached answer's
  // file.
  EXPECT_FALSE(DiscIdentifier::Plausible("../HV7Eb8UKF3aQiNmu1GR8vKTY-"));
  EXPECT_FALSE(DiscIdentifier::Plausible(""));
}

}  // namespace
