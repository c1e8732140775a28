// The velmora-mci program end to end: a generated image, commands on stdin, replies on stdout.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

// Generous: only a hung program ever waits this long.
constexpr int kPatienceMs = 30000;

std::string WriteDisc(const TempFolder& folder) {
  DiscImageWriter::Spec layout;
  layout.tracks = {{.sectors = 750}, {.sectors = 1500}, {.sectors = 750}};
  std::string error;
  const std::string cue = DiscImageWriter::Write(layout, folder.Path(), error);
  EXPECT_FALSE(cue.empty()) << error;
  return cue;
}

QString Ask(QProcess& tool, const char* command) {
  tool.write(command);
  tool.write("\n");
  while (!tool.canReadLine()) {
    if (!tool.waitForReadyRead(kPatienceMs)) return "(no answer)";
  }
  return QString::fromUtf8(tool.readLine()).chopped(1);
}

}  // namespace

TEST(VelmoraMciTool, AnswersEachLineAsItArrivesAndEndsAtEndOfInput) {
  TempFolder folder("mci");
  const std::string cue = WriteDisc(folder);
  QProcess tool;
  tool.start(VELMORA_MCI_TOOL, {"--disc", QString::fromStdString(cue), "--sink", "null"});
  ASSERT_TRUE(tool.waitForStarted(kPatienceMs));
  EXPECT_EQ(Ask(tool, "open cdaudio shareable"), "");
  EXPECT_EQ(Ask(tool, "STATUS CDAUDIO NUMBER OF TRACKS"), "3");
  EXPECT_EQ(Ask(tool, "status cdaudio length track 2"), "00:20:00");
  EXPECT_EQ(Ask(tool, "set cdaudio time format tmsf"), "");
  EXPECT_EQ(Ask(tool, "play cdaudio from 2"), "");
  EXPECT_EQ(Ask(tool, "status cdaudio mode"), "playing");
  EXPECT_EQ(Ask(tool, "status cdaudio current track"), "2");
  EXPECT_EQ(Ask(tool, "play cdaudio from 9"), "error 14: The disc has no track of that number.");
  EXPECT_EQ(Ask(tool, "status cdaudio mode"), "playing");
  tool.closeWriteChannel();
  ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 0);
}

TEST(VelmoraMciTool, BadArgumentsExitWithTwo) {
  const QStringList cases[] = {
      {"--disc", "/nonexistent/velmora.cue"},
      {"--device", "/nonexistent/velmora-drive"},
      {"--sink", "loud"},
      {"--disc"},
      {"--frobnicate"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    QProcess tool;
    tool.start(VELMORA_MCI_TOOL, args);
    ASSERT_TRUE(tool.waitForStarted(kPatienceMs));
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_FALSE(tool.readAllStandardError().isEmpty());
  }
}

TEST(VelmoraMciTool, BrokenSheetIsNamed) {
  TempFolder folder("mci");
  const std::string cue = folder.Path() + "/broken.cue";
  FILE* f = std::fopen(cue.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", f);
  std::fclose(f);
  QProcess tool;
  tool.start(VELMORA_MCI_TOOL, {"--disc", QString::fromStdString(cue)});
  ASSERT_TRUE(tool.waitForFinished(kPatienceMs));
  EXPECT_EQ(tool.exitCode(), 2);
  EXPECT_TRUE(tool.readAllStandardError().contains("broken.cue"));
}
