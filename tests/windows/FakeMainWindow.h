// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "cd/TAudioCD.h"
#include "tests/support/FakeAuxDevices.h"
#include "tests/support/FakeMci.h"
#include "windows/MainWindowLink.h"

// The main window as the secondary windows see it, over a real TAudioCD on a scripted
// device. PlayCD does what the main window's does; skin applies are recorded, and a folder
// named in failFolder raises as a damaged file would, before anything is recorded.
class FakeMainWindow : public MainWindowLink {
 public:
  FakeMainWindow();
  ~FakeMainWindow() override;

  TAudioCD& AudioCD() override { return *cd; }
  bool PlaySelectedTracks() const override { return checked; }
  void SetPlaySelectedTracks(bool on) override { checked = on; }
  void PlayCD() override;
  void ApplyBuiltInSkin() override;
  void ApplySkinDirectory(const QString& folder) override;
  void ApplySkinArchive(const QString& path) override;

  // Inserts a disc of n tracks (or removes it for 0) and lets the device poll once.
  void Disc(int tracks);

  FakeMci mci;
  FakeAuxDevices aux = FakeAuxDevices::CdAudio();
  std::unique_ptr<TAudioCD> cd;
  bool checked = false;
  int plays = 0;
  QStringList applied;  // "<built-in>", the folder, or "archive:" and the archive's path
  QString failFolder;

  static constexpr const char* kBuiltIn = "<built-in>";
};
