// SPDX-License-Identifier: GPL-3.0-or-later
// What a launch's command line asks for: our own options are never PLAY arguments, and what
// desktops pass on a disc insert names the drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

TEST(LaunchCommandLine, Forms) {
  struct Case {
    std::vector<const char*> argv;
    std::string error, device, skin;
    bool newInstance, play;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {{"velmora", "--skin", "Windows Media Player.wsz"},
       "",
       "",
       "Windows Media Player.wsz",
       false,
       false,
       {}},
      {{"velmora", "--skin=/skins/Play Time/", "x"},
       "",
       "",
       "/skins/Play Time/",
       false,
       false,
       {"x"}},
      {{"velmora", "--skin"}, "--skin needs a value", "", "", false, false, {}},
      {{"velmora", "--new-instance", "autoplay"}, "", "", "", true, true, {"autoplay"}},
      {{"velmora", "--device", "/dev/playstation"}, "", "/dev/playstation", "", false, false, {}},
      {{"velmora", "/dev/sr1"}, "", "/dev/sr1", "", false, false, {}},
      {{"velmora", "cdda://sr0/", "PLAY"}, "", "/dev/sr0", "", false, true, {"PLAY"}},
      {{"velmora", "cdda:///dev/sr2"}, "", "/dev/sr2", "", false, false, {}},
      {{"velmora", "cdda://"}, "", "", "", false, false, {"cdda://"}},
      {{"velmora", "--disc", "a.cue", "cdda://sr0"},
       "--disc and --device cannot be used together",
       "",
       "",
       false,
       false,
       {}},
      {{"velmora", "--", "/dev/sr0", "--new-instance"},
       "",
       "",
       "",
       false,
       false,
       {"/dev/sr0", "--new-instance"}},
  };
  for (const Case& c : cases) {
    // The vector has no closing null, so Parse has to go by the count alone.
    const CommandLine cl = CommandLine::Parse(static_cast<int>(c.argv.size()), c.argv.data());
    const std::string line = c.argv.size() > 1 ? c.argv[1] : "(none)";
    EXPECT_EQ(cl.error, c.error) << line;
    // A refused command line is judged by its error text alone; the other fields of such a row are
    // not compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(cl.device, c.device) << line;
    EXPECT_EQ(cl.skin, c.skin) << line;
    EXPECT_EQ(cl.newInstance, c.newInstance) << line;
    // The word has to be an argument of its own: autoplay and PLAY count, while the Play inside a
    // skin path or /dev/playstation does not.
    EXPECT_EQ(cl.AsksToPlay(), c.play) << line;
    EXPECT_EQ(cl.arguments, c.arguments) << line;
  }
}

TEST(LaunchCommandLine, NoLookupIsAnOptionOfOurs) {
  const char* const on[] = {"velmora", "--no-lookup", "PLAY"};
  CommandLine cl = CommandLine::Parse(3, on);
  EXPECT_TRUE(cl.error.empty());
  EXPECT_TRUE(cl.noLookup);
  EXPECT_EQ(cl.arguments, std::vector<std::string>{"PLAY"});
  const char* const after[] = {"velmora", "--", "--no-lookup"};
  cl = CommandLine::Parse(3, after);
  EXPECT_FALSE(cl.noLookup);
  EXPECT_EQ(cl.arguments, std::vector<std::string>{"--no-lookup"});
  // With a count of 1 only the program name belongs to the command line, though the array goes on
  // with --no-lookup.
  EXPECT_FALSE(CommandLine::Parse(1, on).noLookup);
  EXPECT_NE(std::string(CommandLine::Usage()).find("[--no-lookup]"), std::string::npos);
}

TEST(LaunchCommandLine, DeemphasisIsAutoOrOff) {
  const struct {
    std::vector<const char*> argv;
    std::string value;
    bool error;
  } rows[] = {
      {{"velmora"}, "auto", false},
      {{"velmora", "--deemphasis", "off"}, "off", false},
      {{"velmora", "--deemphasis=auto", "PLAY"}, "auto", false},
      {{"velmora", "--deemphasis", "on"}, "", true},
      {{"velmora", "--deemphasis"}, "", true},
  };
  for (const auto& row : rows) {
    const CommandLine cl = CommandLine::Parse(static_cast<int>(row.argv.size()), row.argv.data());
    // A row marked as an error needs some message, whatever its wording; its value is left empty
    // because deemphasis is then not compared.
    EXPECT_EQ(row.error, !cl.error.empty()) << cl.error;
    if (!row.error) {
      EXPECT_EQ(row.value, cl.deemphasis);
    }
  }
  EXPECT_NE(std::string(CommandLine::Usage()).find("[--deemphasis auto|off]"), std::string::npos);
}

}  // namespace
