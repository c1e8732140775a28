// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include "MciRig.h"

namespace {

// A Qt message handler is a plain function with no argument for its own data, so the list to fill
// is reached through this pointer.
QStringList* captured = nullptr;

// Keeps only debug messages of the one category, so other Qt output cannot upset the count of
// lines.
void Capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (captured && type == QtDebugMsg && QString::fromLatin1(context.category) == "velmora.mci")
    captured->append(message);
}

}  // namespace

TEST(MciLogging, CommandsAndRepliesGoToTheCategoryWhenEnabled) {
  QStringList lines;
  captured = &lines;
  const QtMessageHandler previous = qInstallMessageHandler(Capture);
  {
    MciRig rig(MemoryCdDrive::MakeToc({7500}));
    rig.Send("open cdaudio");
    EXPECT_TRUE(lines.isEmpty()) << "debug output is off by default";
    QLoggingCategory::setFilterRules("velmora.mci.debug=true");
    rig.Send("status cdaudio media present");
    rig.Send("status cdaudio bogus");
    // Switched off again, so the last command must leave no line: of the four sent, two are
    // logged.
    QLoggingCategory::setFilterRules("velmora.mci.debug=false");
    rig.Send("status cdaudio mode");
  }
  qInstallMessageHandler(previous);
  captured = nullptr;
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("status cdaudio media present")) << lines[0].toStdString();
  // Command and reply share one line.
  EXPECT_TRUE(lines[0].contains("true")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("error 8")) << lines[1].toStdString();
}
