// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cd/TAudioCD.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/TTimer.h"
#include "tests/support/FakeAuxDevices.h"
#include "tests/support/FakeMci.h"

// The box hook that fails a test: no test may open a box it did not ask for.
MessageBoxHook FailingBoxHook();

// A TAudioCD over the scripted device. Boxes are recorded (answered OK); at the end every
// scripted step must have been used, and the destructor's "stop cdaudio", "close cdaudio".
class CdFixture : public ::testing::Test {
 protected:
  struct Box {
    std::string text;
    std::string caption;
    unsigned buttons;
  };

  void SetUp() override;
  void TearDown() override;

  // Constructs the device (expects "open cdaudio shareable").
  void Make();
  // Runs one poll that finds an audio disc with these track lengths (mm:ss:ff replies).
  void LoadDisc(const std::vector<std::string>& lengths);
  // A disc of count tracks, each 04:35.
  void LoadDisc(int count);
  // Only these tracks stay selected.
  void SelectOnly(std::initializer_list<int> selected);
  void Poll() { cd->Poll(cd->pollTimer.get()); }

  FakeMci mci{FakeMci::kScript};
  FakeAuxDevices aux;
  std::unique_ptr<TAudioCD> cd;
  std::vector<Box> boxes;
};
