// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the names from the service's answers, written for the tests in its JSON format.
#include <gtest/gtest.h>

#include "names/MusicBrainzAnswer.h"
#include "tests/names/NamesFixtures.h"

namespace {

using NamesFixtures::Answer;
using NamesFixtures::kExampleId;
using Outcome = MusicBrainzAnswer::Outcome;

// For answers that must be accepted. The 6 is the number of tracks of the example disc, and fuzzy
// tells whether the answer came from a lookup by table instead of by ID. A wrong outcome is
// reported with its reason but the choice is still returned, so callers check the number of tracks
// before they index them.
MusicBrainzChoice Choose(const QByteArray& body, bool fuzzy = false) {
  MusicBrainzChoice choice;
  std::string why;
  EXPECT_EQ(MusicBrainzAnswer::Choose(body, kExampleId, 6, fuzzy, choice, why), Outcome::Chosen)
      << why;
  return choice;
}

TEST(MusicBrainzAnswerTest, OneReleaseGivesAlbumArtistAndTrackTitles) {
  const MusicBrainzChoice c = Choose(Answer("single.json"));
  EXPECT_EQ(c.names.discId, kExampleId);
  EXPECT_EQ(c.names.album, "Harbour Lights");
  EXPECT_EQ(c.names.albumArtist, "The Lanterns");
  EXPECT_EQ(c.names.discNumber, 1);
  ASSERT_EQ(c.names.tracks.size(), 6u);
  EXPECT_EQ(c.names.tracks[0].title, "Lantern Song 1");
  EXPECT_EQ(c.names.tracks[5].title, "Lantern Song 6");
  // A track without a credit of its own is the release's.
  EXPECT_EQ(c.names.tracks[2].artist, "The Lanterns");
  // The release ID and the cover flag go together: this ID is the one in the cover path that the
  // network tests serve.
  EXPECT_EQ(c.release, "8e2b7f6c-1a3d-4c5e-9f00-000000000001");
  EXPECT_TRUE(c.frontCover);
}

// The medium is picked by the disc ID, not by its place in the set: the third disc's number and
// titles must come back.
TEST(MusicBrainzAnswerTest, ASetOfDiscsGivesTheMediumWithTheId) {
  const MusicBrainzChoice c = Choose(Answer("multidisc.json"));
  EXPECT_EQ(c.names.discNumber, 3);
  ASSERT_EQ(c.names.tracks.size(), 6u);
  EXPECT_EQ(c.names.tracks[0].title, "Third Disc 1");
  // A credit of several artists becomes one string, each name followed by its join phrase, here "
  // & ".
  EXPECT_EQ(c.names.albumArtist, "Ada North & The Ferrymen");
}

// The order of the service's list decides. The cover flag is the chosen release's too, so the
// network tests use this answer where no cover is to be fetched.
TEST(MusicBrainzAnswerTest, TwoReleasesForOneIdGiveTheFirst) {
  const MusicBrainzChoice c = Choose(Answer("tworeleases.json"));
  EXPECT_EQ(c.names.album, "Original Pressing");
  EXPECT_EQ(c.names.tracks[1].title, "Original 2");
  EXPECT_FALSE(c.frontCover);
}

TEST(MusicBrainzAnswerTest, VariousArtistsWithJoinPhrasesAndAnyCharacter) {
  const MusicBrainzChoice c = Choose(Answer("various.json"));
  EXPECT_EQ(c.names.album, "Nordlys – Samlingen");
  EXPECT_EQ(c.names.albumArtist, "Various Artists");
  ASSERT_EQ(c.names.tracks.size(), 6u);
  // The track's own title, not the recording's.
  EXPECT_EQ(c.names.tracks[0].title, "Jóga");
  // Names outside ASCII must come through unchanged, and the join phrase " feat. " keeps its own
  // spaces.
  EXPECT_EQ(c.names.tracks[0].artist, "Björk feat. Īva Līna");
  EXPECT_EQ(c.names.tracks[2].artist, "Zoë & Renée with Ørjan");
  EXPECT_EQ(c.names.tracks[3].title, "Ẓebra");
}

// Without an ID to go by, the number of tracks decides: the medium with six is taken, here the
// second.
TEST(MusicBrainzAnswerTest, FuzzyAnswerGivesTheMediumWithAsManyTracks) {
  const MusicBrainzChoice c = Choose(Answer("fuzzy.json"), true);
  EXPECT_EQ(c.names.album, "Close Enough");
  EXPECT_EQ(c.names.discNumber, 2);
  EXPECT_EQ(c.names.tracks[0].title, "Fuzzy 1");
  // As a lookup by ID, the same answer names no medium with this disc.
  MusicBrainzChoice none;
  std::string why;
  // NoMatch is not Refused: the answer is well formed and merely lacks this disc.
  EXPECT_EQ(MusicBrainzAnswer::Choose(Answer("fuzzy.json"), kExampleId, 6, false, none, why),
            Outcome::NoMatch);
}

TEST(MusicBrainzAnswerTest, BadAnswersAreRefused) {
  const QByteArray single = Answer("single.json");
  // The broken answers are made from the good one, so that one kind of field is wrong and the rest
  // stays valid. The replacements need the exact spelling and spacing of single.json: if one found
  // nothing, the body would stay good and its case would fail as Chosen.
  QByteArray badTitle = single;
  badTitle.replace("\"title\": \"Lantern Song 3\"", "\"title\": 3");
  QByteArray badCredit = single;
  badCredit.replace("\"joinphrase\": \"\"", "\"joinphrase\": 7");
  QByteArray badTracks = single;
  // The real list moves to a key of another name, which keeps the text valid JSON while "tracks"
  // becomes a number.
  badTracks.replace("\"tracks\": [", "\"tracks\": 5, \"x\": [");
  struct Case {
    const char* what;
    QByteArray body;
  } const cases[] = {
      {"not JSON", "<html>busy</html>"},
      {"cut short", single.left(single.size() / 2)},
      {"a list at the top", "[]"},
      {"releases not a list", R"({"releases": {"id": 1}})"},
      {"a release not an object", R"({"releases": [1]})"},
      {"a title of the wrong type", badTitle},
      {"a credit of the wrong type", badCredit},
      {"tracks not a list", badTracks},
      {"media not a list", R"({"releases": [{"media": 5}]})"},
  };
  for (const Case& c : cases) {
    MusicBrainzChoice choice;
    std::string why;
    EXPECT_EQ(MusicBrainzAnswer::Choose(c.body, kExampleId, 6, false, choice, why),
              Outcome::Refused)
        << c.what;
    // A refusal has to carry its reason.
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// Only the database's own form goes into a cover URL.
TEST(MusicBrainzAnswerTest, AnMbidIsTheDatabasesOwnForm) {
  EXPECT_TRUE(MusicBrainzAnswer::IsMbid("8e2b7f6c-1a3d-4c5e-9f00-000000000001"));
  // The accepted form is lower-case hex digits in groups of 8, 4, 4, 4 and 12 with hyphens
  // between. The others each break it: empty, capitals, braces, no hyphens, a digit short, a path,
  // a letter past f, and a slash for a hyphen.
  for (const char* bad :
       {"", "8E2B7F6C-1A3D-4C5E-9F00-000000000001", "{8e2b7f6c-1a3d-4c5e-9f00-000000000001}",
        "8e2b7f6c1a3d4c5e9f00000000000001", "8e2b7f6c-1a3d-4c5e-9f00-00000000000", "../../x",
        "8e2b7f6c-1a3d-4c5e-9f00-00000000000g", "8e2b7f6c-1a3d-4c5e-9f00/000000000001"})
    EXPECT_FALSE(MusicBrainzAnswer::IsMbid(bad)) << bad;
}

}  // namespace
