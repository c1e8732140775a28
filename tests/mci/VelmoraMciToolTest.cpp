// SPDX-License-Identifier: GPL-3.0-or-later
// The velmora-mci program end to end: a generated image, commands on stdin, replies on stdout.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

// Generous: only a hung program ever waits this long.
constexpr int kPatienceMs = 30000;

// Lengths are in sectors, 75 to the second, so the three tracks last 10, 20 and 10 seconds. A
// failed write is reported by EXPECT, which does not stop the test: the empty path still goes back
// to the caller.
std::string WriteDisc(const TempFolder& folder) {
  DiscImageWriter::Spec layout;
  layout.tracks = {{.sectors = 750}, {.sectors = 1500}, {.sectors = 750}};
  std::string error;
  const std::string cue = DiscImageWriter::Write(layout, folder.Path(), error);
  EXPECT_FALSE(cue.empty()) << error;
  return cue;
}

// Sends one command and takes one reply line. It relies on the tool answering each line with
// exactly one line: a command with nothing to tell gives a bare newline, which becomes "" once
// chopped. On a timeout or a dead tool the text returned matches no expected reply, so the
// caller's comparison fails.
QString Ask(QProcess& tool, const char* command) {
  tool.write(command);
  tool.write("\n");
  // Output can arrive in pieces, so the wait repeats until a whole line is buffered. The patience
  // applies to each wait, not to the reply as a whole.
  while (!tool.canReadLine()) {
    if (!tool.waitForReadyRead(kPatienceMs)) return "(no answer)";
  }
  return QString::fromUtf8(tool.readLine()).chopped(1);
}

// A bad command line: exit status 2 and a word on stderr.
void ExpectUsageError(const QStringList& args) {
  // The helper runs in loops of two tests; the trace tells which arguments a failure belongs to.
  SCOPED_TRACE(args.join(' ').toStdString());
  QProcess tool;
  tool.start(VELMORA_MCI_TOOL, args);
  // A failed ASSERT leaves only this helper, so the caller's loop goes on with its next case.
  ASSERT_TRUE(tool.waitForStarted(kPatienceMs));
  // With its input closed, a tool that accepted the arguments would end at once with 0 and fail
  // the check below, instead of waiting for commands until the patience runs out.
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
  EXPECT_EQ(tool.exitCode(), 2);
  EXPECT_FALSE(tool.readAllStandardError().isEmpty());
}

}  // namespace

// All the commands go to one process, so each reply depends on the state the earlier ones left:
// the time format set midway decides how the later "from" is read.
TEST(VelmoraMciTool, AnswersEachLineAsItArrivesAndEndsAtEndOfInput) {
  TempFolder folder("mci");
  const std::string cue = WriteDisc(folder);
  QProcess tool;
  tool.start(VELMORA_MCI_TOOL, {"--disc", QString::fromStdString(cue), "--sink", "null"});
  ASSERT_TRUE(tool.waitForStarted(kPatienceMs));
  EXPECT_EQ(Ask(tool, "open cdaudio shareable"), "");
  // The same kind of command in capitals: keywords count in either case.
  EXPECT_EQ(Ask(tool, "STATUS CDAUDIO NUMBER OF TRACKS"), "3");
  // Minutes, seconds and frames: 1500 sectors / 75 = 20 seconds and no frames left over.
  EXPECT_EQ(Ask(tool, "status cdaudio length track 2"), "00:20:00");
  EXPECT_EQ(Ask(tool, "set cdaudio time format tmsf"), "");
  // In tmsf a lone 2 is a track number, which the current track asked for below confirms.
  EXPECT_EQ(Ask(tool, "play cdaudio from 2"), "");
  EXPECT_EQ(Ask(tool, "status cdaudio mode"), "playing");
  EXPECT_EQ(Ask(tool, "status cdaudio current track"), "2");
  // The disc has three tracks. The refused command must leave the playback under way alone, hence
  // the mode is asked again after it.
  EXPECT_EQ(Ask(tool, "play cdaudio from 9"), "error 14: The disc has no track of that number.");
  EXPECT_EQ(Ask(tool, "status cdaudio mode"), "playing");
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 0);
}

TEST(VelmoraMciTool, BadArgumentsExitWithTwo) {
  // In turn: an image and a drive that do not exist, an unknown sink, an option without its value
  // and an unknown option.
  const QStringList cases[] = {
      {"--disc", "/nonexistent/velmora.cue"},
      {"--device", "/nonexistent/velmora-drive"},
      {"--sink", "loud"},
      {"--disc"},
      {"--frobnicate"},
  };
  for (const QStringList& args : cases) ExpectUsageError(args);
}

TEST(VelmoraMciTool, BrokenSheetIsNamed) {
  TempFolder folder("mci");
  const std::string cue = folder.Path() + "/broken.cue";
  FILE* f = std::fopen(cue.c_str(), "w");
  ASSERT_TRUE(f);
  // The sheet itself is well formed, but the data file it names is not there.
  std::fputs("FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", f);
  std::fclose(f);
  QProcess tool;
  tool.start(VELMORA_MCI_TOOL, {"--disc", QString::fromStdString(cue)});
  // The input stays open here: the tool has to give up on the sheet by itself, before it waits for
  // any command.
  ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
  EXPECT_EQ(tool.exitCode(), 2);
  EXPECT_TRUE(tool.readAllStandardError().contains("broken.cue"));
}

namespace {

std::string WriteToc(const TempFolder& folder) {
  DiscImageWriter::Spec spec;
  spec.sheet = DiscImageWriter::Sheet::Toc;
  spec.title = "Probe Album";
  spec.performer = "Probe Band";
  // 900 sectors are 12 seconds and 150 are 2. The second track is data and has no title set; the
  // probe test expects "Tone 2" for it.
  spec.tracks = {{.sectors = 900, .title = "Long One", .preEmphasis = true},
                 {.sectors = 150, .data = true}};
  std::string error;
  const std::string toc = DiscImageWriter::Write(spec, folder.Path(), error);
  EXPECT_FALSE(toc.empty()) << error;
  return toc;
}

}  // namespace

// The probe on an image libcdio reads: every line a bug report needs.
TEST(VelmoraMciTool, ProbePrintsWhatTheDriveFinds) {
  TempFolder folder("mci-probe");
  const std::string toc = WriteToc(folder);
  QProcess tool;
  tool.start(VELMORA_MCI_TOOL, {"--probe", "--device", QString::fromStdString(toc)});
  ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QString out = QString::fromUtf8(tool.readAllStandardOutput());
  const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
  // Start and lead-out times count the 150 sectors (2 seconds) before sector 0, lengths do not:
  // track 2 starts at 900 + 150 = 1050 sectors, 00:14:00, and the lead-out at 1050 + 150 = 1200,
  // 00:16:00.
  const QString want[] = {
      "device: " + QString::fromStdString(toc),
      "tray: closed",
      "media: present",
      "toc: 2 tracks, first 1, lead-out 00:16:00 (sector 1050)",
      "track 1: audio, pre-emphasis, start 00:02:00 (sector 0), length 00:12:00",
      "track 2: data, start 00:14:00 (sector 900), length 00:02:00",
      "cd-text: title \"Probe Album\", performer \"Probe Band\"",
      "cd-text track 1: title \"Long One\", performer \"\"",
      "cd-text track 2: title \"Tone 2\", performer \"\"",
      "paranoia: ok, 750 of 750 sectors from track 1 in ",
      "speed: none (a disc image)",
  };
  // The counts must agree before the loop indexes the lines; a line too many fails here as well.
  ASSERT_EQ(std::size(want), static_cast<std::size_t>(lines.size())) << out.toStdString();
  // Only the start of each line is compared, because the paranoia line ends in a figure that
  // changes from run to run.
  for (std::size_t i = 0; i < std::size(want); ++i)
    EXPECT_TRUE(lines[static_cast<int>(i)].startsWith(want[i]))
        << lines[static_cast<int>(i)].toStdString();
}

TEST(VelmoraMciTool, DeviceTakesImagesLibcdioReads) {
  TempFolder folder("mci-device");
  const std::string toc = WriteToc(folder);
  QProcess tool;
  tool.start(VELMORA_MCI_TOOL,
             {"--device", QString::fromStdString(toc), "--sink", "null", "--speed", "2"});
  ASSERT_TRUE(tool.waitForStarted(kPatienceMs));
  EXPECT_EQ(Ask(tool, "open cdaudio"), "");
  EXPECT_EQ(Ask(tool, "status cdaudio number of tracks"), "2");
  EXPECT_EQ(Ask(tool, "status cdaudio type track 2"), "other");
  EXPECT_EQ(Ask(tool, "info cdaudio title"), "Probe Album");
  EXPECT_EQ(Ask(tool, "info cdaudio title track 1"), "Long One");
  EXPECT_EQ(Ask(tool, "play cdaudio"), "");
  EXPECT_EQ(Ask(tool, "status cdaudio mode"), "playing");
  // The door is opened while the disc plays: the mode must go from playing to open, and closing it
  // must bring the disc back.
  EXPECT_EQ(Ask(tool, "set cdaudio door open"), "");
  EXPECT_EQ(Ask(tool, "status cdaudio mode"), "open");
  EXPECT_EQ(Ask(tool, "set cdaudio door closed"), "");
  EXPECT_EQ(Ask(tool, "status cdaudio media present"), "true");
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
  EXPECT_EQ(tool.exitCode(), 0);
}

TEST(VelmoraMciTool, ProbeAndSpeedArgumentsAreChecked) {
  TempFolder folder("mci-args");
  const QString notes = QString::fromStdString(folder.Path() + "/notes.txt");
  QFile file(notes);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file exists and can be read, so the first case fails on its content and not on a missing
  // path.
  file.write("no disc here\n");
  file.close();
  const QStringList cases[] = {
      {"--device", notes},
      {"--speed", "fast"},
      {"--speed", "0"},
      {"--probe", "--disc", notes},
  };
  for (const QStringList& args : cases) ExpectUsageError(args);
}
