// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/drive/CueSheet.h"

namespace {

// Checks CueSheet::Parse and CueSheet::Load from both sides: sheets that must be refused with an
// exact message, and sheets whose parsed fields must come out right. Tracks() and kFile supply
// sheet text, and each row of kRefusals runs as its own RefusalTest. The other tests call Parse or
// Load directly, the last big one on randomly edited text where only general rules can be checked.
// Tracks() writes one FILE line and two lines per track, 1 + 2 * count in all, and line numbers in
// the expected messages rest on that.
std::string Tracks(int count, int first = 1) {
  std::string text = "FILE \"a.bin\" BINARY\n";
  for (int i = 0; i < count; ++i) {
    char line[64];
    // An entry with two-digit numbers takes 33 characters and the terminator, well inside the
    // buffer. Track i starts at minute i, so the index times keep rising as the parser demands.
    std::snprintf(line, sizeof line, "TRACK %02d AUDIO\nINDEX 01 %02d:00:00\n", first + i, i);
    text += line;
  }
  return text;
}

// One sheet that must be refused. The label doubles as the test's name, so it has to be unique and
// hold only letters, digits and underscores. The text is a std::string because one row carries a
// NUL byte.
struct Refusal {
  const char* label;
  std::string text;
  std::string message;  // the whole message after "t.cue: "
};

const std::string kFile = "FILE \"a.bin\" BINARY\n";

const Refusal kRefusals[] = {
    {"empty", "", "no tracks"},
    {"only_remarks", "REM x\n\nTITLE \"t\"\n", "no tracks"},
    {"unknown_command", kFile + "TRAK 01 AUDIO\n", "line 2: unknown command \"TRAK\""},
    {"lower_case_command", kFile + "track 01 AUDIO\n", "line 2: unknown command \"track\""},
    {"quoted_command", "\"FILE\" a.bin BINARY\n", "line 1: a line must begin with a command"},
    {"catalog_missing", "CATALOG\n" + Tracks(1), "line 1: CATALOG needs one 13-digit number"},
    {"catalog_short", "CATALOG \"167890123\"\n" + Tracks(1),
     "line 1: CATALOG \"167890123\" is not a 13-digit number"},
    {"catalog_letter", "CATALOG 123456789b123\n" + Tracks(1),
     "line 1: CATALOG \"123456789b123\" is not a 13-digit number"},
    {"catalog_in_track", Tracks(1) + "CATALOG 1234567890123\n",
     "line 4: CATALOG must come before the first TRACK"},
    {"bad_mode", kFile + "TRACK 01 MODE3_FORM1\nINDEX 01 00:00:00\n",
     "line 2: unknown track mode \"MODE3_FORM1\""},
    {"frame_100", kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:100\n",
     "line 3: INDEX 01: time 00:00:100: frames must be below 75"},
    {"seconds_90", kFile + "TRACK 01 AUDIO\nINDEX 01 00:90:00\n",
     "line 3: INDEX 01: time 00:90:00: seconds must be below 60"},
    {"time_letters", kFile + "TRACK 01 AUDIO\nINDEX 01 xx:yy:0\n",
     "line 3: INDEX 01: \"xx:yy:0\" is not a time of the form mm:ss:ff"},
    {"time_two_fields", kFile + "TRACK 01 AUDIO\nINDEX 01 00:00\n",
     "line 3: INDEX 01: \"00:00\" is not a time of the form mm:ss:ff"},
    {"time_huge", kFile + "TRACK 01 AUDIO\nINDEX 01 99999:00:00\n",
     "line 3: INDEX 01: time 99999:00:00: more than 999 minutes"},
    {"track_before_file", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "line 1: TRACK before any FILE"},
    {"index_outside_track", kFile + "INDEX 01 00:00:00\n", "line 2: INDEX outside a TRACK"},
    {"flags_outside_track", kFile + "FLAGS DCP\n", "line 2: FLAGS outside a TRACK"},
    {"no_index_01", kFile + "TRACK 01 AUDIO\nINDEX 00 00:00:00\nTRACK 02 AUDIO\n",
     "line 2: TRACK 01 has no INDEX 01"},
    {"last_without_index", Tracks(1) + "TRACK 02 AUDIO\n", "line 4: TRACK 02 has no INDEX 01"},
    {"track_0", kFile + "TRACK 00 AUDIO\nINDEX 01 00:00:00\n",
     "line 2: track number 0 is outside 1-99"},
    {"track_100", kFile + "TRACK 100 AUDIO\nINDEX 01 00:00:00\n",
     "line 2: track number 100 is outside 1-99"},
    {"track_gap", kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\n",
     "line 4: TRACK 03 follows TRACK 01"},
    {"track_number_text", kFile + "TRACK one AUDIO\n",
     "line 2: track number \"one\" is not a number"},
    {"over_99_tracks", Tracks(99) + "TRACK 100 AUDIO\nINDEX 01 00:00:00\n",
     "line 200: more than 99 tracks"},
    {"index_skips", kFile + "TRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 02 00:01:00\n",
     "line 4: INDEX 02 00:01:00 follows INDEX 00"},
    {"index_first_2", kFile + "TRACK 01 AUDIO\nINDEX 02 00:00:00\n",
     "line 3: INDEX 02 00:00:00: a track's first index must be 00 or 01"},
    {"index_above_99", kFile + "TRACK 01 AUDIO\nINDEX 300 00:00:00\n",
     "line 3: index number 300 is above 99"},
    {"index_goes_back",
     kFile + "TRACK 01 AUDIO\nINDEX 01 00:05:00\nTRACK 02 AUDIO\n" + "INDEX 01 00:04:00\n",
     "line 5: INDEX 01 00:04:00 lies before the index above it"},
    {"unterminated_quote", "FILE \"a.bin BINARY\n", "line 1: unmatched quote"},
    {"stray_quote", kFile + "TRACK 01 AUDIO\nPERFORMER Richard Stallman\"\n",
     "line 3: unmatched quote"},
    {"escaped_quote", "FILE \"C:\\music\\\" BINARY\n", "line 1: unmatched quote"},
    {"stray_apostrophe", kFile + "TRACK 01 AUDIO\nTITLE Don't\n", "line 3: unmatched quote"},
    {"file_blanks", "FILE my file.bin BINARY\n",
     "line 1: FILE needs a name and a type (put a name with blanks in quotes)"},
    {"file_no_type", "FILE a.bin\n", "line 1: FILE needs a name and a type"},
    {"file_empty_name", "FILE \"\" BINARY\n", "line 1: FILE has an empty name"},
    {"file_type", "FILE a.ogg OGG\n", "line 1: unknown file type \"OGG\""},
    {"file_unused", "FILE a.bin BINARY\n" + Tracks(1),
     "line 1: FILE \"a.bin\" is not used by any track"},
    {"file_unused_at_end", Tracks(1) + "FILE b.bin BINARY\n",
     "line 4: FILE \"b.bin\" is not used by any track"},
    {"data_in_wave", "FILE a.wav WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
     "line 3: data track 01 in the audio file \"a.wav\""},
    {"pregap_after_index", kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPREGAP 00:02:00\n",
     "line 4: PREGAP must come before the track's INDEX lines"},
    {"pregap_twice", kFile + "TRACK 01 AUDIO\nPREGAP 00:02:00\nPREGAP 00:02:00\n",
     "line 4: PREGAP given twice"},
    {"postgap_early", kFile + "TRACK 01 AUDIO\nPOSTGAP 00:02:00\n",
     "line 3: POSTGAP must follow the track's INDEX 01"},
    {"index_after_postgap",
     kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:02:00\nINDEX 02 00:03:00\n",
     "line 5: INDEX 02 00:03:00 after POSTGAP"},
    {"bad_flag", kFile + "TRACK 01 AUDIO\nFLAGS DCP LOUD\n", "line 3: unknown flag \"LOUD\""},
    {"title_empty", "TITLE\n", "line 1: TITLE needs a value"},
    {"nul_byte", std::string("REM a\0b\n", 8) + Tracks(1), "not a text file"},
    {"stray_cr", "REM a\rFILE a.bin BINARY\n", "line 1: stray carriage return"},
    {"too_large", std::string(CueSheet::kMaxSheetBytes + 1, ' '), "too large for a cue sheet"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.label;
}

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, NamesTheSheetTheLineAndTheReason) {
  CueSheet sheet;
  std::string error;
  EXPECT_FALSE(CueSheet::Parse(GetParam().text, "t.cue", sheet, error));
  // Compares the whole message, so a change of wording in the parser must be matched in the table.
  EXPECT_EQ("t.cue: " + GetParam().message, error);
}

// The lambda names each test after its row, so a single refusal can be picked with a test filter,
// and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Sheets, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CueSheet, ReadsTracksIndexesFilesAndGaps) {
  // Mixes forms that must all be taken: a byte order mark, CRLF line ends, tabs, single quotes,
  // words without quotes and a first track that is not 1. The second FILE comes in the middle of
  // track 05, so that track's INDEX 00 lies in one file and its INDEX 01 in the next.
  const std::string text =
      "\xEF\xBB\xBFREM COMMENT \"ripped\"\r\n"
      "CATALOG 0000010271955\r\n"
      "PERFORMER \"Someone\"\r\n"
      "FILE \"One File.wav\" WAVE\r\n"
      "  TRACK 04 AUDIO\r\n"
      "    FLAGS DCP PRE\r\n"
      "    ISRC ABCDE1234567\r\n"
      "\tINDEX 01 00:00:00\r\n"
      "  TRACK 05 AUDIO\r\n"
      "    TITLE Two words\r\n"
      "    PREGAP 00:02:00\r\n"
      "    INDEX 00 01:00:00\r\n"
      "FILE 'two.flac' FLAC\r\n"
      "    INDEX 01 00:00:00\r\n"
      "    INDEX 02 00:30:00\r\n"
      "    POSTGAP 00:01:10\r\n";
  CueSheet sheet;
  std::string error;
  // ASSERT rather than EXPECT, because the lines below index into vectors that a failed parse may
  // leave empty.
  ASSERT_TRUE(CueSheet::Parse(text, "t.cue", sheet, error)) << error;
  ASSERT_EQ(2u, sheet.files.size());
  EXPECT_EQ("One File.wav", sheet.files[0].name);
  EXPECT_EQ(CueSheet::FileType::Wave, sheet.files[0].type);
  EXPECT_EQ("two.flac", sheet.files[1].name);
  EXPECT_EQ(CueSheet::FileType::Flac, sheet.files[1].type);
  EXPECT_EQ(13, sheet.files[1].line);
  ASSERT_EQ(2u, sheet.tracks.size());
  EXPECT_EQ(4, sheet.tracks[0].number);
  EXPECT_EQ(5, sheet.tracks[1].number);
  EXPECT_EQ(9, sheet.tracks[1].line);
  // Times are held in frames, 75 to the second: 00:02:00 is 2 * 75 = 150, and the postgap 00:01:10
  // is 75 + 10 = 85.
  EXPECT_EQ(150, sheet.tracks[1].pregap);
  EXPECT_EQ(85, sheet.tracks[1].postgap);
  const std::vector<CueSheet::Index>& indexes = sheet.tracks[1].indexes;
  ASSERT_EQ(3u, indexes.size());
  EXPECT_EQ(0, indexes[0].number);
  // 01:00:00 is 60 * 75 = 4500 frames, counted from the start of the file that this index points
  // to.
  EXPECT_EQ(4500, indexes[0].frame);
  EXPECT_EQ(0, indexes[0].file);
  EXPECT_EQ(1, indexes[1].file);
  // Frame 0 after frame 4500 is no step backwards here, since the FILE line between them starts a
  // new count. Within one file the index_goes_back row expects a refusal.
  EXPECT_EQ(0, indexes[1].frame);
  EXPECT_EQ(2250, indexes[2].frame);
}

TEST(CueSheet, ReadsThePreEmphasisFlagBesideTheOthers) {
  // A null entry leaves the line out, while a bare FLAGS is a line with no flags on it; both must
  // parse and leave the flag off. The other rows move PRE about among its neighbours, so its place
  // in the line must not matter.
  const struct {
    const char* flags;  // the FLAGS line of track 2, if any
    bool pre;
  } rows[] = {
      {nullptr, false},
      {"FLAGS PRE", true},
      {"FLAGS DCP", false},
      {"FLAGS DCP PRE", true},
      {"FLAGS 4CH PRE SCMS", true},
      {"FLAGS PRE DCP 4CH SCMS", true},
      {"FLAGS 4CH SCMS", false},
      {"FLAGS", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags != nullptr ? row.flags : "no FLAGS");
    // The track under test sits between two without FLAGS, which shows a flag that leaks into the
    // track before or after it.
    const std::string text = kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n" +
                             (row.flags != nullptr ? std::string(row.flags) + "\n" : "") +
                             "INDEX 01 00:10:00\nTRACK 03 AUDIO\nINDEX 01 00:20:00\n";
    CueSheet sheet;
    std::string error;
    ASSERT_TRUE(CueSheet::Parse(text, "t.cue", sheet, error)) << error;
    ASSERT_EQ(3u, sheet.tracks.size());
    EXPECT_FALSE(sheet.tracks[0].preEmphasis);
    EXPECT_EQ(row.pre, sheet.tracks[1].preEmphasis);
    EXPECT_FALSE(sheet.tracks[2].preEmphasis);
  }
}

TEST(CueSheet, KnowsEveryTrackMode) {
  struct Mode {
    const char* name;
    bool audio;
    int block;
  };
  // The block size is the number after the slash. AUDIO names none and must give 2352.
  const Mode modes[] = {{"AUDIO", true, 2352},       {"MODE1/2048", false, 2048},
                        {"MODE1/2352", false, 2352}, {"MODE2/2336", false, 2336},
                        {"MODE2/2048", false, 2048}, {"MODE2/2342", false, 2342},
                        {"MODE2/2332", false, 2332}, {"MODE2/2352", false, 2352}};
  for (const Mode& mode : modes) {
    CueSheet sheet;
    std::string error;
    ASSERT_TRUE(CueSheet::Parse(kFile + "TRACK 01 " + mode.name + "\nINDEX 01 00:00:00\n", "t.cue",
                                sheet, error))
        << mode.name << ": " << error;
    EXPECT_EQ(mode.audio, sheet.tracks[0].audio) << mode.name;
    EXPECT_EQ(mode.block, sheet.tracks[0].blockBytes) << mode.name;
  }
}

TEST(CueSheet, TakesALastLineWithoutLineEnd) {
  for (int round = 0; round < 3; ++round) {  // libcue keeps end-of-input state between parses
    CueSheet sheet;
    std::string error;
    // The last line is complete but for its line end, so it must count like any other.
    EXPECT_TRUE(CueSheet::Parse(kFile + "TRACK 01 AUDIO\nINDEX 01 00:01:00\nPOSTGAP 00:00:10",
                                "t.cue", sheet, error))
        << error;
    // Cut off inside the time, which leaves two fields instead of three. The refusal comes last in
    // the round, so the next round also shows that a failed parse does not spoil a good one after
    // it.
    EXPECT_FALSE(CueSheet::Parse(kFile + "TRACK 01 AUDIO\nINDEX 01 00:0", "t.cue", sheet, error));
  }
}

TEST(CueSheet, TakesNinetyNineTracks) {
  CueSheet sheet;
  std::string error;
  // The largest count that is accepted; the over_99_tracks row adds one more track to the same
  // text and is refused.
  ASSERT_TRUE(CueSheet::Parse(Tracks(99), "t.cue", sheet, error)) << error;
  EXPECT_EQ(99u, sheet.tracks.size());
  EXPECT_EQ(99, sheet.tracks.back().number);
}

TEST(CueSheet, LoadNamesAMissingSheet) {
  CueSheet sheet;
  std::string error;
  EXPECT_FALSE(CueSheet::Load("/nonexistent/x.cue", sheet, error));
  // Only the start is compared, which leaves the rest of the message free. A result of 0 means the
  // error begins with this text; a missing text would give npos.
  EXPECT_EQ(0u, error.find("/nonexistent/x.cue: cannot be opened")) << error;
  EXPECT_FALSE(CueSheet::Load("/", sheet, error));
  EXPECT_EQ("/: a folder, not a cue sheet", error);
}

// Damaged sheets: every outcome is a clean yes or no.
TEST(CueSheet, SurvivesDamagedSheets) {
  const std::string base =
      "REM GENRE Rock\nCATALOG 0000010271955\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n"
      "    FLAGS DCP\n    INDEX 00 00:00:00\n    INDEX 01 00:01:00\n  TRACK 02 MODE1/2352\n"
      "    PREGAP 00:02:00\n    INDEX 01 00:03:00\n    POSTGAP 00:00:10\n";
  // Mostly blanks, quotes, digits and letters found in commands, so that many edits give a nearly
  // valid sheet instead of plain noise. The last two bytes are a control character and one that
  // never occurs in UTF-8.
  const std::string alphabet = " \t\n\r\"':0123456789ABCDEFINXRKTMO/\x01\xff";
  // A fixed seed gives the same 3000 texts on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits, which is well defined. The low bits of such a
    // generator repeat after a few steps, the lowest one simply alternating, so they are shifted
    // out before the callers take small remainders.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      // The + 1 allows an insertion at the very end and keeps the divisor above zero if earlier
      // edits have emptied the text.
      const std::size_t at = next() % (text.size() + 1);
      switch (next() % 3) {
        case 0:
          text.insert(at, 1, alphabet[next() % alphabet.size()]);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1 + next() % 8);
          break;
        default:
          // Position size() may be read but not overwritten with another character, so an edit
          // that lands there is dropped.
          if (at < text.size()) text[at] = alphabet[next() % alphabet.size()];
          break;
      }
    }
    CueSheet sheet;
    std::string error;
    if (CueSheet::Parse(text, "t.cue", sheet, error)) {
      ++accepted;
      // What the sheet should hold after random edits is unknown, so an accepted one is held to
      // the rules any accepted sheet keeps: at least one track, an INDEX 01 in every track, and
      // file numbers that point into sheet.files.
      ASSERT_FALSE(sheet.tracks.empty());
      for (const CueSheet::Track& track : sheet.tracks) {
        bool hasStart = false;
        for (const CueSheet::Index& index : track.indexes) {
          ASSERT_GE(index.file, 0);
          ASSERT_LT(index.file, static_cast<int>(sheet.files.size()));
          hasStart = hasStart || index.number == 1;
        }
        ASSERT_TRUE(hasStart);
      }
    } else {
      // A refusal must still name its sheet, however odd the text.
      ASSERT_EQ(0u, error.find("t.cue: ")) << error;
    }
  }
  // If every sheet were refused, the checks on accepted ones would never run and the test would
  // pass without showing anything.
  EXPECT_GT(accepted, 0);
}

}  // namespace

namespace {

// The album's names come before the first TRACK, a track's after its TRACK line; words without
// quotes are one name, and a sheet in Latin-1 gives UTF-8.
TEST(CueSheet, ReadsTitlesAndPerformers) {
  // The last title is split into two literals because b and e are hex digits and would be read as
  // part of the \x9C escape. It also stands after INDEX 01 and must still go to track 2.
  const std::string text =
      "PERFORMER \"The Band\"\n"
      "TITLE Blue  Train\n"
      "FILE \"a.bin\" BINARY\n"
      "  TRACK 01 AUDIO\n"
      "    TITLE \"Caf\xE9\"\n"
      "    PERFORMER 'Solo Artist'\n"
      "    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n"
      "    INDEX 01 01:00:00\n"
      "    TITLE \"\xC3\x9C"
      "ber\"\n";
  CueSheet sheet;
  std::string error;
  ASSERT_TRUE(CueSheet::Parse(text, "t.cue", sheet, error)) << error;
  // The two blanks between the unquoted words come out as one.
  EXPECT_EQ("Blue Train", sheet.title);
  EXPECT_EQ("The Band", sheet.performer);
  ASSERT_EQ(2u, sheet.tracks.size());
  // The single Latin-1 byte E9 becomes the UTF-8 pair C3 A9.
  EXPECT_EQ("Caf\xC3\xA9", sheet.tracks[0].title);
  EXPECT_EQ("Solo Artist", sheet.tracks[0].performer);
  // Already UTF-8, so it must come through unchanged, although another title in the same sheet
  // needs converting. One decision for the whole sheet would get one of the two wrong.
  EXPECT_EQ(
      "\xC3\x9C"
      "ber",
      sheet.tracks[1].title);
  // A track without its own PERFORMER stays empty; the album's is not copied into it.
  EXPECT_EQ("", sheet.tracks[1].performer);
}

}  // namespace
