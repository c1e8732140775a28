// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MciRig.h"

namespace {

// Track 1 4:35:40, track 2 3:00:00, track 3 0:30:10: 8:05:50 in all.
constexpr int kTrack1 = (4 * 60 + 35) * 75 + 40;
constexpr int kTrack2 = 3 * 60 * 75;
// In sectors the tracks are 20665, 13500 and 2260 long. Track 2 therefore starts at 20665, track 3
// at 34165, and the disc ends at 36425. The expected times below follow from these numbers.
constexpr int kTrack3 = 30 * 75 + 10;

CdToc ThreeTracks() {
  return MemoryCdDrive::MakeToc({kTrack1, kTrack2, kTrack3});
}

// The test compares the reply as a std::string with this pointer, so the text is compared and not
// the address.
struct Exchange {
  const char* command;
  const char* reply;  // "error N" for a failing command
};

// The conversation a player has with the device, in the order it has it.
const Exchange kConversation[] = {
    {"open cdaudio shareable", ""},
    {"status cdaudio media present", "true"},
    {"status cdaudio type track 1", "audio"},
    {"status cdaudio ready", "true"},
    {"status cdaudio time format", "msf"},
    {"status cdaudio mode", "stopped"},
    {"status cdaudio number of tracks", "3"},
    {"status cdaudio length track 1", "04:35:40"},
    {"status cdaudio length track 2", "03:00:00"},
    {"status cdaudio length track 3", "00:30:10"},
    {"status cdaudio length", "08:05:50"},
    {"status cdaudio current track", "1"},
    {"status cdaudio position", "00:02:00"},
    {"set cdaudio time format tmsf", ""},
    {"status cdaudio time format", "tmsf"},
    {"status cdaudio position", "01:00:00:00"},
    {"status cdaudio length track 1", "04:35:40"},
    {"status cdaudio position track 2", "02:00:00:00"},
    {"play cdaudio from 2", ""},
    {"status cdaudio mode", "playing"},
    {"status cdaudio current track", "2"},
    {"status cdaudio position", "02:00:00:00"},
    {"pause cdaudio", ""},
    {"status cdaudio mode", "paused"},
    {"pause cdaudio", ""},
    {"status cdaudio mode", "paused"},
    {"play cdaudio", ""},
    {"status cdaudio mode", "playing"},
    {"play cdaudio from 3:2:17", "error 13"},  // track 3 is only 0:30 long
    {"play cdaudio from 1:2:17", ""},
    {"status cdaudio position", "01:02:17:00"},
    {"play cdaudio from 3:0:20:5", ""},
    {"status cdaudio position", "03:00:20:05"},
    {"stop cdaudio", ""},
    {"status cdaudio mode", "stopped"},
    {"status cdaudio position", "03:00:20:05"},
    {"seek cdaudio to 2:1:2:3", ""},
    {"status cdaudio position", "02:01:02:03"},
    {"status cdaudio mode", "stopped"},
    {"seek cdaudio to start", ""},
    {"status cdaudio position", "01:00:00:00"},
    {"seek cdaudio to end", ""},
    {"status cdaudio current track", "3"},
    {"status cdaudio position", "03:00:30:10"},
    {"resume cdaudio", "error 19"},
    {"set cdaudio door open", ""},
    {"status cdaudio mode", "open"},
    {"status cdaudio media present", "false"},
    {"status cdaudio ready", "false"},
    {"status cdaudio current track", "error 15"},
    {"play cdaudio from 1", "error 15"},
    {"set cdaudio door closed", ""},
    {"status cdaudio media present", "true"},
    {"status cdaudio mode", "stopped"},
    {"status cdaudio current track", "1"},
    {"stop cdaudio", ""},
    {"close cdaudio", ""},
    {"status cdaudio mode", "error 6"},
};

using CaseChange = std::function<std::string(std::string)>;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, and plain char may be signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Raises the first character of each word and lowers the rest, as in "Status Cdaudio Mode". Only a
// space begins a new word, so the parts of "3:0:20:5" count as one.
std::string Capitalised(std::string s) {
  bool first = true;
  for (char& c : s) {
    c = static_cast<char>(first ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
    first = c == ' ';
  }
  return s;
}
// Switches case on letters alone; spaces, digits and colons pass through without using up a turn.
// "play cdaudio" becomes "pLaY cDaUdIo".
std::string Alternating(std::string s) {
  bool up = false;
  for (char& c : s) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(c))
                               : std::tolower(static_cast<unsigned char>(c)));
      up = !up;
    }
  }
  return s;
}

// Pairs a spelling with a name for the failure trace, as a std::function cannot be printed in a
// readable way.
struct NamedCase {
  const char* name;
  CaseChange change;
};

const NamedCase kCases[] = {
    {"lower", Lower}, {"upper", Upper}, {"capitalised", Capitalised}, {"alternating", Alternating}};

}  // namespace

TEST(MciReplies, ConversationInEveryLetterCase) {
  for (const NamedCase& letterCase : kCases) {
    // Every spelling gets a new rig, since the conversation begins with a device not yet opened
    // and ends with it closed. Within one run the exchanges build on each other: a position reply
    // depends on the seek or play before it, so the table's order matters.
    MciRig rig(ThreeTracks());
    for (const Exchange& e : kConversation) {
      const std::string command = letterCase.change(e.command);
      SCOPED_TRACE(std::string(letterCase.name) + ": " + command);
      // The command changes its letters but the expected reply does not, so replies must come out
      // the same whatever the case of the command. EXPECT lets the conversation run on after a
      // mismatch; later failures may then be consequences of the first.
      EXPECT_EQ(rig.Send(command), e.reply);
    }
  }
}

TEST(MciReplies, WordsMaySitBetweenAnyWhiteSpace) {
  MciRig rig(ThreeTracks());
  // Covers leading and trailing blanks, a tab, a run of spaces and a line end. The next command
  // adds doubled tabs and a vertical tab between words.
  EXPECT_EQ(rig.Send("  open\tcdaudio   shareable \r\n"), "");
  EXPECT_EQ(rig.Send("status\t\tcdaudio  media\vpresent"), "true");
}

// One row holds the same place and the same lengths written in one time format. seekTo is what the
// command says and position what the reply says; they differ in leading zeros, as 2:0:22:35 comes
// back as 02:00:22:35.
struct FormatCase {
  const char* setCommand;
  const char* formatName;
  const char* seekTo;
  const char* position;
  const char* trackStart;  // status position track 2
  const char* length1;
  const char* discLength;
};

// One place, sector 22350 (2 s before 5:00 of disc time, 0:22:35 into track 2), in each format.
const FormatCase kFormats[] = {
    {"set cdaudio time format tmsf", "tmsf", "2:0:22:35", "02:00:22:35", "02:00:00:00", "04:35:40",
     "08:05:50"},
    {"set cdaudio time format msf", "msf", "5:0:0", "05:00:00", "04:37:40", "04:35:40", "08:05:50"},
    {"set cdaudio time format milliseconds", "milliseconds", "300000", "300000", "277533", "275533",
     "485666"},
    {"set cdaudio time format ms", "milliseconds", "300000", "300000", "277533", "275533",
     "485666"},
};

// Each format starts from a newly opened device, so that no setting or position from the row
// before can hide an error.
TEST(MciReplies, TimeFormats) {
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.setCommand);
    MciRig rig(ThreeTracks());
    ASSERT_EQ(rig.Send("open cdaudio"), "");
    EXPECT_EQ(rig.Send(f.setCommand), "");
    EXPECT_EQ(rig.Send("status cdaudio time format"), f.formatName);
    EXPECT_EQ(rig.Send(std::string("seek cdaudio to ") + f.seekTo), "");
    EXPECT_EQ(rig.Send("status cdaudio position"), f.position);
    // In msf and milliseconds this is disc time, which includes the 2 seconds before the first
    // sector: 20665 + 150 = 20815 sectors, or 4:37:40. In milliseconds that is 277533.3, given as
    // 277533.
    EXPECT_EQ(rig.Send("status cdaudio position track 2"), f.trackStart);
    EXPECT_EQ(rig.Send("status cdaudio length track 1"), f.length1);
    // Lengths leave out the 2 seconds. 36425 sectors are 485666.67 ms and the reply is 485666, so
    // fractions are cut off, not rounded.
    EXPECT_EQ(rig.Send("status cdaudio length"), f.discLength);
    EXPECT_EQ(rig.Send("status cdaudio current track"), "2");
    // Play from the place as written, and the position reads back as the same place.
    EXPECT_EQ(rig.Send(std::string("play cdaudio from ") + f.seekTo), "");
    EXPECT_EQ(rig.Send("status cdaudio position"), f.position);
    // The same place in tmsf.
    EXPECT_EQ(rig.Send("set cdaudio time format tmsf"), "");
    // Changing the format during playback changes how the place is written, not the place itself:
    // 22350 - 20665 = 1685 sectors into track 2, which is 22 seconds and 35 frames.
    EXPECT_EQ(rig.Send("status cdaudio position"), "02:00:22:35");
  }
}

// A sector lasts 13.33 ms, so a reply in whole milliseconds loses a fraction. Sector 1 is 151 in
// disc time, 2013.33 ms, and reads as 2013. Turned back by plain truncation, 2013 ms would give
// 150, one sector too early. Seeking to the reply must find the sector it came from.
TEST(MciReplies, MillisecondsReadBackAsTheSameSectorEverywhere) {
  MciRig rig(ThreeTracks());
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  ASSERT_EQ(rig.Send("set cdaudio time format ms"), "");
  for (int sector : {0, 1, 2, 74, 75, 76, 149, 150, 12345, kTrack1 - 1, kTrack1}) {
    SCOPED_TRACE(sector);
    // The seek below is written in msf, and the format in force decides how its numbers are read.
    // The loop leaves the device in msf, but the first round arrives here in milliseconds.
    ASSERT_EQ(rig.Send("set cdaudio time format msf"), "");
    // 150 sectors are the 2 seconds by which disc time runs ahead of the sector count.
    const int abs = sector + 150;
    char msf[32];
    // 4500 sectors make a minute. Sector 12345 gives abs 12495, written 2:46:45.
    std::snprintf(msf, sizeof msf, "%d:%d:%d", abs / 4500, abs / 75 % 60, abs % 75);
    ASSERT_EQ(rig.Send(std::string("seek cdaudio to ") + msf), "");
    ASSERT_EQ(rig.Send("set cdaudio time format ms"), "");
    const std::string ms = rig.Send("status cdaudio position");
    ASSERT_EQ(rig.Send("seek cdaudio to " + ms), "");
    // A second reading must give the same text, so repeated seeks to the reported time do not
    // drift.
    EXPECT_EQ(rig.Send("status cdaudio position"), ms);
    ASSERT_EQ(rig.Send("set cdaudio time format msf"), "");
    char expect[32];
    std::snprintf(expect, sizeof expect, "%02d:%02d:%02d", abs / 4500, abs / 75 % 60, abs % 75);
    // The milliseconds could agree while the sector was off, so the place is compared once more in
    // msf, which names each frame.
    EXPECT_EQ(rig.Send("status cdaudio position"), expect);
  }
}

TEST(MciReplies, ReplyIsCutToTheBuffer) {
  MciRig rig(ThreeTracks());
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  ASSERT_EQ(rig.Send("set cdaudio time format tmsf"), "");
  const std::string full = "01:00:00:00";
  // The full reply needs 12 bytes with its terminator. Size 0 has room for nothing, 1 for the
  // terminator alone, 2 for "0", 5 for "01:0", and 64 for the whole text. Each call succeeds, so a
  // cut reply is not an error.
  for (std::size_t size : {0u, 1u, 2u, 5u, 64u}) {
    SCOPED_TRACE(size);
    char buffer[80];
    // The filler makes a byte that was written distinguishable from one left alone.
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(rig.mci.sendString("status cdaudio position", buffer, size), 0u);
    if (size == 0) {
      EXPECT_EQ(buffer[0], '#');
    } else {
      // The subtraction cannot wrap round, because size 0 took the other branch.
      const std::size_t kept = std::min(full.size(), size - 1);
      EXPECT_EQ(std::string(buffer), full.substr(0, kept));
    }
    for (std::size_t i = std::max<std::size_t>(size, full.size() + 1); i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], '#') << i;
  }
  // A caller that wants no reply may pass null, even with a size that is not zero.
  EXPECT_EQ(rig.mci.sendString("status cdaudio position", nullptr, 64), 0u);
  EXPECT_EQ(rig.mci.sendString("status cdaudio position", nullptr, 0), 0u);
}

// The good query first puts "true" in the buffer. The misspelt one must clear it, or a caller that
// ignores the return code would take the old answer for a new one.
TEST(MciReplies, FailedQueryLeavesAnEmptyReply) {
  MciRig rig(ThreeTracks());
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  char buffer[64];
  ASSERT_EQ(rig.mci.sendString("status cdaudio media present", buffer, sizeof buffer), 0u);
  ASSERT_STREQ(buffer, "true");
  EXPECT_NE(rig.mci.sendString("status cdaudio media presen", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST(MciReplies, CommandsWithoutReplyWriteAnEmptyOne) {
  MciRig rig(ThreeTracks());
  // The buffer starts with text in it, so an empty string afterwards shows that the open command
  // wrote to it.
  char buffer[64] = "stale";
  ASSERT_EQ(rig.mci.sendString("open cdaudio", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
}

// A disc numbered from 4, as the later discs of a set may be: the device counts its tracks
// from 1 all the same, so a player that reads tracks 1..N finds the disc.
TEST(MciReplies, DiscWhoseFirstTrackIsFourIsNumberedFromOne) {
  // The second argument is the number of the first track, so the disc holds tracks 4 and 5, of
  // 1:40 and 1:20.
  MciRig rig(MemoryCdDrive::MakeToc({7500, 6000}, 4));
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  ASSERT_EQ(rig.Send("set cdaudio time format tmsf"), "");
  const Exchange exchanges[] = {
      {"status cdaudio type track 1", "audio"},
      {"status cdaudio type track 2", "audio"},
      {"status cdaudio number of tracks", "2"},
      {"status cdaudio length track 1", "01:40:00"},
      {"status cdaudio length track 2", "01:20:00"},
      {"status cdaudio current track", "1"},
      {"status cdaudio position", "01:00:00:00"},
      {"status cdaudio position track 2", "02:00:00:00"},
      {"status cdaudio first track", "4"},
      // The disc's own numbers are not the device's.
      {"status cdaudio type track 3", "error 14"},
      {"status cdaudio length track 4", "error 14"},
      {"play cdaudio from 4", "error 14"},
      {"play cdaudio from 0", "error 14"},
      {"seek cdaudio to 5", "error 14"},
      // "from 1" is the disc's track 4, "2:0:30" half a minute into its track 5.
      {"play cdaudio from 1", ""},
      {"status cdaudio current track", "1"},
      {"play cdaudio from 2:0:30", ""},
      {"status cdaudio current track", "2"},
      {"status cdaudio position", "02:00:30:00"},
      {"seek cdaudio to 2:1:0", ""},
      {"status cdaudio position", "02:01:00:00"},
      {"set cdaudio time format msf", ""},
      {"status cdaudio position", "02:42:00"},  // disc time does not depend on numbering
      {"status cdaudio first track", "4"},
  };
  // The exchanges share one rig and run in order; the msf position near the end is the place left
  // by the seek to 2:1:0.
  for (const Exchange& e : exchanges) {
    SCOPED_TRACE(e.command);
    EXPECT_EQ(rig.Send(e.command), e.reply);
  }
  // The engine counts from the first sector: 7500 for the first track plus 4500 for one minute.
  // The msf reply 02:42:00 is the same place with 150 added, 12150 sectors or 162 seconds.
  EXPECT_EQ(rig.engine.Position(), 7500 + 75 * 60);
}

// Numbers that skip (a table written by hand, a drive's odd reply) are counted through as well.
TEST(MciReplies, TrackNumbersWithGapsAreCountedThrough) {
  // The tracks are numbered 2, 3 and 4 here, and the next line turns the last into 9. The device
  // still calls it track 3, by its place in the table.
  CdToc toc = MemoryCdDrive::MakeToc({7500, 7500, 7500}, 2);
  toc.tracks[2].number = 9;
  MciRig rig(toc);
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  ASSERT_EQ(rig.Send("set cdaudio time format tmsf"), "");
  EXPECT_EQ(rig.Send("status cdaudio number of tracks"), "3");
  EXPECT_EQ(rig.Send("status cdaudio position track 3"), "03:00:00:00");
  ASSERT_EQ(rig.Send("play cdaudio from 3"), "");
  EXPECT_EQ(rig.Send("status cdaudio current track"), "3");
  // This query gives the number on the disc, unlike the others here, which count from 1.
  EXPECT_EQ(rig.Send("status cdaudio first track"), "2");
}

TEST(MciReplies, DataTracks) {
  // A mixed-mode disc (data first) and an enhanced disc (data last).
  MciRig mixed(MemoryCdDrive::MakeToc({3000, 7500, 7500}, 1, {0}));
  ASSERT_EQ(mixed.Send("open cdaudio"), "");
  ASSERT_EQ(mixed.Send("set cdaudio time format tmsf"), "");
  EXPECT_EQ(mixed.Send("status cdaudio media present"), "true");
  EXPECT_EQ(mixed.Send("status cdaudio type track 1"), "other");
  EXPECT_EQ(mixed.Send("status cdaudio type track 2"), "audio");
  // A data track is refused before anything plays; the mode stays "stopped" below.
  EXPECT_EQ(mixed.Send("play cdaudio from 1"), "error 18");
  EXPECT_EQ(mixed.Send("play cdaudio"), "error 18");  // resting on the data track
  EXPECT_EQ(mixed.Send("status cdaudio mode"), "stopped");
  EXPECT_EQ(mixed.Send("play cdaudio from 2"), "");
  EXPECT_EQ(mixed.Send("status cdaudio mode"), "playing");

  // The last argument lists data tracks by index from 0, so {2} makes the third track data, as {0}
  // made the first one above.
  MciRig enhanced(MemoryCdDrive::MakeToc({7500, 7500, 3000}, 1, {2}));
  ASSERT_EQ(enhanced.Send("open cdaudio"), "");
  ASSERT_EQ(enhanced.Send("set cdaudio time format tmsf"), "");
  // The start is audio, but the end lies one frame inside the data track, and that is enough to
  // refuse the whole command.
  EXPECT_EQ(enhanced.Send("play cdaudio from 1 to 3:0:0:1"), "error 18");
  EXPECT_EQ(enhanced.Send("play cdaudio from 2"), "");
  // Asks for 100 sectors more than track 2 holds, so playback has to end by itself where the data
  // begins.
  enhanced.Play(7500 + 100);
  // The audio ends where the data track begins; the drive rests on the last audio track.
  EXPECT_EQ(enhanced.Send("status cdaudio mode"), "stopped");
  EXPECT_EQ(enhanced.Send("status cdaudio current track"), "2");
  // 7500 sectors are 1:40:00, so the place reads as the end of track 2 and not as 03:00:00:00.
  EXPECT_EQ(enhanced.Send("status cdaudio position"), "02:01:40:00");
}

TEST(MciReplies, UnreadableTableOfContents) {
  MciRig rig(ThreeTracks());
  rig.fake().SetTocReadable(false);
  // Opening works without a table. The disc counts as present but not ready, and queries that need
  // the table fail with error 17.
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  EXPECT_EQ(rig.Send("status cdaudio media present"), "true");
  EXPECT_EQ(rig.Send("status cdaudio ready"), "false");
  EXPECT_EQ(rig.Send("status cdaudio mode"), "not ready");
  EXPECT_EQ(rig.Send("status cdaudio type track 1"), "error 17");
  EXPECT_EQ(rig.Send("play cdaudio from 1"), "error 17");
  rig.fake().SetTocReadable(true);  // the drive has spun up
  // No reopening is needed: the table is tried again on a later command, so a failed reading must
  // not be remembered for good.
  EXPECT_EQ(rig.Send("status cdaudio type track 1"), "audio");
}

// Each table breaks one rule: there is at least one track, numbers lie within 1 to 99 and rise,
// and start sectors are not negative, rise, and stay below the lead-out.
TEST(MciReplies, NonsenseTableIsRefused) {
  std::vector<CdToc> tables;
  tables.push_back(CdToc{});                                 // no tracks
  tables.push_back(MemoryCdDrive::MakeToc({100, 100}, 0));   // track 0
  tables.push_back(MemoryCdDrive::MakeToc({100, 100}, 99));  // track 100
  tables.push_back(MemoryCdDrive::MakeToc({100, 0, 100}));   // two tracks at one sector
  CdToc backwards = MemoryCdDrive::MakeToc({100, 100});
  // Swapping only the numbers leaves the start sectors rising, so the order of the numbers alone
  // is at fault.
  std::swap(backwards.tracks[0].number, backwards.tracks[1].number);
  tables.push_back(backwards);
  CdToc pastEnd = MemoryCdDrive::MakeToc({100, 100});
  pastEnd.leadOutSector = 100;  // the last track would be empty
  tables.push_back(pastEnd);
  CdToc negative = MemoryCdDrive::MakeToc({100, 100});
  negative.tracks[0].startSector = -5;
  tables.push_back(negative);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(i);
    MciRig rig(tables[i]);
    // A bad table does not make opening fail; it shows in the queries, with the same error 17 as a
    // table that cannot be read.
    ASSERT_EQ(rig.Send("open cdaudio"), "");
    EXPECT_EQ(rig.Send("status cdaudio number of tracks"), "error 17");
    EXPECT_EQ(rig.Send("status cdaudio mode"), "not ready");
  }
}

TEST(MciReplies, ErrorTexts) {
  MciRig rig(ThreeTracks());
  // Code 0, success, has a text too. The loop needs the codes to run without gaps up to
  // kMciPlayFailed as the last; a code added after it would break the check for an unknown code
  // below.
  for (unsigned code = 0; code <= kMciPlayFailed; ++code) {
    SCOPED_TRACE(code);
    char text[128];
    ASSERT_TRUE(rig.mci.errorString(code, text, sizeof text));
    EXPECT_GT(std::strlen(text), 10u);
  }
  char text[8] = "stale";
  EXPECT_FALSE(rig.mci.errorString(kMciPlayFailed + 1, text, sizeof text));
  // An unknown code returns false and also empties the buffer, so no stale text is shown.
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(rig.mci.errorString(kMciNoDisc, text, sizeof text));
  // Eight bytes hold seven characters and the terminator. A shortened text still counts as
  // success.
  EXPECT_STREQ(text, "There i");
  // The result tells whether the code is known, even when there is no buffer to write to.
  EXPECT_TRUE(rig.mci.errorString(kMciNoDisc, nullptr, 0));
}
