// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/shell/FakeShellNotify.h"
#include "tests/support/FakeAuxDevices.h"
#include "tests/support/FakeMci.h"

// Everything the main window reaches below itself, faked: a "cdaudio" device answering from
// its replies, one "CD Audio" aux line and a recording tray. Install puts them in Services
// and records the texts of message boxes (answered OK); Uninstall empties both again.
// Fixtures inherit it so tests name the fakes directly.
class FakePlayerServices {
 public:
  void Install();
  void Uninstall();

  FakeMci mci;
  FakeAuxDevices aux = FakeAuxDevices::CdAudio();
  FakeShellNotify shell;
  std::vector<std::string> boxes;  // texts of message boxes shown
};
