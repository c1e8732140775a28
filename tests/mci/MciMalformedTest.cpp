// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "MciRig.h"

namespace {

// A command and the code it must return. The tables are checked through sendString itself, which
// gives the code as a number, where Send gives "error" and the number as text.
struct Bad {
  const char* command;
  unsigned code;
};

// Sent to an open device holding a three-track disc, time format tmsf.
const Bad kMalformed[] = {
    {"", kMciEmptyCommand},
    {"   \t  ", kMciEmptyCommand},
    {"plya cdaudio", kMciUnknownCommand},
    {"cdaudio play", kMciUnknownCommand},
    {"play", kMciMissingDevice},
    {"status", kMciMissingDevice},
    {"play cdrom", kMciUnknownDevice},
    {"play cdaudio2", kMciUnknownDevice},
    {"open cdaudio", kMciAlreadyOpen},
    {"open cdaudio exclusive", kMciUnknownKeyword},
    {"open cdaudio shareable shareable", kMciDuplicateKeyword},
    {"close cdaudio now", kMciTrailingWords},
    {"play cdaudio 3", kMciUnknownKeyword},
    {"play cdaudio from", kMciMissingParameter},
    {"play cdaudio from 1 to", kMciMissingParameter},
    {"play cdaudio from 1 from 2", kMciDuplicateKeyword},
    {"play cdaudio from 1 notify", kMciUnknownKeyword},
    {"play cdaudio from x", kMciBadNumber},
    {"play cdaudio from -1", kMciBadNumber},
    {"play cdaudio from +1", kMciBadNumber},
    {"play cdaudio from 1.5", kMciBadNumber},
    {"play cdaudio from 1:", kMciBadNumber},
    {"play cdaudio from :1", kMciBadNumber},
    {"play cdaudio from 1::2", kMciBadNumber},
    {"play cdaudio from 1:2:3:4:5", kMciBadNumber},
    {"play cdaudio from 0x2", kMciBadNumber},
    {"play cdaudio from 1:0:60", kMciOutOfRange},
    {"play cdaudio from 1:0:0:75", kMciOutOfRange},
    {"play cdaudio from 1234567890", kMciOutOfRange},
    {"play cdaudio from 99999999999999999999999", kMciOutOfRange},
    {"play cdaudio from 0", kMciNoSuchTrack},
    {"play cdaudio from 4", kMciNoSuchTrack},
    {"play cdaudio from 100", kMciNoSuchTrack},
    {"play cdaudio from 3:1:0", kMciOutOfRange},  // track 3 lasts 0:30:10
    {"play cdaudio from 2 to 1", kMciOutOfRange},
    {"play cdaudio from 2 to 2", kMciOutOfRange},
    {"pause cdaudio now", kMciTrailingWords},
    {"resume cdaudio", kMciNotPaused},
    {"stop cdaudio please", kMciTrailingWords},
    {"seek cdaudio", kMciMissingParameter},
    {"seek cdaudio 3", kMciUnknownKeyword},
    {"seek cdaudio to", kMciMissingParameter},
    {"seek cdaudio to 3 now", kMciTrailingWords},
    {"seek cdaudio to middle", kMciBadNumber},
    {"set cdaudio", kMciMissingParameter},
    {"set cdaudio time", kMciMissingParameter},
    {"set cdaudio time format", kMciMissingParameter},
    {"set cdaudio time format frames", kMciUnknownKeyword},
    {"set cdaudio time format msf tmsf", kMciTrailingWords},
    {"set cdaudio door", kMciMissingParameter},
    {"set cdaudio door ajar", kMciUnknownKeyword},
    {"set cdaudio volume 5", kMciUnknownKeyword},
    {"status cdaudio", kMciMissingParameter},
    {"status cdaudio colour", kMciUnknownKeyword},
    {"status cdaudio media", kMciMissingParameter},
    {"status cdaudio media present now", kMciTrailingWords},
    {"status cdaudio mode mode", kMciTrailingWords},
    {"status cdaudio type track", kMciMissingParameter},
    {"status cdaudio type track one", kMciBadNumber},
    {"status cdaudio type track 1 2", kMciTrailingWords},
    {"status cdaudio type track 0", kMciNoSuchTrack},
    {"status cdaudio type track 4", kMciNoSuchTrack},
    {"status cdaudio type track 9999999999", kMciOutOfRange},
    {"status cdaudio length track", kMciMissingParameter},
    {"status cdaudio length track -1", kMciBadNumber},
    {"status cdaudio length track 4", kMciNoSuchTrack},
    {"status cdaudio length foo", kMciTrailingWords},
    {"status cdaudio position track 0", kMciNoSuchTrack},
    {"status cdaudio number of", kMciMissingParameter},
    {"status cdaudio number of discs", kMciUnknownKeyword},
    {"status cdaudio current", kMciMissingParameter},
    {"status cdaudio current track 1", kMciTrailingWords},
};

// Sent before any open.
const Bad kBeforeOpen[] = {
    {"play cdaudio from 1", kMciNotOpen},   {"status cdaudio mode", kMciNotOpen},
    {"close cdaudio", kMciNotOpen},         {"stop cdaudio", kMciNotOpen},
    {"set cdaudio door open", kMciNotOpen}, {"seek cdaudio to start", kMciNotOpen},
    {"pause cdaudio", kMciNotOpen},         {"resume cdaudio", kMciNotOpen},
    {"plya cdaudio", kMciUnknownCommand},   {"open cdrom", kMciUnknownDevice},
};

// Tracks of 4:35:40, 3:00:00 and 0:30:10, at 75 sectors to the second; the range errors in the
// table depend on these lengths.
CdToc ThreeTracks() {
  return MemoryCdDrive::MakeToc({20665, 13500, 2260});
}

}  // namespace

TEST(MciMalformed, EachGetsItsErrorAndChangesNothing) {
  MciRig rig(ThreeTracks());
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  ASSERT_EQ(rig.Send("set cdaudio time format tmsf"), "");
  // Ten seconds into track 2 is neither the start of the disc nor of a track, so a refused command
  // that moved the device would show in the position.
  ASSERT_EQ(rig.Send("seek cdaudio to 2:0:10"), "");
  // All go to the same device, and its state is read back after each, so a change is pinned on the
  // command that made it.
  for (const Bad& bad : kMalformed) {
    SCOPED_TRACE(bad.command);
    // Filled beforehand to show that a refused command empties the reply and does not leave the
    // old text in it.
    char reply[64] = "stale";
    EXPECT_EQ(rig.mci.sendString(bad.command, reply, sizeof reply), bad.code);
    EXPECT_STREQ(reply, "");
    char text[128];
    // Each code the table expects must also have a text.
    EXPECT_TRUE(rig.mci.errorString(bad.code, text, sizeof text));
    EXPECT_EQ(rig.Send("status cdaudio mode"), "stopped");
    EXPECT_EQ(rig.Send("status cdaudio position"), "02:00:10:00");
    EXPECT_EQ(rig.Send("status cdaudio time format"), "tmsf");
  }
}

TEST(MciMalformed, BeforeOpen) {
  MciRig rig(ThreeTracks());
  for (const Bad& bad : kBeforeOpen) {
    SCOPED_TRACE(bad.command);
    // A null reply of size 0 is allowed when the caller wants the code alone. The misspelt verb
    // and the unknown device in the table get their own errors, so those are judged before whether
    // the device is open.
    EXPECT_EQ(rig.mci.sendString(bad.command, nullptr, 0), bad.code);
  }
  // The table asked for the door to open; refused as not open, that must not have reached the
  // drive.
  EXPECT_FALSE(rig.drive.DoorOpen());
}

TEST(MciMalformed, NullAndOverlongCommands) {
  MciRig rig(ThreeTracks());
  // A null command counts as an empty one.
  EXPECT_EQ(rig.mci.sendString(nullptr, nullptr, 0), kMciEmptyCommand);
  // "open cdaudio" has 12 characters, so the padding brings the command to exactly the longest
  // length allowed. Spaces at the end must not be taken for trailing words.
  const std::string longest = "open cdaudio" + std::string(MciErrors::kMaxCommandLength - 12, ' ');
  EXPECT_EQ(rig.mci.sendString(longest.c_str(), nullptr, 0), kMciOk);
  const std::string tooLong = longest + " ";
  // The device is open by now, so a command that was parsed would give kMciAlreadyOpen; the length
  // must be judged first.
  EXPECT_EQ(rig.mci.sendString(tooLong.c_str(), nullptr, 0), kMciCommandTooLong);
}

TEST(MciMalformed, NoDiscGivesNoDiscErrors) {
  MciRig rig(ThreeTracks());
  // The disc goes before the device is opened: opening must succeed without one, and so must the
  // queries for media and mode.
  rig.fake().SetDiscPresent(false);
  ASSERT_EQ(rig.Send("open cdaudio shareable"), "");
  EXPECT_EQ(rig.Send("status cdaudio media present"), "false");
  EXPECT_EQ(rig.Send("status cdaudio mode"), "not ready");
  const Bad kNoDisc[] = {
      {"play cdaudio from 1", kMciNoDisc},
      {"play cdaudio", kMciNoDisc},
      {"pause cdaudio", kMciNoDisc},
      {"resume cdaudio", kMciNoDisc},
      {"seek cdaudio to start", kMciNoDisc},
      {"status cdaudio position", kMciNoDisc},
      {"status cdaudio current track", kMciNoDisc},
      {"status cdaudio number of tracks", kMciNoDisc},
      {"status cdaudio type track 1", kMciNoDisc},
      {"status cdaudio length", kMciNoDisc},
      {"status cdaudio length track 1", kMciNoDisc},
      // Syntax is judged before the drive is asked.
      {"play cdaudio from x", kMciBadNumber},
  };
  for (const Bad& bad : kNoDisc) {
    SCOPED_TRACE(bad.command);
    EXPECT_EQ(rig.mci.sendString(bad.command, nullptr, 0), bad.code);
  }
  // Unlike pause and resume, stop is accepted without a disc.
  EXPECT_EQ(rig.Send("stop cdaudio"), "");
}

TEST(MciMalformed, StuckDoor) {
  MciRig rig(ThreeTracks());
  ASSERT_EQ(rig.Send("open cdaudio"), "");
  // Set after the open, so that only the door command meets it.
  rig.fake().SetDoorStuck(true);
  EXPECT_EQ(rig.Send("set cdaudio door open"), "error " + std::to_string(kMciDoorFailed));
  // The failed opening must leave the disc in place and readable as present.
  EXPECT_EQ(rig.Send("status cdaudio media present"), "true");
}
