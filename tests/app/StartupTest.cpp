// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the window set and its order, the guard, the command line and its "PLAY" scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/PlayerServices.h"
#include "app/Startup.h"
#include "cd/TAudioCD.h"
#include "platform/vcl/Exception.h"
#include "tests/app/FormFixture.h"
#include "windows/TForm2.h"
#include "windows/THelpAbout.h"
#include "windows/TPlayListForm.h"

namespace {

class StartupTest : public FormTest {
 protected:
  void TearDown() override {
    // The hooks capture locals of the test body by reference, so the hook must be cleared before
    // another test creates a form.
    Startup::CreateFormHook = nullptr;
    FormTest::TearDown();
  }
};

TEST_F(StartupTest, CreatesTheFourWindowsOnceInOrderAndRunsTheLoop) {
  std::vector<std::string> order;
  bool othersEmptyDuringForm1 = false;
  // The hook runs before the named window's reference is stored: at "TForm2", Form1 is already set
  // while Form2 is still null.
  Startup::CreateFormHook = [&](const char* name) {
    order.push_back(name);
    if (std::string(name) == "TForm2")
      othersEmptyDuringForm1 = Form1 && !Form2 && !PlayListForm && !HelpAbout;
  };
  bool looped = false;
  // The callable takes the place of the event loop. The windows can only be examined inside it,
  // since Run destroys them before it returns.
  const int status = Startup::Run([&] {
    looped = true;
    EXPECT_EQ(Application->Title, "Velmora");
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->windowTitle(), "Velmora");
    EXPECT_EQ(Form1->size(), QSize(275, 116));
    EXPECT_TRUE(Form1->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(PlayListForm->isVisible());
    EXPECT_FALSE(HelpAbout->isVisible());
    EXPECT_EQ(Form2->windowTitle(), "Skins");
    EXPECT_EQ(PlayListForm->windowTitle(), "Velmora Play List");
    EXPECT_EQ(HelpAbout->windowTitle(), "Velmora Help About");
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(looped);
  EXPECT_EQ(order, (std::vector<std::string>{"TForm1", "TForm2", "TPlayListForm", "THelpAbout"}));
  EXPECT_TRUE(othersEmptyDuringForm1);
  EXPECT_EQ(Form1, nullptr);  // destroyed at the end
  // The device is closed by the destruction of the main window, so this must be the last command
  // sent.
  EXPECT_EQ(mci.commands.back(), "close cdaudio");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupTest, TheReferenceIsStoredBeforeTheWindowIsBuilt) {
  // The CD device is opened inside FormCreate, inside the construction of Form1.
  struct ProbeMci : FakeMci {
    TForm1* seen = nullptr;
    bool others = true;
    // Samples the global references at the moment the device is opened, then hands the command on
    // so that the rest of the construction sees the usual scripted replies.
    unsigned sendString(const char* command, char* reply, std::size_t size) override {
      if (std::string(command) == "open cdaudio shareable") {
        seen = Form1;
        others = Form2 || PlayListForm || HelpAbout;
      }
      return FakeMci::sendString(command, reply, size);
    }
  } probe;
  // Replaces the fixture's device before Run, so that Form1 opens this one. The probe lives to the
  // end of the test body, longer than the windows that use it.
  Services.mci = &probe;
  TForm1* created = nullptr;
  Startup::Run([&] {
    created = Form1;
    return 0;
  });
  // Without this check two null pointers would compare equal below, and the test would pass with
  // no window built.
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(probe.seen, created);
  EXPECT_FALSE(probe.others);
}

TEST_F(StartupTest, AnErrorWhileAWindowIsCreatedIsShownAndTheProgramEndsWithZero) {
  Startup::CreateFormHook = [](const char* name) {
    // Throws at the third window, when Form1 and Form2 already exist, so the test also covers the
    // clean-up of a half-built set.
    if (std::string(name) == "TPlayListForm") throw Exception("Resource TPlayListForm not found");
  };
  bool looped = false;
  const int status = Startup::Run([&] {
    looped = true;
    return 0;
  });
  // The status stays 0 after a failed start; only the message box and the loop that never ran tell
  // the two outcomes apart.
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(looped);
  EXPECT_EQ(boxes, std::vector<std::string>{"Resource TPlayListForm not found"});
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Form2, nullptr);
  EXPECT_EQ(PlayListForm, nullptr);
  EXPECT_EQ(mci.commands.back(), "close cdaudio");  // the main window was destroyed properly
}

TEST_F(StartupTest, AnErrorInsideFormCreateIsShownToo) {
  Services.mci = nullptr;  // FormCreate cannot open the CD device
  const int status = Startup::Run([] { return 0; });
  EXPECT_EQ(status, 0);
  // Only the number of boxes is checked, not the wording of the message.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Form1, nullptr);
}

struct ScanCase {
  std::vector<std::string> arguments;
  // How many times track 1 is expected to be started: once for each matching argument, not once
  // for each run.
  int plays;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so a failing case shows its arguments in quotes.
void PrintTo(const ScanCase& c, std::ostream* os) {
  for (const std::string& a : c.arguments) *os << '"' << a << "\" ";
}

class PlayScanTest : public FormTest, public testing::WithParamInterface<ScanCase> {};

TEST_P(PlayScanTest, EveryArgumentContainingPlayStartsTrackOne) {
  Create(GetParam().arguments);
  // Two matches send the command twice: {"/Play", "/Play"} gives a count of 2.
  EXPECT_EQ(mci.Count("play cdaudio from 1"), GetParam().plays);
  // Before the first poll: PlayFrom needs no disc table.
  EXPECT_EQ(form->audioCD->playing, GetParam().plays > 0);
  EXPECT_EQ(form->playStatusIndicator->state, GetParam().plays > 0 ? 3 : 0);
}

TEST_F(FormTest, AFailedPlayArgumentReportsAndLeavesTheSymbolBlank) {
  // Set before Create, because the scan runs during construction and a later entry would miss the
  // command. The 7 comes back through errorString as "fake error 7".
  mci.failures["play cdaudio from 1"] = 7;
  Create({"play"});
  EXPECT_EQ(boxes, std::vector<std::string>{"fake error 7"});
  EXPECT_FALSE(form->audioCD->playing);
  EXPECT_EQ(form->playStatusIndicator->state, 0);
}

// The scan ignores case and finds "play" anywhere in an argument, as in "autoplay". A space inside
// the word, a missing letter, reversed letters or the byte 0xC4 in place of the a give no match.
INSTANTIATE_TEST_SUITE_P(Arguments, PlayScanTest,
                         testing::Values(ScanCase{{}, 0}, ScanCase{{"play"}, 1},
                                         ScanCase{{"/Play"}, 1}, ScanCase{{"/Play", "/Play"}, 2},
                                         ScanCase{{"autoplay"}, 1},
                                         ScanCase{{"-PLAY", "x", "pLaY"}, 2},
                                         ScanCase{{"pla y", "PLA", "yalp"}, 0},
                                         ScanCase{{"pl\xC4y"}, 0}));

TEST(CommandLineTest, OurOptionsAndTheirValuesAreNotScanned) {
  // "play.cue" contains the scanned word but is the value of --disc, so it must not reach
  // arguments; "replay" follows a complete option and value, and stays. The count of 7 passed to
  // Parse includes the program name.
  const char* argv[] = {"velmora", "--disc", "play.cue", "--sink", "null", "replay", "x"};
  const CommandLine cl = CommandLine::Parse(7, argv);
  EXPECT_TRUE(cl.error.empty()) << cl.error;
  EXPECT_EQ(cl.disc, "play.cue");
  EXPECT_EQ(cl.sink, "null");
  EXPECT_EQ(cl.arguments, (std::vector<std::string>{"replay", "x"}));
}

TEST(CommandLineTest, Forms) {
  struct Case {
    std::vector<const char*> argv;
    std::string error, disc, device, sink;
    std::vector<std::string> arguments;
    bool help, version;
  };
  // The sink is "auto" when none is given. After "--" everything is passed through, even "--disc",
  // and an unknown option such as "--unknown" is kept as an argument rather than reported as an
  // error.
  const Case cases[] = {
      {{"velmora"}, "", "", "", "auto", {}, false, false},
      {{"velmora", "--disc=a.cue", "PLAY"}, "", "a.cue", "", "auto", {"PLAY"}, false, false},
      {{"velmora", "--device", "/dev/sr1"}, "", "", "/dev/sr1", "auto", {}, false, false},
      {{"velmora", "--help"}, "", "", "", "auto", {}, true, false},
      {{"velmora", "--version"}, "", "", "", "auto", {}, false, true},
      {{"velmora", "--", "--disc", "x"}, "", "", "", "auto", {"--disc", "x"}, false, false},
      {{"velmora", "--disc"}, "--disc needs a value", "", "", "auto", {}, false, false},
      {{"velmora", "--disc", "a", "--device", "b"},
       "--disc and --device cannot be used together",
       "a",
       "b",
       "auto",
       {},
       false,
       false},
      {{"velmora", "--sink", "oss"},
       "unknown sink \"oss\" (use auto, pulse, alsa or null)",
       "",
       "",
       "oss",
       {},
       false,
       false},
      {{"velmora", "/play", "--unknown"}, "", "", "", "auto", {"/play", "--unknown"}, false, false},
  };
  for (const Case& c : cases) {
    const CommandLine cl = CommandLine::Parse(static_cast<int>(c.argv.size()), c.argv.data());
    const std::string line = c.argv.size() > 1 ? c.argv[1] : "(none)";
    EXPECT_EQ(cl.error, c.error) << line;
    // For a row that expects an error only the message is compared; its other columns are not
    // checked.
    if (!c.error.empty()) continue;
    EXPECT_EQ(cl.disc, c.disc) << line;
    EXPECT_EQ(cl.device, c.device) << line;
    EXPECT_EQ(cl.sink, c.sink) << line;
    EXPECT_EQ(cl.arguments, c.arguments) << line;
    EXPECT_EQ(cl.help, c.help) << line;
    EXPECT_EQ(cl.version, c.version) << line;
  }
}

}  // namespace

TEST(CommandLineTest, SpeedIsOneToNinetyNineOrMax) {
  // Both ends of the range are tried from each side: 1 and 99 pass, 0 and 100 fail. "4x" shows
  // that a leading number is not enough; the whole text must be valid.
  const std::pair<const char*, bool> cases[] = {
      {"4", true},    {"max", true},   {"1", true},   {"99", true},  {"0", false},
      {"100", false}, {"fast", false}, {"-2", false}, {"4x", false},
  };
  for (const auto& [speed, ok] : cases) {
    const char* argv[] = {"velmora", "--speed", speed};
    const CommandLine cl = CommandLine::Parse(3, argv);
    EXPECT_EQ(ok, cl.error.empty()) << speed << ": " << cl.error;
    // The stored speed is compared only for accepted values, and must equal the text as given, so
    // "max" stays a word.
    if (ok) {
      EXPECT_EQ(speed, cl.speed);
    }
  }
}
