// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows/FakeMainWindow.h"

#include "platform/vcl/Exception.h"
#include "platform/vcl/TTimer.h"

// cd is built on mci and aux, which the class declares before it, so they exist first and outlive
// it.
FakeMainWindow::FakeMainWindow() : cd(std::make_unique<TAudioCD>(mci, aux)) {
  cd->pollTimer->SetEnabled(false);  // tests poll by hand
}

FakeMainWindow::~FakeMainWindow() = default;

void FakeMainWindow::PlayCD() {
  ++plays;
  // The request is counted even when there is no disc to play.
  if (!cd->mediaPresent) return;
  cd->selectedOnly = checked;
  cd->PlayCurrent();
}

void FakeMainWindow::ApplyBuiltInSkin() {
  applied.append(QString::fromLatin1(kBuiltIn));
}

void FakeMainWindow::ApplySkinDirectory(const QString& folder) {
  // The match is exact, and folder must bring its own last '/' for the message to read as a path.
  if (!failFolder.isEmpty() && folder == failFolder)
    throw Exception((folder + QStringLiteral("numbers.bmp: not a bitmap")).toStdString());
  applied.append(folder);
}

void FakeMainWindow::ApplySkinArchive(const QString& path) {
  applied.append(QStringLiteral("archive:") + path);
}

void FakeMainWindow::Disc(int tracks) {
  if (tracks > 0)
    mci.InsertDisc(tracks);
  else
    mci.RemoveDisc();
  // With the poll timer off, cd learns of the change only through this call.
  cd->Poll(nullptr);
}
